#pragma once
// DX cluster spots and the cluster window's band tables.
//
// A spot line is "DX de SPOTTER: FREQ CALL comment HHMMZ [LOCATOR]", read by tokens and not
// by columns, so long frequencies (10368100.0), long or suffixed spotter calls (EA1ABC-#,
// DL0ABC-2) and empty comments all read:
//   - the line begins with "DX de " (any letter case);
//   - the spotter is the text up to the first ':' (blanks removed), not empty;
//   - the first token after ':' is the frequency in kHz: a positive number;
//   - the next token is the call;
//   - the last token of the form HHMMZ (hours 00-23, minutes 00-59) is the time; what
//     follows it is the locator (at most one token), what lies between call and time is
//     the comment (outer blanks removed).
// A spotter too long for its ':' (nothing but blanks and the call up to the frequency's
// column) is read by the node's fixed columns instead (1-based): spotter 7-17, frequency
// 18-26, call 27-38, comment 40-69, time HHMM 71-74.
// Control characters (a node's BEL when the user's beep is on, a stray NUL or ESC) are
// removed before the line is read, wherever they stand.
// Anything else (announcements, WWV/WCY lines, talk, prompts, a line cut short) is no spot.
#include <QString>
#include <QStringView>
#include <QMetaType>
#include <optional>

namespace zvk {

struct Spot
{
    QString spotter;
    QString frequency; // kHz, as sent
    double khz = 0;
    QString call;
    QString comment;
    QString time;      // "HHMMZ"
    QString locator;
};

std::optional<Spot> parseSpot(QStringView line);

// The text without its control characters (C0, DEL and C1; a tab stays, as a blank).
QString withoutControls(QStringView text);

namespace clusterbands {

// The band of a spot frequency as the log writes it ("20M", "23CM", "3CM"); empty when no
// band holds it.
QString bandafrecuencia(double khz);
// The band-list items of the cluster window, "TODAS" first.
const QStringList &filterItems();
// True when the spot passes the band list's item ("TODAS" passes every spot).
bool passesFilter(const QString &item, double khz);

} // namespace clusterbands

} // namespace zvk
Q_DECLARE_METATYPE(zvk::Spot)
