#include "services/members.h"

#include "services/http_query.h"


namespace zvk::members {

QUrl loginUrl(const QUrl &host, const QString &user, const QString &password)
{
    return services::requestUrl(host, QStringLiteral("/desktop_entra.php"),
                                {{QStringLiteral("u"), user}, {QStringLiteral("p"), password}});
}

bool isSuccess(const QString &upperReply)
{
    const QString t = upperReply.trimmed();
    if (!t.startsWith(QLatin1String("OK")))
        return false;
    return t.size() == 2 || t.at(2).isSpace();
}

Reply evaluate(const QString &buffer)
{
    if (isSuccess(buffer))
        return Reply::Connected;
    if (buffer.contains(QLatin1String(kImposible)))
        return Reply::Imposible;
    if (buffer.contains(QLatin1String("ERROR")))
        return Reply::Error;
    if (buffer.contains(QLatin1Char('0')))
        return Reply::NoRights;
    return Reply::Nothing;
}

Login::Login(QObject *parent) : QObject(parent), m_http(this) {}

void Login::request(const QString &user, const QString &password, std::function<void(const QString &)> done)
{
    m_http.get(loginUrl(host, user, password), timeoutMs, [done = std::move(done)](const services::HttpReply &r) {
        done(r.ok ? QString::fromUtf8(r.body).toUpper() : QString::fromLatin1(kImposible));
    });
}

} // namespace zvk::members
