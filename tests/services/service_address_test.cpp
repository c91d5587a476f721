// One rule for every service address, the eQSL upload, the members' log-in and the
// callbooks alike: https, or plain http only to this computer's loopback address; a
// redirect is followed only when its target obeys the same rule. Checked against local
// servers on 127.0.0.1 that answer or redirect ("localhost" stands for a host the rule
// refuses: were it followed, the request would still stay on this computer).
#include "support/logbook_setup.h"
#include "core/log_columns.h"
#include "core/logbook.h"
#include "services/callbook_client.h"
#include "services/eqsl_uploader.h"
#include "services/http_get.h"
#include "services/members.h"
#include "support/http_stub.h"
#include "support/temp_folder.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <gtest/gtest.h>
#include <functional>

using namespace zvk;
using zvktest::HttpAnswer;
using zvktest::HttpRequest;
using zvktest::HttpStub;

namespace {

bool waitFor(const std::function<bool()> &done)
{
    QDeadlineTimer deadline(20000);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    return done();
}

// A service that asks `host` and says whether it got a good answer.
using Service = std::function<bool(const QUrl &host)>;

bool eqslUpload(const QUrl &host)
{
    zvktest::TempFolder dir;
    LogBook book;
    zvktest::rewriteLog(book, [](StringGrid &g) {
        g.setRowCount(3);
        g.setCell(logcol::Numeral, 1, QStringLiteral("00001"));
        g.setCell(logcol::Distintivo, 1, QStringLiteral("EA4ZZ"));
        g.setCell(logcol::Banda, 1, QStringLiteral("20M"));
    });
    book.rutazvd = dir.file(QStringLiteral("DIA.zvd"));
    eqsl::Uploader up(book);
    up.host = host;
    up.credentials = [] { return eqsl::Credentials{QStringLiteral("EA4ZZ"), QStringLiteral("secreto")}; };
    bool answered = false, failed = false;
    QObject::connect(&up, &eqsl::Uploader::status, [&](const QString &) { answered = true; });
    QObject::connect(&up, &eqsl::Uploader::failed, [&](const QString &) { failed = true; });
    if (!up.send(1, QString()))
        return false;
    waitFor([&] { return answered || failed; });
    return answered && book.grid().cell(logcol::EqslEn, 1) == QLatin1String("Y");
}

bool membersLogin(const QUrl &host)
{
    members::Login login;
    login.host = host;
    QString reply;
    login.request(QStringLiteral("EA4ZZ"), QStringLiteral("secreto"), [&](const QString &r) { reply = r; });
    waitFor([&] { return !reply.isEmpty(); });
    return members::isSuccess(reply);
}

bool callbookLogin(const QUrl &host)
{
    callbook::Settings s = callbook::Settings::defaults();
    s.hamqthBase = host;
    callbook::Client client(s);
    client.online = [] { return true; };
    QString session;
    client.login(callbook::Service::HamQth, [&](const QString &r) { session = r; });
    waitFor([&] { return !session.isEmpty(); });
    return session != QLatin1String("error");
}

// Whatever the path, the service's good answer.
std::optional<HttpAnswer> goodAnswer(const HttpRequest &r)
{
    if (r.path == QLatin1String("/qslcard/importADIF.cfm"))
        return HttpAnswer{200, "<html> Result: 1 out of 1 records added<br>To: EA4ZZ Date: x</html>", "text/html"};
    if (r.path == QLatin1String("/desktop_entra.php"))
        return HttpAnswer{200, "OK", "text/plain"};
    return HttpAnswer{200, "<HamQTH><session><session_id>0123456789abcdef</session_id></session></HamQTH>"};
}

struct Named
{
    const char *name;
    Service ask;
};
const Named kServices[] = {{"eQSL upload", eqslUpload}, {"members' log-in", membersLogin}, {"callbook log-in", callbookLogin}};

} // namespace

TEST(ServiceAddress, TheOneRule)
{
    struct Case
    {
        const char *url;
        bool allowed;
    };
    const Case cases[] = {
        {"https://www.eqsl.cc", true},          {"https://www.zvkdesktop.es/", true},
        {"HTTPS://xmldata.qrz.com", true},      {"http://127.0.0.1:8080", true},
        {"http://127.9.9.9", true},             {"http://[::1]:8080/x", true},
        {"http://www.eqsl.cc", false},          {"http://localhost:8080", false},
        {"http://192.168.1.2", false},          {"http://10.0.0.1", false},
        {"http://[::ffff:8.8.8.8]", false},     {"ftp://127.0.0.1", false},
        {"file:///etc/passwd", false},          {"www.eqsl.cc", false},
        {"", false},                            {"not a url", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(services::serviceAddressAllowed(QUrl(QString::fromLatin1(c.url))), c.allowed) << c.url;
}

TEST(ServiceAddress, PlainHttpToAnotherHostIsNeverAsked)
{
    for (const Named &s : kServices) {
        HttpStub other(goodAnswer);
        const QUrl plain(QStringLiteral("http://localhost:%1").arg(other.port()));
        EXPECT_FALSE(s.ask(plain)) << s.name;
        EXPECT_TRUE(other.requests.isEmpty()) << s.name;
        // The same server at its loopback address answers.
        const QUrl loopback(other.base());
        EXPECT_TRUE(s.ask(loopback)) << s.name;
        EXPECT_EQ(other.requests.size(), 1) << s.name;
    }
}

TEST(ServiceAddress, RedirectsAreFollowedOnlyToAddressesOfTheRule)
{
    struct Target
    {
        const char *address; // %1: the second server's port
        bool followed;
    };
    const Target targets[] = {
        {"http://127.0.0.1:%1", true},
        {"http://localhost:%1", false},
        {"ftp://127.0.0.1:%1", false},
    };
    for (const Named &s : kServices) {
        for (const Target &t : targets) {
            HttpStub target(goodAnswer);
            // The same path and query at the target.
            const QByteArray to = QString::fromLatin1(t.address).arg(target.port()).toLatin1();
            HttpStub redirecting([&](const HttpRequest &r) {
                return HttpAnswer{302, "", "text/html", "Location: " + to + r.rawTarget + "\r\n"};
            });
            EXPECT_EQ(s.ask(QUrl(redirecting.base())), t.followed) << s.name << " -> " << t.address;
            EXPECT_EQ(redirecting.requests.size(), 1) << s.name << " -> " << t.address;
            EXPECT_EQ(target.requests.size(), t.followed ? 1 : 0) << s.name << " -> " << t.address;
        }
    }
}

TEST(ServiceAddress, ARedirectLoopEnds)
{
    HttpStub looping;
    looping.setHandler([&](const HttpRequest &) {
        return HttpAnswer{302, "", "text/html", "Location: " + looping.base().toLatin1() + "/again\r\n"};
    });
    for (const Named &s : kServices)
        EXPECT_FALSE(s.ask(QUrl(looping.base()))) << s.name;
    // A few redirects each (a request Qt repeats on a closed connection counts twice).
    EXPECT_LT(looping.requests.size(), 3 * 30);
}
