#pragma once
// One HTTP client for the services: asynchronous GETs with a time-out, the reply handed
// to a callback on the thread that asked (the user-interface thread). Certificates are
// verified (QtNetwork's default); a failure is reported without the request's address,
// whose query may hold a password.
#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <functional>

class QNetworkAccessManager;
class QNetworkReply;

namespace zvk::services {

struct HttpReply
{
    bool ok = false;     // a reply with status 2xx arrived
    QByteArray body;     // its body (empty when !ok)
    QString error;       // why not, fit for a message (no address)
};

class HttpGetter : public QObject
{
    Q_OBJECT
public:
    explicit HttpGetter(QObject *parent = nullptr);
    // Starts a GET; `done` runs once, later, with the outcome. `timeoutMs` <= 0: none.
    void get(const QUrl &url, int timeoutMs, std::function<void(const HttpReply &)> done);
    // Cuts every request under way; their callbacks run with a failure.
    void abortAll();
    int pending() const { return m_pending; }

private:
    QNetworkAccessManager *m_net;
    int m_pending = 0;
};

} // namespace zvk::services
