// The station link's FTP server against real clients on 127.0.0.1: curl (what other
// programs fetch with), the slave's own fetch (libcurl) and raw connections for what curl
// will not do (data from another address, overlong lines, silence, slow and guessing
// peers, a second connection racing for the data port). Also the zvk-tool command that
// runs it.
#include "services/ftp_server.h"
#include "services/station_link_ftp.h"

#include "support/logbook_fixtures.h"
#include "support/qt_print.h"
#include "support/temp_folder.h"
#include "support/wait_until.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTimer>
#include <chrono>
#include <future>
#include <gtest/gtest.h>
#include <memory>

using namespace zvk::services;
using zvktest::TempFolder;
using zvktest::waitUntil;

namespace {

struct CurlRun
{
    int exitCode = -1;
    QByteArray out;
    QString err;
};

// Runs curl while this thread keeps serving. `account` empty: curl logs in anonymously.
CurlRun curl(const QStringList &args, const QString &account = QStringLiteral("zvk:pmx1984"))
{
    QStringList all{QStringLiteral("--silent"), QStringLiteral("--show-error"), QStringLiteral("--verbose"),
                    QStringLiteral("--max-time"), QStringLiteral("60")};
    if (!account.isEmpty())
        all << QStringLiteral("--user") << account;
    QProcess p;
    p.start(QStringLiteral("curl"), all + args);
    waitUntil([&] { return p.state() == QProcess::NotRunning; }, 90000);
    if (p.state() != QProcess::NotRunning) {
        p.kill();
        p.waitForFinished();
        return {};
    }
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
            QString::fromUtf8(p.readAllStandardError())};
}

// A control connection typed by hand.
class RawFtp
{
public:
    // True once connected (a server that turns the connection away at once included).
    // `from`: the address of this machine the connection comes from.
    bool connect(quint16 port, const QHostAddress &from = QHostAddress(QHostAddress::LocalHost))
    {
        QObject::connect(&m_socket, &QTcpSocket::readyRead, [this] { m_got += m_socket.readAll(); });
        QObject::connect(&m_socket, &QTcpSocket::connected, [this] { m_connected = true; });
        if (from != QHostAddress(QHostAddress::LocalHost) && !m_socket.bind(from, 0))
            return false;
        m_socket.connectToHost(QHostAddress::LocalHost, port);
        return waitUntil([&] { return m_connected; });
    }
    QByteArray line()
    {
        waitUntil([&] { return m_got.contains("\r\n") || m_socket.state() == QAbstractSocket::UnconnectedState; });
        const qsizetype end = m_got.indexOf("\r\n");
        if (end < 0)
            return {};
        const QByteArray l = m_got.left(end);
        m_got.remove(0, end + 2);
        return l;
    }
    QByteArray command(const QByteArray &c)
    {
        m_socket.write(c + "\r\n");
        return line();
    }
    bool logIn(const QByteArray &user = "zvk", const QByteArray &password = "pmx1984")
    {
        return line().startsWith("220") && command("USER " + user).startsWith("331")
            && command("PASS " + password).startsWith("230");
    }
    // Whether a reply line comes within `ms` (for replies that must not come yet).
    bool replyWithin(int ms)
    {
        return waitUntil([&] { return m_got.contains("\r\n"); }, ms);
    }
    bool closedByServer()
    {
        return waitUntil([&] { return m_socket.state() == QAbstractSocket::UnconnectedState; });
    }
    QTcpSocket &socket() { return m_socket; }

private:
    QTcpSocket m_socket;
    QByteArray m_got;
    bool m_connected = false;
};

// A peer that never logs in: one byte of "USER zvk\r\n" a second; when the server drops
// it, it connects again at once (a moment later when it was turned away at once).
class SlowClient
{
public:
    SlowClient(quint16 port, const QHostAddress &from) : m_port(port), m_from(from)
    {
        QObject::connect(&m_tick, &QTimer::timeout, [this] { drip(); });
        m_tick.start(1000);
        reconnect();
    }
    ~SlowClient()
    {
        m_stopping = true;
        m_tick.stop();
        if (m_socket) {
            m_socket->disconnect();
            m_socket->abort();
            delete m_socket;
        }
    }
    bool holdsAPlace() const { return m_greeted && m_socket && m_socket->state() == QAbstractSocket::ConnectedState; }
    int droppedForNoLogIn() const { return m_droppedForNoLogIn; }

private:
    void reconnect()
    {
        if (m_stopping)
            return;
        if (m_socket)
            m_socket->deleteLater();
        m_socket = new QTcpSocket;
        m_greeted = false;
        QTcpSocket *s = m_socket;
        QObject::connect(s, &QTcpSocket::readyRead, [this, s] {
            const QByteArray got = s->readAll();
            m_greeted = m_greeted || got.startsWith("220");
            if (got.contains("421 No log-in in time"))
                ++m_droppedForNoLogIn;
        });
        auto again = [this, s] {
            if (m_stopping || s != m_socket)
                return;
            s->disconnect();
            QTimer::singleShot(m_greeted ? 0 : 100, &m_tick, [this] { reconnect(); });
        };
        QObject::connect(s, &QTcpSocket::disconnected, again);
        QObject::connect(s, &QTcpSocket::errorOccurred, again);
        if (!s->bind(m_from, 0))
            return;
        s->connectToHost(QHostAddress::LocalHost, m_port);
    }
    void drip()
    {
        static const QByteArray text("USER zvk\r\n");
        if (holdsAPlace())
            m_socket->write(text.mid(m_sent++ % text.size(), 1));
    }

