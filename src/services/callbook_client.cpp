/*
 * Builds the HamQTH and QRZ XML request URLs and runs each one as a GET through one network
 * manager, with two-stage timers and a byte cap, passing only success and body to a callback.
 * login and lookUp are built on get. When a session has expired, lookUp logs in once and calls
 * itself again with renew off, so there is at most one retry. Replies in flight are kept in
 * m_pending so abortAll and the destructor can drop them without calling their callbacks.
 */
#include "services/callbook_client.h"

#include "services/http_get.h"

#include <QNetworkAccessManager>
#include <QNetworkInformation>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <memory>

namespace zvk::callbook {

bool hayconexion()
{
    // The backend is loaded once per process. If it cannot load or gives no instance, the
    // connection is assumed to be up.
    static const bool loaded = QNetworkInformation::loadDefaultBackend();
    QNetworkInformation *info = loaded ? QNetworkInformation::instance() : nullptr;
    if (!info)
        return true;
    return info->reachability() != QNetworkInformation::Reachability::Disconnected;
}

namespace {

// "k=v&k=v" with every key and value percent-encoded (only unreserved characters stay).
QString encodeQuery(std::initializer_list<std::pair<const char *, QString>> items)
{
    QStringList parts;
    for (const auto &[key, value] : items)
        parts << QString::fromLatin1(key) + u'=' + QString::fromLatin1(QUrl::toPercentEncoding(value));
    return parts.join(u'&');
}

QUrl withPath(const QUrl &base, const char *path, const QString &query)
{
    QUrl u = base;
    QString p = base.path();
    // Trailing slashes are removed so the path joins with a single slash. For example, a base path
    // "/api/" with "/xml.php" gives "/api/xml.php".
    while (p.endsWith(u'/'))
        p.chop(1);
    u.setPath(p + QString::fromLatin1(path));
    // Strict mode takes the already-encoded query as written.
    u.setQuery(query, QUrl::StrictMode);
    return u;
}

} // namespace

Client::Client(Settings settings, QObject *parent)
    : QObject(parent), m_settings(std::move(settings)), m_net(services::networkAccessFor(this))
{
}

Client::~Client()
{
    abortAll();
}

QUrl Client::loginUrl(Service s) const
{
    if (s == Service::HamQth)
        return withPath(m_settings.hamqthBase, "/xml.php",
                        encodeQuery({{"u", m_settings.user}, {"p", m_settings.password}}));
    return withPath(m_settings.qrzBase, "/xml/current/",
                    encodeQuery({{"username", m_settings.user}, {"password", m_settings.password}}));
}

QUrl Client::lookupUrl(Service s, const QString &session, const QString &call) const
{
    if (s == Service::HamQth)
        return withPath(m_settings.hamqthBase, "/xml.php",
                        encodeQuery({{"id", session}, {"callsign", call}, {"prg", QStringLiteral("ZVKDESKTOP")}}));
    return withPath(m_settings.qrzBase, "/xml/current/", encodeQuery({{"s", session}, {"callsign", call}}));
}

void Client::get(const QUrl &url, Phase phase, std::function<void(bool, const QByteArray &)> done)
{
    // When online is set, it replaces the system check. This is how callers force offline
    // behaviour.
    const bool up = online ? online() : hayconexion();
    if (!up || !acceptableBase(url)) {
        // A refused request still reports through the event loop, so done never runs inside get
        // itself, just as with a real reply.
        QMetaObject::invokeMethod(this, [done] { done(false, QByteArray()); }, Qt::QueuedConnection);
        return;
    }
    QNetworkRequest request = services::serviceRequest(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("ZVKDesktop"));
    QNetworkReply *reply = services::serviceGet(m_net, request, this);
    m_pending.append(reply);

    // Until the request is sent: the connect time-out; then the reply time-out.
    const Deadlines d = phase == Phase::LogIn ? m_timeouts.login : m_timeouts.lookUp;
    // The timer is parented to the reply and is destroyed with it, so no timer outlives its
    // request.
    auto *timer = new QTimer(reply);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, reply, &QNetworkReply::abort);
    timer->start(d.connectMs);
    // The same timer is restarted with the reply deadline. For a look-up, that means 1100 ms to
    // send the request and then 1000 ms for the whole reply.
    connect(reply, &QNetworkReply::requestSent, timer, [timer, ms = d.replyMs] { timer->start(ms); });

