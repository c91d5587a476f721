#pragma once
// Bands, frequencies and reports of the entry panel.
//
// One band plan serves the entry panel, the rig's poll, the cluster, the imports, the
// external-program interface and the station link. It is the ADIF band table (both ends
// included, no overlaps) under the log's own names, the same texts upper-cased but for
// ADIF's "1.25cm", which the log calls "1.5CM"; "11M" spans the 27 MHz CB channels with the
// low ones below 26.5 MHz. A frequency outside every range has no band. Each band from
// "160M" up to "13CM" of the log's default list has a default frequency that the frequency
// field takes when the band is chosen without a rig link.
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <optional>
#include <span>

namespace zvk::bandplan {

struct BandRange
{
    const char *band;
    qint64 fromHz;
    qint64 toHz;
};
// The plan in order of frequency.
std::span<const BandRange> bandRanges();
// The range of a band of the plan, or nullptr.
const BandRange *rangeOf(const QString &band);

// Hertz of a plain decimal text ("7023.5", "14", ".5") read in units of 10^`scale` Hz (3:
// kHz, 6: MHz): digits with at most one '.', at most 12 digits before it. Digits beyond the
// hertz are dropped, or round it half up with `roundHalfUp`. Nullopt for anything else.
std::optional<qint64> hzOfDecimal(QStringView t, int scale, bool roundHalfUp = false);

// The band whose range holds the frequency, or the empty text.
QString bandForHz(qint64 hz);
QString bandForKhz(qint64 khz);
// The same for kHz with decimals (a cluster spot's 14025.5), to the nearest hertz.
QString bandForKhzValue(double khz);

// The texts "OUT" (a frequency in no band: the rig's poll and the cluster put it in the
// band field) and the check that a band text names a band the log can hold: a band of the
// plan, whether the log's list has it or not, or one of the log's list. A mode typed into
// the band field ("SSB"), "OUT" and the empty text are none.
inline constexpr const char *kOutOfBand = "OUT";
bool isLogBand(const QString &band, const QStringList &logBands);

// A band text from outside (ADIF's BAND, a peer's record) under the log's name: blanks
// around dropped, upper-cased, ADIF's "1.25cm" as "1.5CM". Any other text comes back
// upper-cased, for the caller to check.
QString logBandName(const QString &text);
// The log's band as ADIF writes it: "1.5CM" as "1.25cm", the others as they stand.
QString adifBandName(const QString &band);

// The frequency field's text once `band` is set: the text itself when it lies in that band
// (or the band is none of the plan), otherwise the band's default frequency, or for a band
// without one the kHz of its lower edge.
QString agreeingFrequency(const QString &band, const QString &fieldText);

// The default frequency text of a band, or nullopt (the bands outside "160M" to "13CM"
// have none).
std::optional<QString> defaultFrequency(const QString &band);

// What a frequency field's text (kHz) means. The readings are tried in this order and the
// first one that lies in a band wins:
//   1. kHz with '.' or ',' as the decimal separator: "7023.5", "7042,5";
//   2. MHz with '.' as the decimal separator: "14.250", "7.0425", "145.5";
//   3. kHz with every '.' dropped and what follows the first ',' dropped: "1.296.000";
//   4. kHz with ',' as a thousands separator and '.' as the decimal one: "1,812.5".
// Nullopt when no reading lies in a band (the band list then keeps its text).
struct FieldFrequency
{
    qint64 hz = 0;
    QString band;
    QString khzText; // the kHz in the shortest exact form: "7023.5", "14250"
};
std::optional<FieldFrequency> readFieldFrequency(const QString &text);
// The band of a field text by the readings above.
std::optional<QString> bandForFieldText(const QString &text);
// The frequency column's text for a frequency field's text: the kHz of the reading that
// chose the band ("7023.5" stays "7023.5", "14.250" typed in MHz becomes "14250", "7042,5"
// becomes "7042.5"); a text that lies in no band is stored with every ',' removed. Either
// is cut to its first 8 characters (a trailing '.' dropped).
QString logFrequencyText(const QString &fieldText);
// True when the frequency field accepts the typed character: digits, '.', ',' and the
// control keys backspace, tab, Enter and Escape.
bool frequencyKeyAccepted(QChar c);

// The designed mode list of the entry panel.
const QStringList &designedModes();

// Reports proposed for a mode. `modeIndex` is the mode's position in the mode list, -1
// for a typed mode that is not in it. Each rule gives the new texts of both reports.
struct Reports
{
    QString received;
    QString sent;
};
// When the main window is created.
Reports reportsOnCreate(const QString &mode);
// When the mode is changed from the list.
Reports reportsOnModeChange(const QString &mode, int modeIndex);
// When the call field is entered.
Reports reportsOnCallEnter(const QString &mode, int modeIndex, Reports current);

} // namespace zvk::bandplan
