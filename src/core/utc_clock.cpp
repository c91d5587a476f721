#include "core/utc_clock.h"

#include <QTimeZone>

namespace zvk {

namespace {

// A part of the date or time field: only digits read.
std::optional<int> digitsAt(const QString &text, int from, int count)
{
    if (text.size() < from + count)
        return std::nullopt;
    int v = 0;
    for (int i = from; i < from + count; ++i) {
        const QChar c = text[i];
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        v = v * 10 + (c.unicode() - '0');
    }
    return v;
}

} // namespace

std::optional<QDateTime> utcMoment(const QString &date, const QString &time)
{
    const auto y = digitsAt(date, 0, 4), mo = digitsAt(date, 5, 2), d = digitsAt(date, 8, 2);
    const auto h = digitsAt(time, 0, 2), mi = digitsAt(time, 3, 2);
    if (!y || !mo || !d || !h || !mi)
        return std::nullopt;
    const QDate qd(*y, *mo, *d);
    const QTime qt(*h, *mi, 0);
    if (!qd.isValid() || !qt.isValid())
        return std::nullopt;
    return QDateTime(qd, qt, QTimeZone::utc());
}

QString damehorautc(const QDateTime &utc)
{
    return utc.toUTC().toString(QStringLiteral("HH:mm"));
}

QString damefechautc(const QDateTime &utc)
{
    return utc.toUTC().toString(QStringLiteral("yyyy'/'MM'/'dd"));
}

QString damehorautc()
{
    return damehorautc(QDateTime::currentDateTimeUtc());
}

QString damefechautc()
{
    return damefechautc(QDateTime::currentDateTimeUtc());
}

} // namespace zvk
