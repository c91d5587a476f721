/*
 * Builds the members' log-in request, sends it through an HTTP getter and classifies the
 * upper-cased reply, with success decided before any failure text.
 */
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
    const auto wordChar = [](QChar c) { return c.isLetterOrNumber(); };
    // Scans every occurrence of "OK", so "BOOK OK" still succeeds on its second match; each search
    // resumes one past the last hit.
    for (qsizetype at = upperReply.indexOf(QLatin1String("OK")); at >= 0;
         at = upperReply.indexOf(QLatin1String("OK"), at + 1)) {
        const bool before = at > 0 && wordChar(upperReply.at(at - 1));
        const bool after = at + 2 < upperReply.size() && wordChar(upperReply.at(at + 2));
        if (!before && !after)
            return true;
    }
    return false;
}

Reply evaluate(const QString &buffer)
{
    if (isSuccess(buffer))
        return Reply::Connected;
    if (buffer.contains(QLatin1String(kImposible)))
        return Reply::Imposible;
    if (buffer.contains(QLatin1String("ERROR")))
        return Reply::Error;
    // Checked last: once no token, "Imposible" or "ERROR" has matched, any "0" anywhere means
    // NoRights.
    if (buffer.contains(QLatin1Char('0')))
        return Reply::NoRights;
    return Reply::Nothing;
}

QString notUnderstoodMessage(const QString &reply)
{
    QString shown = reply.simplified();
    // After whitespace is collapsed, a longer reply keeps its first 80 characters plus "...", so
    // the message stays on one short line.
    if (shown.size() > 80)
        shown = shown.left(80) + QStringLiteral("...");
    return QStringLiteral("La respuesta del servicio ZVK no se entiende; no se ha iniciado la sesión: ") + shown;
}

Login::Login(QObject *parent) : QObject(parent), m_http(this) {}

void Login::request(const QString &user, const QString &password, std::function<void(const QString &)> done)
{
    m_http.get(loginUrl(host, user, password), timeoutMs, [done = std::move(done)](const services::HttpReply &r) {
        // A failed request hands done the kImposible text, which evaluate() maps to Imposible.
        done(r.ok ? QString::fromUtf8(r.body).toUpper() : QString::fromLatin1(kImposible));
    });
}

} // namespace zvk::members
