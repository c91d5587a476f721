#pragma once
// Bands, frequencies and reports of the entry panel.
//
// Frequencies are kHz. The band ranges include both ends and do not overlap; a frequency
// outside every range has no band. Each band up to "13CM" has a default frequency that
// the frequency field takes when the band is chosen without a rig link.
#include <QString>
#include <QStringList>
#include <optional>

namespace zvk::bandplan {

// The band whose range holds `khz`, or the empty text.
QString bandForKhz(qint64 khz);
// The default frequency text of a band, or nullopt ("6CM" and higher have none).
std::optional<QString> defaultFrequency(const QString &band);
// The band for a frequency field's text as the field is left: every '.' removed, what
// follows the first ',' dropped, the rest read as a whole number of kHz. Nullopt when the
// text is no whole number or no band holds it (the band list then keeps its text).
// "7.042" and "7042,5" give "40M"; "7042.5" reads as 70425 and gives "4M".
std::optional<QString> bandForFieldText(const QString &text);
// The whole number of kHz the band rule above reads from a field text.
std::optional<qint64> khzForFieldText(const QString &text);
// The frequency column's text for a frequency field's text. A text with '.' that the band
// rule reads as a band's frequency ("14.250" typed in MHz chose 20M as 14250 kHz) is
// stored as those kHz ("14250"); any other text with every ',' removed, cut to its first
// 8 characters.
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
