/*
 * Builds request addresses from a host, a path and encoded items, and gives an address as text
 * without its query, user info or fragment.
 */
#include "services/http_query.h"

namespace zvk::services {

QUrl requestUrl(const QUrl &host, const QString &path, const QueryItems &items)
{
    QByteArray query;
    for (const auto &[key, value] : items) {
        if (!query.isEmpty())
            query += '&';
        query += QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value);
    }
    // Dropping the trailing slash keeps "host/" plus "/path" from doubling the slash.
    QString base = host.toString(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::StripTrailingSlash);
    QUrl url(base + path, QUrl::StrictMode);
    url.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
    return url;
}

QString withoutQuery(const QUrl &url)
{
    return url.toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo | QUrl::RemoveFragment);
}

} // namespace zvk::services
