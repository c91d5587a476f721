#pragma once
// UTC clock texts: "hh:nn" and "yyyy/mm/dd", every number zero-padded.
#include <QDateTime>
#include <QString>
#include <optional>

namespace zvk {

QString damehorautc();
QString damefechautc();
QString damehorautc(const QDateTime &utc);
QString damefechautc(const QDateTime &utc);

// The UTC moment of a date field "yyyy/mm/dd" and a time field "hh:nn", read by position
// (characters 1-4, 6-7, 9-10 and 1-2, 4-5, digits only); nullopt when they make no valid
// date and time.
std::optional<QDateTime> utcMoment(const QString &date, const QString &time);

// The UNIX seconds of a logged contact's date field "yyyy/mm/dd" and time field "hh:nn"
// (UTC), read by position like utcMoment. Parts out of range are brought in so that a
// contact with a mistyped date is kept and can be corrected later: a year from 2200 on
// becomes the year of `nowUtc`, a month above 12 becomes 12, a day above 31 becomes 31, an
// hour above 23 becomes 23 and a minute above 59 becomes 59; parts that still make no date
// (a month or day of 0, 31 April) give `nowUtc` itself. The date and time texts are not
// changed by this. nullopt only when a part is not digits.
// A date another program or station sent, as the log's date field "yyyy/mm/dd": ADIF's
// "yyyymmdd" or a date field's own "yyyy-mm-dd" (any one character between the parts).
// Parts out of range (2300/13/40) are kept as they came, for the operator to correct;
// contactUnixTime brings them in for the contact's moment. nullopt when a part is not
// digits or the text has another shape.
std::optional<QString> receivedDate(const QString &text);
// A time sent likewise, as the log's "hh:nn": "hhmm", "hhmmss", "hh:nn" or "hh:nn:ss"
// (seconds dropped); out-of-range parts (25:61) kept; nullopt as for the date.
std::optional<QString> receivedTime(const QString &text);

// An ADIF time "hhmm[ss]" whose writer left blanks in it, as "hh:nn": parts set apart by
// blanks are hours, minutes and seconds ("9 5 " is 09:05, "12 5" 12:05, "1 2 3" 01:02),
// one run of digits with blanks around is right-aligned (" 905" is 09:05). nullopt when
// the text has no blank or another shape.
std::optional<QString> blankedTime(QStringView text);

std::optional<qint64> contactUnixTime(const QString &date, const QString &time,
                                      const QDateTime &nowUtc = QDateTime::currentDateTimeUtc());

} // namespace zvk
