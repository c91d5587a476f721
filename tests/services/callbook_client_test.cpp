// The callbooks' HTTP client against local stand-ins: log-ins, look-ups, the one session
// renewal, time-outs, and what may go into a request.
#include "services/callbook_client.h"

#include "core/config_store.h"
#include "services/callbook_fixture.h"

#include <gtest/gtest.h>

using namespace zvk::callbook;
using namespace zvktest;

namespace {

// Starts the asynchronous log-in and spins the event loop until the callback fires, then returns
// its text. Unlike lookUpNow, it does not check done, so a callback that never comes returns an
// empty string.
QString loginNow(Client &client, Service s)
{
    QString session;
    bool done = false;
    client.login(s, [&](const QString &r) {
        session = r;
        done = true;
    });
    spinUntil([&] { return done; });
    return session;
}

// Works like loginNow, but EXPECT_TRUE(done) turns a callback that never fires into a test failure
// instead of a silently default-constructed result.
Client::LookupResult lookUpNow(Client &client, Service s, const QString &session, const QString &call)
{
    Client::LookupResult result;
    bool done = false;
    client.lookUp(s, session, call, [&](const Client::LookupResult &r) {
        result = r;
        done = true;
    });
    spinUntil([&] { return done; });
    EXPECT_TRUE(done);
    return result;
}

} // namespace

// A good log-in returns the session for HamQth and the key for Qrz; with refuseLogins set, both
// return the literal text "error".
TEST(CallbookClient, LogInsGiveTheSessionOrError)
{
    CallbookServer server;
    Client client(settingsFor(server));
    client.online = [] { return true; };
    EXPECT_EQ(loginNow(client, Service::HamQth), QString::fromLatin1(CallbookServer::kHamQthSession));
    EXPECT_EQ(loginNow(client, Service::Qrz), QString::fromLatin1(CallbookServer::kQrzKey));
    // The password with '&' and '=' arrived whole: the stand-in compared it.
    server.refuseLogins = true;
    EXPECT_EQ(loginNow(client, Service::HamQth), QStringLiteral("error"));
    EXPECT_EQ(loginNow(client, Service::Qrz), QStringLiteral("error"));
}

TEST(CallbookClient, EveryQueryValueIsPercentEncoded)
{
    CallbookServer server;
    Client client(settingsFor(server));
    client.online = [] { return true; };
    // Each of '/', '&', '=', '#', ' ' and '+' would change the query if sent raw: '&' splits
    // items, '=' splits key from value, '#' starts a fragment, and '+' can be read as a space.
    const QString call = QStringLiteral("EA1/ABC&x=1#y z+");
    lookUpNow(client, Service::HamQth, QStringLiteral("ses&s=ion"), call);
    lookUpNow(client, Service::Qrz, QStringLiteral("k"), call);
    loginNow(client, Service::Qrz);
    ASSERT_GE(server.stub.requests.size(), 3);
    // The HamQth look-up went first, so it is request 0; extra requests from renewals come only
    // after it.
    const HttpRequest &h = server.stub.requests[0];
    QStringList keys;
    for (const auto &item : h.query.queryItems())
        keys << item.first;
    // Exactly these three keys, in this order, show that no '&' or '=' from the session or the
    // call leaked out and created extra items.
    EXPECT_EQ(keys, (QStringList{"id", "callsign", "prg"}));
    EXPECT_EQ(h.query.queryItemValue("callsign", QUrl::FullyDecoded), call);
    EXPECT_EQ(h.query.queryItemValue("id", QUrl::FullyDecoded), QStringLiteral("ses&s=ion"));
    EXPECT_EQ(h.query.queryItemValue("prg"), QStringLiteral("ZVKDESKTOP"));
    // (each stale session was renewed once in between)
    const auto qrzLookUp = std::find_if(server.stub.requests.begin(), server.stub.requests.end(), [](const HttpRequest &r) {
        return r.path == QLatin1String("/xml/current/") && r.query.hasQueryItem(QStringLiteral("s"));
    });
    ASSERT_NE(qrzLookUp, server.stub.requests.end());
    const HttpRequest &q = *qrzLookUp;
    // Only "s" and "callsign" are sent, and the call still decodes whole.
    EXPECT_EQ(q.query.queryItems().size(), 2);
    EXPECT_EQ(q.query.queryItemValue("callsign", QUrl::FullyDecoded), call);
    // The last request is the explicit Qrz log-in made by loginNow above.
    const HttpRequest &login = server.stub.requests.last();
    EXPECT_EQ(login.query.queryItemValue("password", QUrl::FullyDecoded), QString::fromLatin1(CallbookServer::kPassword));
    EXPECT_FALSE(login.rawTarget.contains("&p=1")); // the '&' inside the password is encoded
}

