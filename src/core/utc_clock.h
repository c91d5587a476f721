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

} // namespace zvk