    quint16 m_port;
    QHostAddress m_from;
    QTimer m_tick;
    QTcpSocket *m_socket = nullptr;
    bool m_greeted = false;
    bool m_stopping = false;
    int m_sent = 0;
    int m_droppedForNoLogIn = 0;
};

QHostAddress loopback(int n)
{
    return QHostAddress((127u << 24) + quint32(n));
}

QByteArray gridBytes()
{
    // Larger than one transfer chunk, with line ends and every byte value.
    QByteArray b;
    for (int i = 0; b.size() < 300 * 1024; ++i) {
        b += QByteArray::number(i).rightJustified(5, '0') + "|EA4ZZ|10:05|2025/08/19|40M|FT8\r\n";
        b += char(i % 256);
    }
    return b;
}

class FtpServerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QDir(t.path()).mkpath(QStringLiteral("logs"));
        t.write(QStringLiteral("config.ini"), "[section 1]\nCallbookClave=580926\n");
        t.write(QStringLiteral("logs/EA4ZZ.zvd"), grid);
        t.write(QStringLiteral("logs/EA4ZZ.zde"), "[expedicion]\r\nEA4ZZ\r\n");
        t.write(QStringLiteral("logs/notes.txt"), "not a log book");
        t.write(QStringLiteral("logs/.hidden.zvd"), "hidden");
        t.write(QStringLiteral("upload.zvd"), "uploaded");
        QFile::link(t.file(QStringLiteral("config.ini")), t.file(QStringLiteral("logs/cfg.zvd")));
        QFile::link(t.path(), t.file(QStringLiteral("logs/up")));
        server.setDataPort(0);
        server.setTimeouts(quickFailures());
        ASSERT_TRUE(server.open(logs(), QHostAddress(QHostAddress::LocalHost), 0)) << server.error().toStdString();
    }

    // Wrong passwords answered after a short wait (not the default's half second and up).
    static FtpServer::Timeouts quickFailures()
    {
        FtpServer::Timeouts q;
        q.failDelayMs = 20;
        q.maxFailDelayMs = 100;
        return q;
    }
    QString logs() const { return t.file(QStringLiteral("logs")); }
    QString url(const QString &path = {}) const
    {
        return QStringLiteral("ftp://127.0.0.1:%1/%2").arg(server.port()).arg(path);
    }

    TempFolder t;
    const QByteArray grid = gridBytes();
    FtpServer server;
};

} // namespace

TEST_F(FtpServerTest, LogInNeedsTheAccountsPassword)
{
    struct Case
    {
        const char *account;
        int exitCode;
    } cases[] = {
        {"zvk:wrong", 67}, {"other:pmx1984", 67}, {"zvk:", 67}, {"ZVK:pmx1984", 67}, {"", 67}, {"zvk:pmx1984", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.account);
        const CurlRun r = curl({url(QStringLiteral("EA4ZZ.zde"))}, QString::fromLatin1(c.account));
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err.toStdString();
        EXPECT_EQ(r.out.isEmpty(), c.exitCode != 0);
    }
    // The account is a setting: a changed one replaces the built-in default.
    server.setAccount(QStringLiteral("ea4zz"), QStringLiteral("s3cret"));
    EXPECT_EQ(curl({url(QStringLiteral("EA4ZZ.zde"))}).exitCode, 67);
    EXPECT_EQ(curl({url(QStringLiteral("EA4ZZ.zde"))}, QStringLiteral("ea4zz:s3cret")).exitCode, 0);
}

TEST_F(FtpServerTest, ThreeWrongPasswordsCloseTheConnection)
{
    RawFtp c;
    ASSERT_TRUE(c.connect(server.port()));
    EXPECT_TRUE(c.line().startsWith("220"));
    EXPECT_TRUE(c.command("RETR EA4ZZ.zvd").startsWith("530"));
    EXPECT_TRUE(c.command("PASS pmx1984").startsWith("503"));
    for (int i = 0; i < FtpServer::MaxPasswordTries; ++i) {
        EXPECT_TRUE(c.command("USER zvk").startsWith("331"));
        EXPECT_TRUE(c.command("PASS guess" + QByteArray::number(i)).startsWith("530"));
    }
    EXPECT_TRUE(c.closedByServer());
}

TEST_F(FtpServerTest, ListsAndFetchesTheLogBooksOnly)
{
    const CurlRun list = curl({url()});
    ASSERT_EQ(list.exitCode, 0) << list.err.toStdString();
    const QList<QByteArray> lines = list.out.trimmed().split('\n');
    ASSERT_EQ(lines.size(), 2) << list.out.toStdString();
    EXPECT_TRUE(lines[0].trimmed().endsWith(" EA4ZZ.zde")) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].trimmed().endsWith(" EA4ZZ.zvd")) << lines[1].toStdString();
    EXPECT_TRUE(lines[1].contains(" " + QByteArray::number(grid.size()) + " "));

    const CurlRun names = curl({QStringLiteral("--list-only"), url()});
    ASSERT_EQ(names.exitCode, 0) << names.err.toStdString();
    EXPECT_EQ(QByteArray(names.out).replace("\r", ""), QByteArray("EA4ZZ.zde\nEA4ZZ.zvd\n"));

    // By the name in the starting folder, and by the jail's absolute path.
    const QStringList singleCwd{QStringLiteral("--ftp-method"), QStringLiteral("singlecwd")};
    for (const QString &path : {QStringLiteral("EA4ZZ.zvd"), QStringLiteral("%2Flogs/EA4ZZ.zvd")}) {
        SCOPED_TRACE(path.toStdString());
        const CurlRun r = curl(singleCwd + QStringList{url(path)});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_TRUE(r.out == grid) << r.out.size() << " bytes of " << grid.size();
    }
    const CurlRun zde = curl({QStringLiteral("--ftp-method"), QStringLiteral("nocwd"), url(QStringLiteral("/logs/EA4ZZ.zde"))});
    EXPECT_EQ(zde.exitCode, 0) << zde.err.toStdString();
    EXPECT_EQ(zde.out, QByteArray("[expedicion]\r\nEA4ZZ\r\n"));

    // Both at once over the one shared data port.
    QProcess a, b;
    const QStringList common{QStringLiteral("--silent"), QStringLiteral("--user"), QStringLiteral("zvk:pmx1984"),
                             QStringLiteral("--max-time"), QStringLiteral("60")};
    a.start(QStringLiteral("curl"), common + QStringList{url(QStringLiteral("EA4ZZ.zvd"))});
    b.start(QStringLiteral("curl"), common + QStringList{url(QStringLiteral("EA4ZZ.zde"))});
    waitUntil([&] { return a.state() == QProcess::NotRunning && b.state() == QProcess::NotRunning; }, 90000);
    EXPECT_TRUE(a.readAllStandardOutput() == grid);
    EXPECT_EQ(b.readAllStandardOutput(), QByteArray("[expedicion]\r\nEA4ZZ\r\n"));
}

