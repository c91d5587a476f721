#pragma once
// Query strings of the services' requests: every value percent-encoded whole (only
// letters, digits and "-._~" stay as they are), so a "&", "=", "#", "+" or blank in a
// call sign, a password or an ADIF record stays inside its value.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>
#include <utility>

namespace zvk::services {

using QueryItems = QList<std::pair<QString, QString>>;

// host (scheme, host, optional port and leading path) + path + "?" + the items encoded.
QUrl requestUrl(const QUrl &host, const QString &path, const QueryItems &items);

// The text of a request address fit for a trace or a message: the query dropped, so no
// password is ever shown or logged.
QString withoutQuery(const QUrl &url);

} // namespace zvk::services
