#include "services/http_get.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace zvk::services {

HttpGetter::HttpGetter(QObject *parent) : QObject(parent), m_net(new QNetworkAccessManager(this))
{
    m_net->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

void HttpGetter::get(const QUrl &url, int timeoutMs, std::function<void(const HttpReply &)> done)
{
    QNetworkRequest request(url);
    if (timeoutMs > 0)
        request.setTransferTimeout(timeoutMs);
    QNetworkReply *reply = m_net->get(request);
    ++m_pending;
    connect(reply, &QNetworkReply::finished, this, [this, reply, done = std::move(done)] {
        --m_pending;
        reply->deleteLater();
        HttpReply r;
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (reply->error() == QNetworkReply::NoError && status >= 200 && status < 300) {
            r.ok = true;
            r.body = reply->readAll();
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
    const auto replies = m_net->findChildren<QNetworkReply *>();
    for (QNetworkReply *r : replies)
        if (r->isRunning())
            r->abort();
}

} // namespace zvk::services