// A name with control characters would break a listing's lines (CR LF ends a line, and the
// rest reads as a reply or another entry): such files and folders are left out of every
// listing and never served, nor named in a reply through a link to them.
TEST_F(FtpServerTest, NamesWithControlCharactersAreNeverListedNorServed)
{
    const QString names[] = {QStringLiteral("bad\r\n226 x.zvd"), QStringLiteral("tab\tname.zde"),
                             QStringLiteral("bell\x07.zvd"), QStringLiteral("del\x7f.zde"),
                             QString::fromUtf16(u"next\u0085line.zvd")};
    for (const QString &name : names)
        t.write(QStringLiteral("logs/") + name, "[expedicion]\r\nX\r\n");
    ASSERT_TRUE(QDir(logs()).mkdir(QStringLiteral("folder\r\n226 y")));
    t.write(QStringLiteral("logs/folder\r\n226 y/IN.zvd"), "x");
    ASSERT_TRUE(QFile::link(t.file(QStringLiteral("logs/bad\r\n226 x.zvd")), t.file(QStringLiteral("logs/link.zvd"))));

    const CurlRun list = curl({url()});
    ASSERT_EQ(list.exitCode, 0) << list.err.toStdString();
    const QList<QByteArray> lines = list.out.trimmed().split('\n');
    ASSERT_EQ(lines.size(), 2) << list.out.toStdString();
    EXPECT_TRUE(lines[0].trimmed().endsWith(" EA4ZZ.zde")) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].trimmed().endsWith(" EA4ZZ.zvd")) << lines[1].toStdString();
    const CurlRun names2 = curl({QStringLiteral("--list-only"), url()});
    ASSERT_EQ(names2.exitCode, 0) << names2.err.toStdString();
    EXPECT_EQ(QByteArray(names2.out).replace("\r", ""), QByteArray("EA4ZZ.zde\nEA4ZZ.zvd\n"));

    // Asked for by name (what a control line can carry), or through the link.
    RawFtp c;
    ASSERT_TRUE(c.connect(server.port()));
    ASSERT_TRUE(c.logIn());
    for (const QByteArray &name : {QByteArray("tab\tname.zde"), QByteArray("bell\x07.zvd"), QByteArray("del\x7f.zde"),
                                   QString::fromUtf16(u"next\u0085line.zvd").toUtf8(), QByteArray("link.zvd")}) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_TRUE(c.command("SIZE " + name).startsWith("550"));
        EXPECT_TRUE(c.command("MDTM " + name).startsWith("550"));
    }
    EXPECT_EQ(c.command("SIZE EA4ZZ.zvd"), "213 " + QByteArray::number(grid.size()));
    const CurlRun viaLink = curl({url(QStringLiteral("link.zvd"))});
    EXPECT_NE(viaLink.exitCode, 0);
    EXPECT_TRUE(viaLink.err.contains(QLatin1String("< 550"))) << viaLink.err.toStdString();
    EXPECT_FALSE(viaLink.err.contains(QLatin1String("226 x"))) << viaLink.err.toStdString();
    const CurlRun tab = curl({url(QStringLiteral("tab%09name.zde"))});
    EXPECT_NE(tab.exitCode, 0);
    EXPECT_TRUE(tab.out.isEmpty());
}

