/*
 * Runs an HttpStub on the loopback address that answers HamQTH and QRZ log-ins and look-ups from
 * recorded reply files. answer dispatches on the request path. A query carrying the user parameter
 * is a log-in checked against the fixed account; anything else is a look-up checked against the
 * fixed session key and that service's validity flag, then searched in the per-service map.
 * Counters record each service's log-ins and look-ups. hang, refuseLogins and holdLogins let a
 * test make replies never arrive, fail, or wait.
 */
#pragma once
// A stand-in for both callbook services on 127.0.0.1, answering with recorded replies
// (tests/services/replies) written after the services' public documentation: HamQTH at
// /xml.php (u/p log-in, id/callsign/prg look-up), QRZ at /xml/current/ (username/password
// log-in, s/callsign look-up).
#include "support/http_stub.h"
#include "support/source_paths.h"

#include <QFile>
#include <QMap>
#include <QSet>

namespace zvktest {

// Returns an empty array when the file cannot be opened.
inline QByteArray recordedReply(const QString &name)
{
    QFile f(zvktest::testsPath("/services/replies/") + name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class CallbookServer
{
public:
    static constexpr const char *kUser = "EA1TEST";
    // The password holds & and =, so it arrives intact only if the client percent-encodes it; arg
    // decodes fully before comparing.
    static constexpr const char *kPassword = "s3cr3t&p=1";
    static constexpr const char *kHamQthSession = "09b0ae90050be03c452ad235a1f2915ad684393c";
    static constexpr const char *kQrzKey = "2331uf894c4bd29f3923f3bacf02c532d7bd9";

    CallbookServer()
    {
        // The keys are upper case because answer upper-cases the callsign before searching.
        hamqth[QStringLiteral("OK7MT")] = recordedReply(QStringLiteral("hamqth_search.xml"));
        qrz[QStringLiteral("AA7BQ")] = recordedReply(QStringLiteral("qrz_callsign.xml"));
        stub.setHandler([this](const HttpRequest &r) { return answer(r); });
    }

    QString base() const { return stub.base(); }

    // Look-up replies by call (upper case); a call without one is "not found".
    QMap<QString, QByteArray> hamqth, qrz;
    // Calls whose look-up is never answered.
    QSet<QString> hang;
    // Sessions the services accept; a log-in adds its own.
    bool hamqthSessionValid = true, qrzSessionValid = true;
    // Log-ins the services refuse.
    bool refuseLogins = false;
    // Log-ins answered only when stub.releaseHeld() is called.
    bool holdLogins = false;
    // Look-up counters rise before the hang check, so an unanswered look-up still counts.
    int hamqthLogins = 0, qrzLogins = 0, hamqthLookups = 0, qrzLookups = 0;
    HttpStub stub;

private:
    std::optional<HttpAnswer> xml(const QString &file) { return HttpAnswer{200, recordedReply(file)}; }
    std::optional<HttpAnswer> login(const QString &file)
    {
        HttpAnswer a{200, recordedReply(file)};
        // A held answer is sent only when stub.releaseHeld() is called.
        a.held = holdLogins;
        return a;
    }

    std::optional<HttpAnswer> answer(const HttpRequest &r)
    {
        const QUrlQuery &q = r.query;
        auto arg = [&](const char *k) { return q.queryItemValue(QString::fromLatin1(k), QUrl::FullyDecoded); };
        if (r.path == QLatin1String("/xml.php")) {
            if (q.hasQueryItem(QStringLiteral("u"))) {
                ++hamqthLogins;
                // refuseLogins fails even the right account.
                const bool ok = !refuseLogins && arg("u") == QLatin1String(kUser) && arg("p") == QLatin1String(kPassword);
                if (ok)
                    hamqthSessionValid = true;
                return login(ok ? QStringLiteral("hamqth_login_ok.xml") : QStringLiteral("hamqth_login_failed.xml"));
            }
            ++hamqthLookups;
            const QString call = arg("callsign").toUpper();
            // Returning no answer leaves the request open. This check comes before the session
            // check, so a hung call stays silent even with a bad session.
            if (hang.contains(call))
                return std::nullopt;
            // A wrong id and an invalidated session both get the expired document.
            if (arg("id") != QLatin1String(kHamQthSession) || !hamqthSessionValid)
                return xml(QStringLiteral("hamqth_expired.xml"));
            if (hamqth.contains(call))
                return HttpAnswer{200, hamqth.value(call)};
            return xml(QStringLiteral("hamqth_not_found.xml"));
        }
        if (r.path == QLatin1String("/xml/current/")) {
            if (q.hasQueryItem(QStringLiteral("username"))) {
                ++qrzLogins;
                const bool ok = !refuseLogins && arg("username") == QLatin1String(kUser)
                    && arg("password") == QLatin1String(kPassword);
                if (ok)
                    qrzSessionValid = true;
                return login(ok ? QStringLiteral("qrz_login_ok.xml") : QStringLiteral("qrz_login_failed.xml"));
            }
            ++qrzLookups;
            const QString call = arg("callsign").toUpper();
            if (hang.contains(call))
                return std::nullopt;
            if (arg("s") != QLatin1String(kQrzKey) || !qrzSessionValid)
                return xml(QStringLiteral("qrz_timeout.xml"));
            if (qrz.contains(call))
                return HttpAnswer{200, qrz.value(call)};
            return xml(QStringLiteral("qrz_not_found.xml"));
        }
        // Any other path gets an HTML 404 page.
        return HttpAnswer{404, "<html><body>Not Found</body></html>", "text/html"};
    }
};

} // namespace zvktest