// For each service, the stale session is answered as expired, one log-in follows, and the repeated
// look-up gets Data. The result reports renewed and the fresh session, so the caller can keep it.
// Each iteration builds a new server, so the counts start at zero.
TEST(CallbookClient, AnExpiredSessionIsRenewedOnceAndTheLookUpAskedOnceMore)
{
    struct Case
    {
        Service service;
        const char *call;
        Reply::Kind kind;
    };
    for (const Case &c : {Case{Service::HamQth, "OK7MT", Reply::Data}, Case{Service::Qrz, "AA7BQ", Reply::Data}}) {
        CallbookServer server;
        Client client(settingsFor(server));
        client.online = [] { return true; };
        const auto r = lookUpNow(client, c.service, QStringLiteral("stale-session"), QString::fromLatin1(c.call));
        EXPECT_EQ(r.reply.kind, c.kind);
        EXPECT_TRUE(r.renewed);
        EXPECT_EQ(r.session, QString::fromLatin1(c.service == Service::HamQth ? CallbookServer::kHamQthSession
                                                                                : CallbookServer::kQrzKey));
        EXPECT_EQ(server.hamqthLogins + server.qrzLogins, 1);
        EXPECT_EQ(server.hamqthLookups + server.qrzLookups, 2);
    }
}

TEST(CallbookClient, ARenewalThatDoesNotHelpEndsTheLookUp)
{
    CallbookServer server;
    // With log-ins refused, the renewal fails and the look-up ends as Failed without a second
    // look-up: one log-in, one look-up.
    server.refuseLogins = true;
    Client client(settingsFor(server));
    client.online = [] { return true; };
    const auto failedLogin = lookUpNow(client, Service::HamQth, QStringLiteral("stale-session"), QStringLiteral("OK7MT"));
    EXPECT_EQ(failedLogin.reply.kind, Reply::Failed);
    EXPECT_EQ(server.hamqthLogins, 1);
    EXPECT_EQ(server.hamqthLookups, 1);

    // A service that keeps saying "expired" after a good log-in: one renewal, then stop.
    CallbookServer stubborn;
    // Requests with a "u" item are treated as log-ins and get a good session; every other request
    // is answered as expired.
    stubborn.stub.setHandler([](const HttpRequest &r) -> std::optional<HttpAnswer> {
        if (r.query.hasQueryItem(QStringLiteral("u")))
            return HttpAnswer{200, recordedReply(QStringLiteral("hamqth_login_ok.xml"))};
        return HttpAnswer{200, recordedReply(QStringLiteral("hamqth_expired.xml"))};
    });
    Client c2(settingsFor(stubborn));
    c2.online = [] { return true; };
    const auto r = lookUpNow(c2, Service::HamQth, QStringLiteral("stale-session"), QStringLiteral("OK7MT"));
    EXPECT_EQ(r.reply.kind, Reply::Failed);
    // Exactly three requests show the client renews only once, even when the new session also
    // comes back as expired.
    EXPECT_EQ(stubborn.stub.requests.size(), 3); // look-up, log-in, look-up
}

// A valid session with an unknown call gives NotFound; only an expired session starts a log-in, so
// none happens here.
TEST(CallbookClient, OtherErrorsAreNotRenewed)
{
    CallbookServer server;
    Client client(settingsFor(server));
    client.online = [] { return true; };
    const auto r = lookUpNow(client, Service::HamQth, QString::fromLatin1(CallbookServer::kHamQthSession),
                             QStringLiteral("NOCALL"));
    EXPECT_EQ(r.reply.kind, Reply::NotFound);
    EXPECT_FALSE(r.renewed);
    EXPECT_EQ(server.hamqthLogins, 0);
}

