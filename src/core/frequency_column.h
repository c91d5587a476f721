#pragma once
// The log's frequency column read as a frequency. The column holds kHz ("14074.15"), but
// logs of earlier versions hold ADIF's MHz text there ("14.074150" on 20M). Whatever reads
// the column as a frequency (the exports, the UDP forwarding, the station link, PSK
// Reporter) reads it the way ADIF's FREQ is read on import, the other way round: kHz,
// unless only the MHz reading lies in the contact's band.
#include <QString>
#include <optional>

namespace zvk::freqcolumn {

// True when the column's text is to be read in MHz: its kHz reading lies outside `band`
// and its MHz reading inside it. ',' thousands separators are dropped first.
bool holdsMhz(const QString &cell, const QString &band);

// The frequency in whole hertz (halves up) of the column's text read as above; nullopt
// when it holds no plain decimal number.
std::optional<qint64> hz(const QString &cell, const QString &band);

} // namespace zvk::freqcolumn
