/*
 * Checks every address and redirect target against serviceAddressAllowed before anything is sent.
 * serviceRequest makes Qt stop at each redirect, and guardRedirects either lets it go on by
 * emitting redirectAllowed or aborts after marking the reply with a property that redirectRefused
 * reads back. On the application thread, networkAccessFor returns one shared manager. HttpGetter
 * counts a request in m_pending from get until its callback runs, and turns each outcome into an
 * HttpReply whose message leaves out the address.
 */
#include "services/http_get.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThread>

namespace zvk::services {

namespace {
// Marks a reply whose redirect was refused, so the finished handler can tell that abort apart from
// a time-out or a cancellation.
constexpr const char *kRefusedProperty = "zvkRedirectRefused";
constexpr int kMaxRedirects = 5;
} // namespace

bool serviceAddressAllowed(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    if (scheme != QLatin1String("http"))
        return false;
    // A host name such as "localhost" gives a null QHostAddress and is refused; only literal
    // loopback addresses pass over plain http.
    const QHostAddress host(url.host());
    return !host.isNull() && host.isLoopback();
}

QNetworkRequest serviceRequest(const QUrl &url)
{
    QNetworkRequest request(url);
    // With this policy Qt holds each redirect until redirectAllowed is emitted; guardRedirects
    // either emits it or aborts the reply.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(kMaxRedirects);
    return request;
}

void guardRedirects(QNetworkReply *reply)
{
    QObject::connect(reply, &QNetworkReply::redirected, reply, [reply](const QUrl &target) {
        const QUrl resolved = reply->url().resolved(target);
        if (serviceAddressAllowed(resolved)) {
            emit reply->redirectAllowed();
            return;
        }
        reply->setProperty(kRefusedProperty, true);
        reply->abort();
    });
}

bool redirectRefused(const QNetworkReply *reply)
{
    return reply && reply->property(kRefusedProperty).toBool();
}

QNetworkAccessManager *networkAccessFor(QObject *owner)
{
    const QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread())
        return new QNetworkAccessManager(owner);
    // Kept to the end of the process on purpose (the pointer stays reachable).
    static QNetworkAccessManager *const shared = new QNetworkAccessManager;
    return shared;
}

QNetworkReply *serviceGet(QNetworkAccessManager *net, const QNetworkRequest &request, QObject *owner)
{
    QNetworkReply *reply = net->get(request);
    // A manager made for `owner` already parents its replies; replies from the shared one are
    // reparented so that deleting `owner` cuts them.
    if (net->parent() != owner)
        reply->setParent(owner);
    guardRedirects(reply);
    return reply;
}

HttpGetter::HttpGetter(QObject *parent) : QObject(parent), m_net(networkAccessFor(this)) {}

void HttpGetter::get(const QUrl &url, int timeoutMs, std::function<void(const HttpReply &)> done)
{
    if (!serviceAddressAllowed(url)) {
        // A refused address still gets its callback later through a queued call, so `done` never
        // runs inside get, and m_pending counts it until then.
        ++m_pending;
        QMetaObject::invokeMethod(this, [this, done = std::move(done)] {
            --m_pending;
            HttpReply r;
            r.error = QStringLiteral("dirección no permitida (solo https, o http a este equipo)");
            done(r);
        }, Qt::QueuedConnection);
        return;
    }
    QNetworkRequest request = serviceRequest(url);
    if (timeoutMs > 0)
        request.setTransferTimeout(timeoutMs);
    QNetworkReply *reply = serviceGet(m_net, request, this);
    ++m_pending;
    connect(reply, &QNetworkReply::finished, this, [this, reply, done = std::move(done)] {
        --m_pending;
        reply->deleteLater();
        HttpReply r;
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (reply->error() == QNetworkReply::NoError && status >= 200 && status < 300) {
            r.ok = true;
            r.body = reply->readAll();
        } else if (redirectRefused(reply)) {
            r.error = QStringLiteral("redirigida a una dirección no permitida");
        } else if (reply->error() == QNetworkReply::OperationCanceledError) {
            r.error = QStringLiteral("sin respuesta (tiempo agotado o cancelada)");
        } else if (status != 0) {
            r.error = QStringLiteral("el servidor respondió %1").arg(status);
        } else {
            // QNetworkReply::errorString() may carry the address with its query.
            r.error = QStringLiteral("error de red %1").arg(int(reply->error()));
        }
        done(r);
    });
}

void HttpGetter::abortAll()
{
    // serviceGet makes every reply a child of this object, so each one is found here, and an abort
    // still ends with finished and its callback.
    const auto replies = findChildren<QNetworkReply *>();
    for (QNetworkReply *r : replies)
        if (r->isRunning())
            r->abort();
}

} // namespace zvk::services