TEST(CallbookClient, BadRepliesAreFailures)
{
    struct Case
    {
        HttpAnswer answer;
    };
    // The four bad replies are unparsable XML, an HTML page sent as text/html, well-formed XML
    // behind status 502, and an empty body; each must end as Failed.
    const Case cases[] = {
        {{200, recordedReply(QStringLiteral("malformed.xml"))}},
        {{200, recordedReply(QStringLiteral("error_page.html")), "text/html"}},
        {{502, recordedReply(QStringLiteral("hamqth_search.xml"))}}, // good XML behind an error status
        {{200, ""}},
    };
    for (const Case &c : cases) {
        // Each case gets its own stub and client, so no session or request from one case carries
        // into the next.
        HttpStub stub([&](const HttpRequest &) { return c.answer; });
        Settings s = Settings::defaults();
        s.hamqthBase = QUrl(stub.base());
        Client client(s);
        client.online = [] { return true; };
        EXPECT_EQ(lookUpNow(client, Service::HamQth, QStringLiteral("session-id"), QStringLiteral("OK7MT")).reply.kind,
                  Reply::Failed);
    }
}

TEST(CallbookClient, AServerThatNeverAnswersTimesOut)
{
    CallbookServer server;
    // The server never answers a look-up for this call, so the look-up can end only through the
    // client's own time-out, and it must end as Failed.
    server.hang << QStringLiteral("OK7MT");
    Client client(settingsFor(server));
    client.online = [] { return true; };
    client.setTimeouts({{3000, 3000}, {3000, 400}});
    const auto r = lookUpNow(client, Service::HamQth, QString::fromLatin1(CallbookServer::kHamQthSession),
                             QStringLiteral("OK7MT"));
    EXPECT_EQ(r.reply.kind, Reply::Failed);
}

TEST(CallbookClient, RepliesBeyondTheCapFail)
{
    // A good reply padded with a comment to the given size.
    auto padded = [](qsizetype size) {
        QByteArray xml = recordedReply(QStringLiteral("hamqth_search.xml"));
        // The 7 is the length of "<!--" plus "-->". For 900 * 1024 = 921600, the body is exactly
        // 921600 bytes. std::max keeps the pad count at zero, not negative, when the recorded
        // reply is already longer than the size asked for.
        return xml + "<!--" + QByteArray(std::max<qsizetype>(0, size - xml.size() - 7), 'x') + "-->";
    };
    struct Case
    {
        qsizetype size;
        bool announced; // with a Content-Length
        Reply::Kind kind;
    };
    // Each size is tried with and without a Content-Length. One byte over kMaxReplyBytes already
    // fails, while 900 KiB is still read as Data.
    const Case cases[] = {
        {900 * 1024, true, Reply::Data},           {900 * 1024, false, Reply::Data},
        {kMaxReplyBytes + 1, true, Reply::Failed}, {kMaxReplyBytes + 1, false, Reply::Failed},
        {10 * 1024 * 1024, true, Reply::Failed},   {10 * 1024 * 1024, false, Reply::Failed},
    };
    for (const Case &c : cases) {
        const QByteArray body = padded(c.size);
        HttpStub stub([&](const HttpRequest &) {
            HttpAnswer a{200, body};
            a.announceLength = c.announced;
            return a;
        });
        Settings s = Settings::defaults();
        s.hamqthBase = QUrl(stub.base());
        Client client(s);
        client.online = [] { return true; };
        client.setTimeouts({{5000, 5000}, {5000, 5000}}); // the size decides here, not the time
        EXPECT_EQ(lookUpNow(client, Service::HamQth, QStringLiteral("session-id"), QStringLiteral("OK7MT")).reply.kind,
                  c.kind)
            << c.size << (c.announced ? " announced" : " unannounced");
    }
}

