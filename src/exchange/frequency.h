#pragma once
// Frequencies between the log and exchange files. The log keeps kHz as text with '.' as
// the decimal separator; ADIF's FREQ is MHz. Conversions move the decimal point on the
// digits themselves, so no rounding of binary fractions creeps into a frequency.
#include <QString>
#include <optional>

namespace zvk::freq {

// A plain decimal text ("14074", "7042.5", "0.05"), or nullopt when `text` is not one
// (blanks around are allowed; ',' is not a decimal separator).
std::optional<QString> normalisedDecimal(const QString &text);

// The decimal point moved `places` to the right (positive) or left (negative); trailing
// zeros after the point and leading zeros before it dropped. nullopt for a non-number.
std::optional<QString> shiftDecimal(const QString &text, int places);

// kHz text for a log cell from an ADIF FREQ value: read as MHz, unless only the kHz
// reading agrees with `band` (files from earlier versions of this program wrote kHz).
// A value that is no number is returned unchanged.
QString adifFreqToKhz(const QString &value, const QString &band);

// The kHz text of a log's frequency cell of a contact on `band`: kHz as the log keeps it,
// or the MHz text logs of earlier versions hold there, when only that reading lies in the
// band (core/frequency_column.h); ',' thousands separators dropped. A cell that holds no
// number is returned with its ',' dropped.
QString columnKhz(const QString &cell, const QString &band);

// MHz text for ADIF from a log cell of a contact on `band` (read by columnKhz); empty when
// the cell holds no number.
QString khzToAdifFreq(const QString &cell, const QString &band);

// The band holding a frequency in kHz given as text, or empty.
QString bandOfKhzText(const QString &khz);

} // namespace zvk::freq