TEST_F(FtpServerTest, RefusesEveryChangeAndEveryPathOutside)
{
    const QString upload = t.file(QStringLiteral("upload.zvd"));
    const QStringList nocwd{QStringLiteral("--path-as-is"), QStringLiteral("--ftp-method"), QStringLiteral("nocwd")};
    struct Case
    {
        const char *what;
        QStringList args;
        const char *reply;
    } cases[] = {
        {"STOR a new file", {QStringLiteral("-T"), upload, url(QStringLiteral("new.zvd"))}, "< 550"},
        {"STOR over a log", {QStringLiteral("-T"), upload, url(QStringLiteral("EA4ZZ.zvd"))}, "< 550"},
        {"APPE", {QStringLiteral("--append"), QStringLiteral("-T"), upload, url(QStringLiteral("EA4ZZ.zvd"))}, "< 550"},
        {"DELE", {QStringLiteral("-Q"), QStringLiteral("DELE EA4ZZ.zvd"), url()}, "< 550"},
        {"RNFR", {QStringLiteral("-Q"), QStringLiteral("RNFR EA4ZZ.zvd"), QStringLiteral("-Q"), QStringLiteral("RNTO x.zvd"), url()}, "< 550"},
        {"MKD", {QStringLiteral("-Q"), QStringLiteral("MKD new"), url()}, "< 550"},
        {"RMD", {QStringLiteral("-Q"), QStringLiteral("RMD up"), url()}, "< 550"},
        {"SITE", {QStringLiteral("-Q"), QStringLiteral("SITE CHMOD 777 EA4ZZ.zvd"), url()}, "< 502"},
        {"active transfer", {QStringLiteral("--ftp-port"), QStringLiteral("127.0.0.1"), url(QStringLiteral("EA4ZZ.zvd"))}, "< 502"},
        {"RETR ../config.ini", nocwd + QStringList{url(QStringLiteral("../config.ini"))}, "< 550"},
        {"RETR ..\\config.ini", nocwd + QStringList{url(QStringLiteral("..%5Cconfig.ini"))}, "< 550"},
        {"RETR /etc/passwd", nocwd + QStringList{url(QStringLiteral("/etc/passwd"))}, "< 550"},
        {"RETR /config.ini", nocwd + QStringList{url(QStringLiteral("/config.ini"))}, "< 550"},
        {"CWD /", {QStringLiteral("-Q"), QStringLiteral("CWD /"), url()}, "< 550"},
        {"CWD ..", {QStringLiteral("--path-as-is"), url(QStringLiteral("../"))}, "< 550"},
        {"symbolic link to a file outside", {url(QStringLiteral("cfg.zvd"))}, "< 550"},
        {"symbolic link to a folder outside", {url(QStringLiteral("up/config.ini"))}, "< 550"},
        {"a file that is no log book", {url(QStringLiteral("notes.txt"))}, "< 550"},
        {"a hidden log book", {url(QStringLiteral(".hidden.zvd"))}, "< 550"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const CurlRun r = curl(c.args);
        EXPECT_NE(r.exitCode, 0);
        EXPECT_TRUE(r.err.contains(QLatin1String(c.reply))) << r.err.toStdString();
        EXPECT_FALSE(r.out.contains("section 1") || r.out.contains("root:")) << r.out.toStdString();
    }
    // Nothing changed on disk.
    EXPECT_EQ(t.read(QStringLiteral("logs/EA4ZZ.zvd")), grid);
    EXPECT_FALSE(QFile::exists(t.file(QStringLiteral("logs/new.zvd"))));
    EXPECT_FALSE(QFile::exists(t.file(QStringLiteral("logs/x.zvd"))));
    EXPECT_FALSE(QFile::exists(t.file(QStringLiteral("logs/new"))));
    EXPECT_TRUE(QFileInfo(t.file(QStringLiteral("logs/up"))).isSymLink());
    // The session stays usable after a refusal.
    RawFtp c;
    ASSERT_TRUE(c.connect(server.port()));
    ASSERT_TRUE(c.logIn());
    EXPECT_TRUE(c.command("CWD /").startsWith("550"));
    EXPECT_TRUE(c.command("CDUP").startsWith("550"));
    EXPECT_EQ(c.command("PWD"), QByteArray("257 \"/logs\" is the current directory."));
    EXPECT_TRUE(c.command("SIZE ../config.ini").startsWith("550"));
    EXPECT_EQ(c.command("SIZE EA4ZZ.zvd"), "213 " + QByteArray::number(grid.size()));
}

TEST_F(FtpServerTest, LogInPlacesAreKeptForClientsThatLogIn)
{
    FtpServer::Timeouts quick = quickFailures();
    quick.graceMs = 200;
    server.setTimeouts(quick);
    // A few connections logging in from one address; a further one is turned away.
    std::vector<std::unique_ptr<RawFtp>> waiting;
    for (int i = 0; i < FtpServer::MaxPendingPerAddress; ++i) {
        waiting.push_back(std::make_unique<RawFtp>());
        ASSERT_TRUE(waiting.back()->connect(server.port(), loopback(2)));
        ASSERT_TRUE(waiting.back()->line().startsWith("220"));
    }
    {
        RawFtp more;
        ASSERT_TRUE(more.connect(server.port(), loopback(2)));
        EXPECT_TRUE(more.line().startsWith("421 Too many connections from your address"));
        EXPECT_TRUE(more.closedByServer());
    }
    // The pool of connections logging in is full: an honest client still logs in, in the
    // place of the oldest one from the address that holds the most.
    for (int i = 0; server.pendingCount() < FtpServer::MaxPendingLogins; ++i) {
        waiting.push_back(std::make_unique<RawFtp>());
        ASSERT_TRUE(waiting.back()->connect(server.port(), loopback(3 + i)));
        ASSERT_TRUE(waiting.back()->line().startsWith("220"));
    }
    QElapsedTimer sinceLast;
    sinceLast.start();
    waitUntil([&] { return sinceLast.elapsed() > quick.graceMs; }); // all have had their grace time
    const CurlRun honest = curl({url(QStringLiteral("EA4ZZ.zde"))});
    EXPECT_EQ(honest.exitCode, 0) << honest.err.toStdString();
    EXPECT_EQ(waiting.front()->line(), QByteArray("421 No log-in in time; closing the connection."));
    EXPECT_TRUE(waiting.front()->closedByServer());
    waiting.clear();
    ASSERT_TRUE(waitUntil([&] { return server.connectionCount() == 0; }));

    // Every log-in place taken: a further connection is turned away.
    std::vector<std::unique_ptr<RawFtp>> held;
    for (int i = 0; i < FtpServer::MaxConnections; ++i) {
        held.push_back(std::make_unique<RawFtp>());
        ASSERT_TRUE(held.back()->connect(server.port()));
        ASSERT_TRUE(held.back()->logIn());
    }
    EXPECT_EQ(server.loggedInCount(), FtpServer::MaxConnections);
    const CurlRun r = curl({url(QStringLiteral("EA4ZZ.zde"))});
    EXPECT_NE(r.exitCode, 0);
    EXPECT_TRUE(r.err.contains(QLatin1String("421"))) << r.err.toStdString();
    RawFtp eleventh;
    ASSERT_TRUE(eleventh.connect(server.port()));
    EXPECT_EQ(eleventh.line(), QByteArray("421 Too many connections. Try again later."));
    EXPECT_TRUE(eleventh.closedByServer());

    // One leaves: a place is free again.
    EXPECT_TRUE(held.front()->command("QUIT").startsWith("221"));
    EXPECT_TRUE(held.front()->closedByServer());
    ASSERT_TRUE(waitUntil([&] { return server.loggedInCount() < FtpServer::MaxConnections; }));
    const CurlRun again = curl({url(QStringLiteral("EA4ZZ.zde"))});
    EXPECT_EQ(again.exitCode, 0) << again.err.toStdString();
}

// Slow peers that never log in and come back whenever they are dropped: an honest client
// (curl, and the slave's own fetch) gets its listing and its files all the same.
TEST_F(FtpServerTest, SlowClientsDoNotKeepAnHonestClientOut)
{
    FtpServer::Timeouts quick = quickFailures();
    quick.loginMs = 2000;
    server.setTimeouts(quick);
    ASSERT_TRUE(zvktest::writeLogBook(t.file(QStringLiteral("logs/DIA.zde")), {QStringLiteral("EA1AAA"), QStringLiteral("DL1ABC")}));
    struct Case
    {
        const char *what;
        int addresses;
        int places; // what the slow clients can hold at once
    } cases[] = {
        {"12 slow clients from one other address", 1, FtpServer::MaxPendingPerAddress},
        {"12 slow clients from 12 addresses", 12, 12},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::unique_ptr<SlowClient>> slow;
        for (int i = 0; i < 12; ++i)
            slow.push_back(std::make_unique<SlowClient>(server.port(), loopback(2 + i % c.addresses)));
        auto holding = [&] {
            int n = 0;
            for (const auto &s : slow)
                n += s->holdsAPlace() ? 1 : 0;
            return n;
        };
        ASSERT_TRUE(waitUntil([&] { return holding() == c.places && server.pendingCount() == c.places; }));

        const CurlRun list = curl({url()});
        EXPECT_EQ(list.exitCode, 0) << list.err.toStdString();
        EXPECT_TRUE(list.out.contains(" EA4ZZ.zvd")) << list.out.toStdString();
        zvktest::TempFolder slave;
        MasterFtpAccount account;
        account.host = QStringLiteral("127.0.0.1");
        account.port = server.port();
        auto fetch = std::async(std::launch::async, [&] { return fetchLogBook(account, QStringLiteral("DIA"), slave.path()); });
        ASSERT_TRUE(waitUntil([&] { return fetch.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 90000));
        const zvk::ftpstore::Result fetched = fetch.get();
        EXPECT_TRUE(fetched.ok) << fetched.error.toStdString();
        EXPECT_EQ(slave.read(QStringLiteral("DIA.zvd")), t.read(QStringLiteral("logs/DIA.zvd")));

        // They are dropped for not logging in, come back, and still keep nobody out.
        EXPECT_TRUE(waitUntil([&] {
            int dropped = 0;
            for (const auto &s : slow)
                dropped += s->droppedForNoLogIn() > 0 ? 1 : 0;
            return dropped >= c.places && holding() == c.places;
        }));
        EXPECT_LE(server.pendingCount(), c.places);
        const CurlRun again = curl({url(QStringLiteral("EA4ZZ.zde"))});
        EXPECT_EQ(again.exitCode, 0) << again.err.toStdString();
        slow.clear();
        ASSERT_TRUE(waitUntil([&] { return server.connectionCount() == 0; }));
    }
}

// A guessing client gets a slower answer with each wrong password and then no log-in at
// all from its address for a while; an honest client elsewhere is not held up.
TEST_F(FtpServerTest, PasswordGuessingIsSlowedAndThenPaused)
{
    FtpServer::Timeouts quick;
    quick.failDelayMs = 100;
    quick.maxFailDelayMs = 400;
    quick.pauseMs = 4000;
    server.setTimeouts(quick);
    const QHostAddress guesser = loopback(2);
    std::vector<qint64> waited;
    bool paused = false;
    for (int connection = 0; connection < 2 * FtpServer::MaxFailuresBeforePause && !paused; ++connection) {
        RawFtp c;
        ASSERT_TRUE(c.connect(server.port(), guesser));
        ASSERT_TRUE(c.line().startsWith("220"));
        for (int i = 0; i < FtpServer::MaxPasswordTries && !paused; ++i) {
            ASSERT_TRUE(c.command("USER zvk").startsWith("331"));
            QElapsedTimer clock;
            clock.start();
            const QByteArray r = c.command("PASS guess" + QByteArray::number(waited.size()));
            ASSERT_TRUE(r.startsWith("530")) << r.toStdString();
            waited.push_back(clock.elapsed());
            paused = r.contains("try again later");
        }
        EXPECT_TRUE(c.closedByServer());
    }
    EXPECT_TRUE(paused);
    EXPECT_EQ(waited.size(), size_t(FtpServer::MaxFailuresBeforePause));
    EXPECT_TRUE(server.isPaused(guesser));
    // Each answer waited at least its share: 100 ms doubled per failure, up to 400 ms.
    for (size_t i = 0; i + 1 < waited.size(); ++i)
        EXPECT_GE(waited[i] * 10, 9 * qMin<qint64>(100LL << i, 400)) << "failure " << i + 1;

    // The address is refused even with the right password; others log in as ever.
    RawFtp refused;
    ASSERT_TRUE(refused.connect(server.port(), guesser));
    EXPECT_EQ(refused.line(), QByteArray("421 Too many failed log-ins from your address; try again later."));
    EXPECT_TRUE(refused.closedByServer());
    const CurlRun honest = curl({url()});
    EXPECT_EQ(honest.exitCode, 0) << honest.err.toStdString();

    // After the pause the address logs in again.
    ASSERT_TRUE(waitUntil([&] { return !server.isPaused(guesser); }, 60000));
    RawFtp back;
    ASSERT_TRUE(back.connect(server.port(), guesser));
    EXPECT_TRUE(back.logIn());
}

TEST_F(FtpServerTest, DataConnectionsOnlyFromTheControlPeer)
{
    RawFtp c;
    ASSERT_TRUE(c.connect(server.port()));
    ASSERT_TRUE(c.logIn());
    EXPECT_TRUE(c.command("RETR EA4ZZ.zvd").startsWith("425")); // no passive port asked
    const QByteArray pasv = c.command("PASV");
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("^227 .*\\(127,0,0,1,(\\d+),(\\d+)\\)")).match(QString::fromLatin1(pasv));
    ASSERT_TRUE(m.hasMatch()) << pasv.toStdString();
    const quint16 dataPort = quint16(m.captured(1).toInt() * 256 + m.captured(2).toInt());
    EXPECT_EQ(dataPort, server.dataPort());

    // Another address of this machine comes first: it is cut off and gets nothing.
    QTcpSocket stranger;
    QByteArray strangerGot;
    QObject::connect(&stranger, &QTcpSocket::readyRead, [&] { strangerGot += stranger.readAll(); });
    ASSERT_TRUE(stranger.bind(QHostAddress(QStringLiteral("127.0.0.2")), 0));
    stranger.connectToHost(QHostAddress::LocalHost, dataPort);
    EXPECT_TRUE(waitUntil([&] { return stranger.state() == QAbstractSocket::UnconnectedState; }));

    // The control connection's own address gets the file.
    QTcpSocket data;
    QByteArray got;
    QObject::connect(&data, &QTcpSocket::readyRead, [&] { got += data.readAll(); });
    data.connectToHost(QHostAddress::LocalHost, dataPort);
    ASSERT_TRUE(waitUntil([&] { return data.state() == QAbstractSocket::ConnectedState; }));
    EXPECT_TRUE(c.command("RETR EA4ZZ.zvd").startsWith("150"));
    EXPECT_TRUE(c.line().startsWith("226"));
    EXPECT_TRUE(waitUntil([&] { return data.state() == QAbstractSocket::UnconnectedState; }));
    got += data.readAll();
    EXPECT_TRUE(got == grid) << got.size() << " bytes of " << grid.size();
    EXPECT_TRUE(strangerGot.isEmpty());
}

// Both connections come from one address to the one data port: the second one's passive
// reply waits until the first one's transfer has started, so none is taken for the
// other's transfer.
TEST_F(FtpServerTest, OneAddressWaitsForTheSharedDataPortInTurn)
{
    RawFtp a, b;
    ASSERT_TRUE(a.connect(server.port()));
    ASSERT_TRUE(a.logIn());
    ASSERT_TRUE(b.connect(server.port()));
    ASSERT_TRUE(b.logIn());
    ASSERT_TRUE(a.command("EPSV").startsWith("229"));
    b.socket().write("EPSV\r\nRETR EA4ZZ.zde\r\n");
    EXPECT_FALSE(b.replyWithin(300));

    auto dataSocket = [&](QTcpSocket &d, QByteArray &got) {
        bool connected = false;
        QObject::connect(&d, &QTcpSocket::readyRead, [&] { got += d.readAll(); });
        QObject::connect(&d, &QTcpSocket::connected, [&] { connected = true; });
        d.connectToHost(QHostAddress::LocalHost, server.dataPort());
        return waitUntil([&] { return connected; });
    };
    QTcpSocket da, db;
    QByteArray gotA, gotB;
    ASSERT_TRUE(dataSocket(da, gotA));
    EXPECT_FALSE(b.replyWithin(300)); // a's data connection came, but a has not used it yet
    EXPECT_TRUE(a.command("RETR EA4ZZ.zvd").startsWith("150"));
    EXPECT_TRUE(b.line().startsWith("229")); // a's transfer started: b's turn
    ASSERT_TRUE(dataSocket(db, gotB));
    EXPECT_TRUE(b.line().startsWith("150"));
    EXPECT_TRUE(b.line().startsWith("226"));
    EXPECT_TRUE(a.line().startsWith("226"));
    EXPECT_TRUE(waitUntil([&] {
        return da.state() == QAbstractSocket::UnconnectedState && db.state() == QAbstractSocket::UnconnectedState;
    }));
    gotA += da.readAll();
    gotB += db.readAll();
    EXPECT_TRUE(gotA == grid) << gotA.size();
    EXPECT_EQ(gotB, QByteArray("[expedicion]\r\nEA4ZZ\r\n"));
}

// Another program on the client's own machine connects to the data port too, before or
// after the client's data connection: which one is the client's cannot be told, so neither
// gets the file; asked again without a race, the transfer goes through.
TEST_F(FtpServerTest, ARacingDataConnectionGetsNothing)
{
    RawFtp c;
    ASSERT_TRUE(c.connect(server.port()));
    ASSERT_TRUE(c.logIn());
    struct Data
    {
        QTcpSocket socket;
        QByteArray got;
        bool connected = false;
        bool open(quint16 port)
        {
            QObject::connect(&socket, &QTcpSocket::readyRead, [this] { got += socket.readAll(); });
            QObject::connect(&socket, &QTcpSocket::connected, [this] { connected = true; });
            socket.connectToHost(QHostAddress::LocalHost, port);
            return waitUntil([&] { return connected; });
        }
        bool closed()
        {
            const bool ok = waitUntil([&] { return socket.state() == QAbstractSocket::UnconnectedState; });
            got += socket.readAll();
            return ok;
        }
    };
    for (const bool otherFirst : {true, false}) {
        SCOPED_TRACE(otherFirst ? "the other program first" : "the client first");
        ASSERT_TRUE(c.command("EPSV").startsWith("229"));
        Data other, mine;
        ASSERT_TRUE((otherFirst ? other : mine).open(server.dataPort()));
        ASSERT_TRUE((otherFirst ? mine : other).open(server.dataPort()));
        const QByteArray retr = c.command("RETR EA4ZZ.zvd");
        EXPECT_TRUE(retr.startsWith("425")) << retr.toStdString();
        EXPECT_TRUE(other.closed());
        EXPECT_TRUE(mine.closed());
        EXPECT_TRUE(other.got.isEmpty());
        EXPECT_TRUE(mine.got.isEmpty());
    }
    // No race: the file; a latecomer once the transfer runs is refused.
    ASSERT_TRUE(c.command("EPSV").startsWith("229"));
    Data mine, late;
    ASSERT_TRUE(mine.open(server.dataPort()));
    EXPECT_TRUE(c.command("RETR EA4ZZ.zvd").startsWith("150"));
    late.socket.connectToHost(QHostAddress::LocalHost, server.dataPort());
    EXPECT_TRUE(late.closed());
    EXPECT_TRUE(c.line().startsWith("226"));
    EXPECT_TRUE(mine.closed());
    EXPECT_TRUE(mine.got == grid) << mine.got.size();
    EXPECT_TRUE(late.got.isEmpty());
}

// A program on the client's machine connects to the data port over and over while curl
// fetches: it never receives a byte, and curl gets either the whole file or an error.
TEST_F(FtpServerTest, AProgramHammeringTheDataPortNeverGetsAFile)
{
    std::vector<std::unique_ptr<QTcpSocket>> tries;
    qint64 stolen = 0;
    QTimer hammer;
    QObject::connect(&hammer, &QTimer::timeout, [&] {
        if (tries.size() >= 20000)
            return;
        tries.push_back(std::make_unique<QTcpSocket>());
        QTcpSocket *s = tries.back().get();
        QObject::connect(s, &QTcpSocket::readyRead, [s, &stolen] { stolen += s->readAll().size(); });
        s->connectToHost(QHostAddress::LocalHost, server.dataPort());
    });
    hammer.start(1);
    int whole = 0;
    for (int i = 0; i < 5; ++i) {
        const CurlRun r = curl({url(QStringLiteral("EA4ZZ.zvd"))});
        if (r.exitCode == 0) {
            EXPECT_TRUE(r.out == grid) << r.out.size();
            ++whole;
        } else {
            EXPECT_TRUE(grid.startsWith(r.out)) << r.err.toStdString(); // nothing but the file
        }
    }
    hammer.stop();
    waitUntil([&] {
        for (const auto &s : tries)
            if (s->state() != QAbstractSocket::UnconnectedState)
                return false;
        return true;
    });
    EXPECT_EQ(stolen, 0);
    EXPECT_GT(tries.size(), 5u);
    RecordProperty("whole_fetches", whole);
}

TEST_F(FtpServerTest, OverlongLinesAndSilentPeersHoldNothing)
{
    {
        RawFtp c;
        ASSERT_TRUE(c.connect(server.port()));
        ASSERT_TRUE(c.line().startsWith("220"));
        c.socket().write(QByteArray(FtpServer::MaxLineBytes + 100, 'A')); // no line end ever
        EXPECT_TRUE(c.line().startsWith("500"));
        EXPECT_TRUE(c.closedByServer());
    }
    {
        RawFtp c;
        ASSERT_TRUE(c.connect(server.port()));
        ASSERT_TRUE(c.logIn());
        EXPECT_TRUE(c.command("RETR " + QByteArray(FtpServer::MaxLineBytes, 'a') + ".zvd").startsWith("500"));
        EXPECT_TRUE(c.closedByServer());
    }
    // Silence before a command, and a passive port nobody comes to.
    FtpServer::Timeouts quick;
    quick.idleMs = 200;
    server.setTimeouts(quick);
    {
        RawFtp c;
        ASSERT_TRUE(c.connect(server.port()));
        ASSERT_TRUE(c.line().startsWith("220"));
        EXPECT_TRUE(c.line().startsWith("421"));
        EXPECT_TRUE(c.closedByServer());
    }
    quick = FtpServer::Timeouts{};
    quick.loginMs = 200;
    server.setTimeouts(quick);
    {
        RawFtp c;
        ASSERT_TRUE(c.connect(server.port()));
        ASSERT_TRUE(c.line().startsWith("220"));
        // Giving a name is not logging in.
        c.socket().write("USER zvk\r\n");
        bool turnedAway = false;
        for (QByteArray l = c.line(); !l.isEmpty(); l = c.line())
            turnedAway = turnedAway || l.startsWith("421");
        EXPECT_TRUE(turnedAway);
        EXPECT_TRUE(c.closedByServer());
    }
    quick = FtpServer::Timeouts{};
    quick.dataMs = 200;
    server.setTimeouts(quick);
    {
        RawFtp c;
        ASSERT_TRUE(c.connect(server.port()));
        ASSERT_TRUE(c.logIn());
        EXPECT_TRUE(c.command("EPSV").startsWith("229"));
        // Given up either while waiting for the transfer or before it was asked for.
        const QByteArray retr = c.command("RETR EA4ZZ.zvd");
        EXPECT_TRUE(retr.startsWith("425") || (retr.startsWith("150") && c.line().startsWith("425"))) << retr.toStdString();
        EXPECT_TRUE(c.command("NOOP").startsWith("200"));
    }
    // A client that stops reading a transfer: the transfer is given up, the session stays.
    {
        QFile big(t.file(QStringLiteral("logs/BIG.zvd")));
        ASSERT_TRUE(big.open(QIODevice::WriteOnly));
        const QByteArray block(1024 * 1024, 'x');
        for (int i = 0; i < 32; ++i)
            big.write(block); // more than the system's socket buffers hold
        big.close();
        RawFtp c;
        ASSERT_TRUE(c.connect(server.port()));
        ASSERT_TRUE(c.logIn());
        EXPECT_TRUE(c.command("EPSV").startsWith("229"));
        QTcpSocket data;
        data.setReadBufferSize(1);
        bool connected = false;
        QObject::connect(&data, &QTcpSocket::connected, [&] { connected = true; });
        data.connectToHost(QHostAddress::LocalHost, server.dataPort());
        ASSERT_TRUE(waitUntil([&] { return connected; }));
        const QByteArray retr = c.command("RETR BIG.zvd");
        EXPECT_TRUE(retr.startsWith("150") || retr.startsWith("425")) << retr.toStdString();
        if (retr.startsWith("150")) {
            EXPECT_TRUE(c.line().startsWith("426"));
        }
        EXPECT_TRUE(c.command("NOOP").startsWith("200"));
    }
    EXPECT_TRUE(waitUntil([&] { return server.connectionCount() == 0; }));
}

TEST_F(FtpServerTest, StatusAndBinding)
{
    EXPECT_EQ(server.statusText(), QStringLiteral("FTP Escuchando solo en este equipo (puerto %1)").arg(server.port()));
    EXPECT_EQ(server.address(), QHostAddress(QHostAddress::LocalHost));
    // A port in use: nothing opens, and the reason is given.
    FtpServer second;
    second.setDataPort(0);
    EXPECT_FALSE(second.open(logs(), QHostAddress(QHostAddress::LocalHost), server.port()));
    EXPECT_FALSE(second.isOpen());
    EXPECT_EQ(second.error(), QStringLiteral("el puerto %1 ya está en uso").arg(server.port()));
    second.setDataPort(server.dataPort());
    EXPECT_FALSE(second.open(logs(), QHostAddress(QHostAddress::LocalHost), 0));
    EXPECT_FALSE(second.isOpen());
    EXPECT_EQ(second.error(), QStringLiteral("el puerto %1 ya está en uso").arg(server.dataPort()));
    EXPECT_EQ(second.statusText(), QStringLiteral("FTP Desactivado"));
    EXPECT_FALSE(second.open(t.file(QStringLiteral("missing")), QHostAddress(QHostAddress::LocalHost), 0));
    server.close();
    EXPECT_EQ(server.statusText(), QStringLiteral("FTP Desactivado"));
    EXPECT_NE(curl({url()}).exitCode, 0);
}

TEST_F(FtpServerTest, ToolServesADataFoldersLogs)
{
    QProcess tool;
    tool.start(qEnvironmentVariable("ZVK_TOOL"),
               {QStringLiteral("ftp-serve"), t.path(), QStringLiteral("--port"), QStringLiteral("0"),
                QStringLiteral("--data-port"), QStringLiteral("0"), QStringLiteral("--user"), QStringLiteral("ea4zz"),
                QStringLiteral("--password"), QStringLiteral("s3cret"), QStringLiteral("--seconds"), QStringLiteral("300")});
    QByteArray out;
    ASSERT_TRUE(waitUntil([&] {
        out += tool.readAllStandardOutput();
        return out.contains('\n') || tool.state() == QProcess::NotRunning;
    })) << tool.readAllStandardError().toStdString();
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("^ftp-serve port=(\\d+) data-port=(\\d+)\n$")).match(QString::fromLatin1(out));
    ASSERT_TRUE(m.hasMatch()) << out.toStdString();
    const QString base = QStringLiteral("ftp://127.0.0.1:%1/").arg(m.captured(1));
    const CurlRun r = curl({base + QStringLiteral("EA4ZZ.zvd")}, QStringLiteral("ea4zz:s3cret"));
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out == grid);
    EXPECT_EQ(curl({base + QStringLiteral("EA4ZZ.zvd")}).exitCode, 67);
    EXPECT_NE(curl({QStringLiteral("-T"), t.file(QStringLiteral("upload.zvd")), base + QStringLiteral("new.zvd")},
                   QStringLiteral("ea4zz:s3cret"))
                  .exitCode,
              0);
    EXPECT_FALSE(QFile::exists(t.file(QStringLiteral("logs/new.zvd"))));
    tool.kill();
    tool.waitForFinished();

    // A port in use is an error, not a silent wait.
    QProcess busy;
    busy.start(qEnvironmentVariable("ZVK_TOOL"), {QStringLiteral("ftp-serve"), t.path(), QStringLiteral("--port"),
                                                  QString::number(server.port()), QStringLiteral("--data-port"),
                                                  QStringLiteral("0"), QStringLiteral("--seconds"), QStringLiteral("300")});
    ASSERT_TRUE(waitUntil([&] { return busy.state() == QProcess::NotRunning; }, 60000));
    EXPECT_EQ(busy.exitCode(), 1);
}
