#pragma once
// One HTTP client for the services: asynchronous GETs with a time-out, the reply handed
// to a callback on the thread that asked (the user-interface thread). Certificates are
// verified (QtNetwork's default); a failure is reported without the request's address,
// whose query may hold a password.
//
// Every service address obeys one rule (serviceAddressAllowed): https, or plain http only
// to a loopback address of this computer. A request to any other address is refused
// before anything is sent, and a redirect is followed only when its target obeys the same
// rule, so an account's password never travels in clear.
#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <functional>

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

namespace zvk::services {

// https to any host, or http to a literal loopback address (127.0.0.0/8, ::1); nothing
// else (no other scheme, no host names for plain http, no empty host).
bool serviceAddressAllowed(const QUrl &url);

// A request that follows only redirects whose target obeys serviceAddressAllowed (at most
// a few of them); a refused redirect ends the reply with an error, and
// redirectRefused(reply) then says so.
QNetworkRequest serviceRequest(const QUrl &url);
void guardRedirects(QNetworkReply *reply);
bool redirectRefused(const QNetworkReply *reply);

// The network manager a client of the services asks through. On the user-interface thread
// it is one manager, made on first use and kept for the rest of the process (QtNetwork's
// advice is one per application: connections are reused, and its HTTP thread is started
// once instead of with every client, and never wound down under a client's feet). On any
// other thread, a manager of its own, a child of `owner`.
QNetworkAccessManager *networkAccessFor(QObject *owner);

// A GET through `net` (from networkAccessFor(owner)), its redirects guarded; the shared
// manager's reply becomes `owner`'s child, so it is cut when the client goes.
QNetworkReply *serviceGet(QNetworkAccessManager *net, const QNetworkRequest &request, QObject *owner);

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
