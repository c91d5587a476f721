#pragma once
// Bands, frequencies and reports of the entry panel.
//
// One band plan serves the entry panel, the rig's poll, the cluster and the imports. Each
// band of the log's band list spans the widest allocation of the three ITU regions (both
// ends included, no overlaps); "11M" spans the 27 MHz CB channels with the low ones below
// 26.5 MHz. A frequency outside every range has no band. Each band up to "13CM" has a
// default frequency that the frequency field takes when the band is chosen without a rig
// link.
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

// The band whose range holds the frequency, or the empty text.
QString bandForHz(qint64 hz);
QString bandForKhz(qint64 khz);
// The same for kHz with decimals (a cluster spot's 14025.5), to the nearest hertz.
QString bandForKhzValue(double khz);

// The texts "OUT" (a frequency in no band: the rig's poll and the cluster put it in the
// band field) and the check that a band text names a band of the log's list.
inline constexpr const char *kOutOfBand = "OUT";
bool isLogBand(const QString &band, const QStringList &logBands);

// The default frequency text of a band, or nullopt ("6CM" and higher have none).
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
