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
std::optional<qint64> contactUnixTime(const QString &date, const QString &time,
                                      const QDateTime &nowUtc = QDateTime::currentDateTimeUtc());

} // namespace zvk
