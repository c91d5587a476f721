#pragma once
// UTC clock texts: "hh:nn" and "yyyy/mm/dd", every number zero-padded.
#include <QDateTime>
#include <QString>

namespace zvk {

QString damehorautc();
QString damefechautc();
QString damehorautc(const QDateTime &utc);
QString damefechautc(const QDateTime &utc);

} // namespace zvk