    // The body is taken as it comes, and never beyond the cap: a longer reply (announced
    // or not) is cut off and fails.
    auto body = std::make_shared<QByteArray>();
    // The flag is shared with the finished handler, so an abort caused by the size cap is reported
    // as failure even if the error says otherwise.
    auto tooLong = std::make_shared<bool>(false);
    auto cut = [reply, tooLong] {
        *tooLong = true;
        reply->abort();
    };
    connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, cut] {
        bool known = false;
        const qint64 length = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
        // An announced Content-Length over the cap aborts the request before any body is read.
        if (known && length > kMaxReplyBytes)
            cut();
    });
    connect(reply, &QNetworkReply::readyRead, reply, [reply, body, cut] {
        const qint64 room = kMaxReplyBytes - body->size();
        // One byte past the remaining room is read, so even a single extra byte is caught. For
        // example, at 1048570 bytes the room is 6, so up to 7 are read, and 1048577 is over the
        // cap.
        body->append(reply->read(room + 1));
        if (body->size() > kMaxReplyBytes)
            cut();
    });

    connect(reply, &QNetworkReply::finished, this, [this, reply, done, body, tooLong] {
        // The reply leaves the pending list before the callback runs, so abortAll called from done
        // does not touch it.
        m_pending.removeAll(reply);
        reply->deleteLater();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        bool ok = !*tooLong && reply->error() == QNetworkReply::NoError && status >= 200 && status < 300;
        if (ok) {
            // Bytes still buffered when the reply finishes are drained under the same cap.
            body->append(reply->read(kMaxReplyBytes - body->size() + 1));
            ok = body->size() <= kMaxReplyBytes;
        }
        // An exception thrown by the callback is swallowed so it cannot escape into Qt's event
        // loop.
        try {
            done(ok, ok ? *body : QByteArray());
        } catch (...) {
            // A failing receiver loses its answer; the client goes on.
        }
    });
}

void Client::login(Service s, std::function<void(const QString &)> done)
{
    get(loginUrl(s), Phase::LogIn, [s, done](bool ok, const QByteArray &body) {
        const Reply r = ok ? parseReply(s, body) : Reply{};
        // A session shorter than 6 characters counts as a failed log-in, and the caller receives
        // "error".
        const bool good = r.kind == Reply::Session && r.session.size() > 5;
        done(good ? r.session : QStringLiteral("error"));
    });
}

void Client::lookUp(Service s, const QString &session, const QString &call,
                    std::function<void(const LookupResult &)> done, bool renew)
{
    get(lookupUrl(s, session, call), Phase::LookUp, [=, this](bool ok, const QByteArray &body) {
        LookupResult result;
        result.session = session;
        result.reply = ok ? parseReply(s, body) : Reply{};
        // An expired session with renew off is reported as Failed, so the caller never sees
        // SessionExpired.
        if (result.reply.kind != Reply::SessionExpired || !renew) {
            if (result.reply.kind == Reply::SessionExpired)
                result.reply.kind = Reply::Failed;
            done(result);
            return;
        }
        login(s, [=, this](const QString &fresh) {
            // "error" has 5 characters, so a failed renewal is caught here, and done receives an
            // empty reply marked renewed.
            if (fresh.size() <= 5) {
                LookupResult failed;
                failed.session = fresh;
                failed.renewed = true;
                done(failed);
                return;
            }
            // renew is false here, so a second expiry ends as Failed instead of looping.
            lookUp(s, fresh, call, [=](const LookupResult &second) {
                LookupResult r = second;
                r.renewed = true;
                done(r);
            }, false);
        });
    });
}

void Client::abortAll()
{
    // The list is copied and cleared first so the loop works on a fixed set of replies.
    const auto pending = m_pending;
    m_pending.clear();
    for (const QPointer<QNetworkReply> &r : pending) {
        if (!r)
            continue;
        // Disconnecting before abort keeps the finished handler, and with it the callback, from
        // running.
        r->disconnect(this);
        r->abort();
        r->deleteLater();
    }
}

} // namespace zvk::callbook
