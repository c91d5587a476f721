#pragma once
// The callbooks' HTTP client: log-ins and look-ups against the HamQTH and QRZ XML
// services, asynchronous (the answer comes back through a callback on the thread that
// asked), one QNetworkAccessManager for all of them.
//
// Every request gets a connect time-out (no request sent within it) and a reply time-out
// (no complete reply within it), the log-ins' or the look-ups'; a reply longer than
// kMaxReplyBytes is cut off there. Addresses and redirects obey the services' one rule
// (https, or http to this computer only). A request that fails in any way is a failed
// reply. Every
// query value is percent-encoded. The password appears only in the log-in request's URL:
// it is never part of a trace line, an error text or a result.
#include "services/callbook_reply.h"
#include "services/callbook_settings.h"

#include <QObject>
#include <QPointer>
#include <functional>

class QNetworkAccessManager;
class QNetworkReply;

namespace zvk::callbook {

// A request's two time-outs: until it is sent (connecting), then until its whole reply
// has come.
struct Deadlines
{
    int connectMs = 0;
    int replyMs = 0;
};
struct Timeouts
{
    Deadlines login{3100, 3000};  // the log-ins
    Deadlines lookUp{1100, 1000}; // the look-ups
};

// The largest reply read; a longer one fails its request (no callbook reply comes near).
inline constexpr qint64 kMaxReplyBytes = 1024 * 1024;

// The operating system says there is a network connection (true when it cannot tell).
bool hayconexion();

class Client : public QObject
{
    Q_OBJECT
public:
    explicit Client(Settings settings, QObject *parent = nullptr);
    ~Client() override;

    const Settings &settings() const { return m_settings; }
    void setSettings(const Settings &s) { m_settings = s; }
    void setTimeouts(Timeouts t) { m_timeouts = t; }
    // Asked before every request; unset: hayconexion().
    std::function<bool()> online;

    // The log-in request's URL and a look-up's (exposed for their tests).
    QUrl loginUrl(Service s) const;
    QUrl lookupUrl(Service s, const QString &session, const QString &call) const;

    // Logs in with the settings' account; `done` gets the session, or "error".
    void login(Service s, std::function<void(const QString &session)> done);

    // The result of a look-up: the reply read, and the session that was used last (a
    // renewed one when the first said the session had expired).
    struct LookupResult
    {
        Reply reply;
        QString session;
        bool renewed = false;
    };
    // Looks `call` up with `session`. When the service says the session has expired and
    // `renew` is set, logs in once and asks once more; never more.
    void lookUp(Service s, const QString &session, const QString &call,
                std::function<void(const LookupResult &)> done, bool renew = true);

    // Drops every request under way (their callbacks are not called).
    void abortAll();

    // One GET with the time-outs of `phase`; `done` gets whether a 2xx reply came and its body.
    enum class Phase { LogIn, LookUp };
    void get(const QUrl &url, Phase phase, std::function<void(bool ok, const QByteArray &body)> done);

private:
    Settings m_settings;
    Timeouts m_timeouts;
    QNetworkAccessManager *m_net;
    QList<QPointer<QNetworkReply>> m_pending;
};

} // namespace zvk::callbook
