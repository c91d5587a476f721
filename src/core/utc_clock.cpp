#include "core/utc_clock.h"

namespace zvk {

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