TEST(CallbookClient, LookUpsWaitASecondForTheirReplyLogInsThree)
{
    // A service that answers everything after 1.5 s: the log-in still gets its session,
    // the look-up has given up by then.
    CallbookServer server;
    // Every answer is delayed 1500 ms, and a "u" item again marks a log-in. Under the client's
    // default time-outs, that delay lets the log-in through but not the look-up.
    HttpStub slow([&](const HttpRequest &r) -> std::optional<HttpAnswer> {
        HttpAnswer a{200, r.query.hasQueryItem(QStringLiteral("u")) ? recordedReply(QStringLiteral("hamqth_login_ok.xml"))
                                                                    : recordedReply(QStringLiteral("hamqth_search.xml"))};
        a.delayMs = 1500;
        return a;
    });
    Settings s = settingsFor(server);
    s.hamqthBase = QUrl(slow.base());
    Client client(s); // the time-outs as the program sets them
    client.online = [] { return true; };
    // Longer than 5 characters rules out "error", which is exactly 5, so a real session came back.
    EXPECT_GT(loginNow(client, Service::HamQth).size(), 5);
    EXPECT_EQ(lookUpNow(client, Service::HamQth, QString::fromLatin1(CallbookServer::kHamQthSession),
                        QStringLiteral("OK7MT"))
                  .reply.kind,
              Reply::Failed);
    // Two requests in all: the look-up that timed out is not sent again.
    EXPECT_EQ(slow.requests.size(), 2);
}

TEST(CallbookClient, NoRequestWithoutAConnectionOrToAPlainRemoteHost)
{
    CallbookServer server;
    Client offline(settingsFor(server));
    offline.online = [] { return false; };
    // Offline, the log-in answers "error" at once; the empty request list checked below shows this
    // client sent nothing to the server.
    EXPECT_EQ(loginNow(offline, Service::HamQth), QStringLiteral("error"));

    Settings plain = settingsFor(server);
    plain.hamqthBase = QUrl(QStringLiteral("http://www.hamqth.com"));
    Client insecure(plain);
    insecure.online = [] { return true; };
    EXPECT_EQ(loginNow(insecure, Service::HamQth), QStringLiteral("error"));
    EXPECT_TRUE(server.stub.requests.isEmpty());

    struct Case
    {
        const char *url;
        bool ok;
    };
    for (const Case &c : {Case{"https://www.hamqth.com", true}, Case{"https://xmldata.qrz.com/", true},
                          Case{"http://127.0.0.1:8080", true}, Case{"http://[::1]:8080", true},
                          Case{"http://www.hamqth.com", false}, Case{"http://192.168.1.2", false},
                          Case{"ftp://127.0.0.1", false}, Case{"not a url", false}})
        EXPECT_EQ(acceptableBase(QUrl(QString::fromLatin1(c.url))), c.ok) << c.url;
}

TEST(CallbookSettings, DefaultsAndStoredValues)
{
    // Both defaults use https. With no keys stored, load gives the default user, and a stored user
    // or host overrides only its own field, so the password keeps its default.
    const Settings d = Settings::defaults();
    EXPECT_EQ(d.password, QStringLiteral("580926"));
    EXPECT_EQ(d.hamqthBase.scheme(), QStringLiteral("https"));
    EXPECT_EQ(d.qrzBase.scheme(), QStringLiteral("https"));
    TempFolder temp;
    zvk::ConfigStore store(temp.file(QStringLiteral("config.ini")), nullptr);
    store.open();
    EXPECT_EQ(Settings::load(store).user, d.user);
    store.grabakey(QString::fromLatin1(Settings::kUserKey), QStringLiteral("EA4XYZ"));
    store.grabakey(QString::fromLatin1(Settings::kHamQthHostKey), QStringLiteral("http://127.0.0.1:1"));
    const Settings s = Settings::load(store);
    EXPECT_EQ(s.user, QStringLiteral("EA4XYZ"));
    EXPECT_EQ(s.password, d.password);
    EXPECT_EQ(s.hamqthBase, QUrl(QStringLiteral("http://127.0.0.1:1")));
}
