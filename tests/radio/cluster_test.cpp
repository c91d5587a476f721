// Cluster node text: cutting the stream into lines, reading spots by tokens, the band
// tables, and a whole session against a scripted node on 127.0.0.1.
#include "radio/cluster_lines.h"
#include "radio/cluster_session.h"
#include "radio/spot_parser.h"
#include "support/client_watch.h"
#include "support/qt_print.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <gtest/gtest.h>

using namespace zvk;

namespace {

constexpr int kWait = 10000;

TEST(ClusterLineSplitter, LineEndsAnywhereInTheStream)
{
    struct Case
    {
        std::vector<QByteArray> writes;
        QStringList lines;
    };
    const Case cases[] = {
        {{"one\r\ntwo\nthree\rfour\r\n"}, {"one", "two", "three", "four"}},
        {{"one\r", "\ntwo\r", "\n"}, {"one", "two"}},   // CR LF split over two receipts
        {{"on", "e\n", "tw", "o\r\n"}, {"one", "two"}},
        {{"a\n\nb\r\r\n"}, {"a", "", "b", ""}},         // empty lines stay lines
        {{"no end yet"}, {}},
        {{"Ma\xf1" "ana\n"}, {QString::fromUtf8("Mañana")}},  // the 8-bit code page
        // Telnet negotiation is no text, even cut between receipts; IAC IAC is 0xFF.
        {{"\xff\xfb\x01pass", "\xff", "\xfc", "\x01word\r\n"}, {"password"}},
        {{"a\xff\xfa\x18\x01\xff\xf0" "b\xff\xff\n"}, {QString::fromUtf8("abÿ")}},
    };
    for (const Case &k : cases) {
        ClusterLineSplitter s;
        QStringList got;
        for (const QByteArray &w : k.writes)
            got << s.feed(w);
        EXPECT_EQ(got, k.lines) << k.writes.front().constData();
    }
}

TEST(ClusterLineSplitter, PromptsWithoutLineEndAreLines)
{
    struct Case
    {
        std::vector<QByteArray> writes;
        QStringList lines;
        ClusterLineSplitter::Prompt prompt;
    };
    const Case cases[] = {
        {{"Hello\r\nlogin: "}, {"Hello", "login: "}, ClusterLineSplitter::Prompt::Call},
        {{"Please enter ", "your call: "}, {"Please enter your call: "},
         ClusterLineSplitter::Prompt::Call},
        {{"pass", "word:"}, {"password:"}, ClusterLineSplitter::Prompt::Password},
        {{"LOGIN:"}, {"LOGIN:"}, ClusterLineSplitter::Prompt::Call},
        {{"password: \xff\xfb\x01"}, {"password: "}, ClusterLineSplitter::Prompt::Password},
    };
    for (const Case &k : cases) {
        ClusterLineSplitter s;
        QStringList got;
        for (const QByteArray &w : k.writes)
            got << s.feed(w);
        EXPECT_EQ(got, k.lines);
        EXPECT_EQ(ClusterLineSplitter::promptOf(got.last()), k.prompt);
    }
    EXPECT_EQ(ClusterLineSplitter::promptOf(QStringLiteral("DX de EA1ABC: 14025.0 K1ABC login: 1200Z")),
              ClusterLineSplitter::Prompt::None);
}

TEST(ClusterLineSplitter, FlushGivesTheCutLineAndLongLinesAreBounded)
{
    ClusterLineSplitter s;
    EXPECT_TRUE(s.feed("DX de EA1ABC:  14025.0  K1A").isEmpty());
    EXPECT_EQ(s.flush(), QStringLiteral("DX de EA1ABC:  14025.0  K1A"));
    EXPECT_EQ(s.flush(), QString());
    // An overlong line is given out once, cut; the rest of it up to its end is dropped,
    // however many receipts it takes, and the next line is read whole.
    const QByteArray flood(ClusterLineSplitter::kMaxLine * 2 + 10, 'x');
    QStringList lines = s.feed(flood);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0], QString(ClusterLineSplitter::kMaxLine, u'x'));
    EXPECT_TRUE(s.feed(flood).isEmpty());
    lines = s.feed("yyy\r\nDX de EA1ABC:  14025.0  K1ABC\r\n");
    EXPECT_EQ(lines, QStringList{QStringLiteral("DX de EA1ABC:  14025.0  K1ABC")});
    // A line of exactly the limit ends as any line does.
    lines = s.feed(QByteArray(ClusterLineSplitter::kMaxLine, 'z') + "\nnext\n");
    EXPECT_EQ(lines, (QStringList{QString(ClusterLineSplitter::kMaxLine, u'z'), QStringLiteral("next")}));
}

TEST(SpotParser, SpotsOfEveryBandAndShape)
{
    struct Case
    {
        const char *line;
        const char *spotter, *freq, *call, *comment, *time, *locator, *band;
    };
    const Case cases[] = {
        {"DX de N0CALL:    14025.0  N0CALL       CW                             1830Z",
         "N0CALL", "14025.0", "N0CALL", "CW", "1830Z", "", "20M"},
        {"DX de EA1ABC-#:   7074.0  K1ABC        FT8 -12 dB                     0915Z JN11",
         "EA1ABC-#", "7074.0", "K1ABC", "FT8 -12 dB", "0915Z", "JN11", "40M"},
        {"DX de DL0ABC-2:  50313.0  ZS6XYZ                                      1200Z",
         "DL0ABC-2", "50313.0", "ZS6XYZ", "", "1200Z", "", "6M"},
        {"DX de G4ABC:    144300.0  OH8K         ES   KP24<ES>JO01            1530Z IO91",
         "G4ABC", "144300.0", "OH8K", "ES   KP24<ES>JO01", "1530Z", "IO91", "2M"},
        {"DX de F6ABC:   1296200.0  PA0XYZ       EME                            2359Z",
         "F6ABC", "1296200.0", "PA0XYZ", "EME", "2359Z", "", "23CM"},
        {"DX de DK1ABCDEFG-12:10368100.0 DB0ABC/P rain scatter 0000Z JN58",
         "DK1ABCDEFG-12", "10368100.0", "DB0ABC/P", "rain scatter", "0000Z", "JN58", "3CM"},
        {"dx de ea4x:  3850.0 EA8AB lsb 0700Z", "ea4x", "3850.0", "EA8AB", "lsb", "0700Z", "", "80M"},
        {"DX de K1ABC:  5357.0 W1AW 0800Z", "K1ABC", "5357.0", "W1AW", "", "0800Z", "", "60M"},
    };
    for (const Case &k : cases) {
        const auto s = parseSpot(QString::fromLatin1(k.line));
        ASSERT_TRUE(s) << k.line;
        EXPECT_EQ(s->spotter, QString::fromLatin1(k.spotter)) << k.line;
        EXPECT_EQ(s->frequency, QString::fromLatin1(k.freq)) << k.line;
        EXPECT_EQ(s->call, QString::fromLatin1(k.call)) << k.line;
        EXPECT_EQ(s->comment, QString::fromLatin1(k.comment)) << k.line;
        EXPECT_EQ(s->time, QString::fromLatin1(k.time)) << k.line;
        EXPECT_EQ(s->locator, QString::fromLatin1(k.locator)) << k.line;
        EXPECT_EQ(clusterbands::bandafrecuencia(s->khz), QString::fromLatin1(k.band)) << k.line;
    }
}

TEST(SpotParser, ControlCharactersAreNoPartOfASpot)
{
    // The same spot, however the node's beeps and stray control characters fall in it.
    const char *const lines[] = {
        "DX de EA4X:  14025.0  K1ABC  CW  1831Z\a\a",
        "\aDX de EA4X:  14025.0  K1ABC  CW  1831Z",
        "DX de EA4X:  14025.0  K1ABC\a  CW  1831Z\a",
        "DX de EA4X:  14025.0  K1A\x1b""BC  CW  18\x7f""31Z\x07",
        "DX de EA4X:\t14025.0\tK1ABC\tCW\t1831Z\a",
    };
    for (const char *line : lines) {
        const auto s = parseSpot(QString::fromLatin1(line));
        ASSERT_TRUE(s) << line;
        EXPECT_EQ(s->spotter, QStringLiteral("EA4X"));
        EXPECT_EQ(s->frequency, QStringLiteral("14025.0"));
        EXPECT_EQ(s->call, QStringLiteral("K1ABC"));
        EXPECT_EQ(s->comment, QStringLiteral("CW"));
        EXPECT_EQ(s->time, QStringLiteral("1831Z"));
    }
    EXPECT_EQ(withoutControls(u"a\u0007b\u0001c\u009bd\te"), QStringLiteral("abcd e"));
}

TEST(SpotParser, ASpotterWithoutItsColonIsReadByTheNodesColumns)
{
    struct Case
    {
        const char *line;
        const char *spotter, *freq, *call, *comment, *time;
    };
    const Case cases[] = {
        // The spotter fills its columns 7-17 and runs into the frequency.
        {"DX de KC1ABCDEF-114025.0  N0CALL       CW                             1830Z",
         "KC1ABCDEF-1", "14025.0", "N0CALL", "CW", "1830Z"},
        {"DX de KC1ABCDEF-1 7074.0  K1ABC        FT8 de: JN11 -12dB             0915Z JN11\a",
         "KC1ABCDEF-1", "7074.0", "K1ABC", "FT8 de: JN11 -12dB", "0915Z"},
        {"DX de N0CALL     14025.0  N0CALL       CW                             1830Z",
         "N0CALL", "14025.0", "N0CALL", "CW", "1830Z"},
    };
    for (const Case &k : cases) {
        const auto s = parseSpot(QString::fromLatin1(k.line));
        ASSERT_TRUE(s) << k.line;
        EXPECT_EQ(s->spotter, QString::fromLatin1(k.spotter)) << k.line;
        EXPECT_EQ(s->frequency, QString::fromLatin1(k.freq)) << k.line;
        EXPECT_EQ(s->call, QString::fromLatin1(k.call)) << k.line;
        EXPECT_EQ(s->comment, QString::fromLatin1(k.comment)) << k.line;
        EXPECT_EQ(s->time, QString::fromLatin1(k.time)) << k.line;
    }
    // Columns that do not hold a spot are none.
    for (const char *line : {
             "DX de KC1ABCDEF-114O25.0  N0CALL       CW                             1830Z",
             "DX de KC1ABCDEF-114025.0                CW                             1830Z",
             "DX de KC1ABCDEF-114025.0  N0CALL       CW                             2460Z",
             "DX de            14025.0  N0CALL       CW                             1830Z",
             "DX de KC1ABCDEF-114025.0  N0CALL       CW",
         })
        EXPECT_FALSE(parseSpot(QString::fromLatin1(line))) << line;
}

TEST(SpotParser, NodeTextThatIsNoSpot)
{
    for (const char *line : {
             "To ALL de EA1ABC: contest this weekend 14025.0 K1ABC 1200Z nope",
             "WWV de W0MU <18>:   SFI=140, A=5, K=1, No Storms -> No Storms",
             "WCY de DK0WCY-1 <17> : K=2 expK=0 A=6 R=52 SFI=146 SA=qui GMF=qui Au=no",
             "EA1ABC de EA4X: hola, 7074.0 K1ABC 1200Z",
             "login: ",
             "password:",
             "EA1ABC de GB7DJK  12-Dec-2026 1830Z dxspider >",
             "DX de EA1ABC:  14025.0  K1ABC  cut sho",       // node closed mid-line
             "DX de EA1ABC:  14O25.0  K1ABC  CW  1830Z",      // frequency is no number
             "DX de EA1ABC:  -14025.0  K1ABC  CW  1830Z",
             "DX de :  14025.0  K1ABC  CW  1830Z",           // no spotter
             "DX de EA1ABC  14025.0  K1ABC  CW  1830Z",      // no colon
             "DX de EA1ABC:  14025.0  2460Z",                 // no call, bad time
             "DX de EA1ABC:  14025.0  K1ABC  CW  2460Z",
             "",
         })
        EXPECT_FALSE(parseSpot(QString::fromLatin1(line))) << line;
}

TEST(ClusterBands, BandOfASpotAndTheBandFilter)
{
    struct BandCase
    {
        double khz;
        const char *band;
    };
    // The log's band plan, the same as the entry panel's and the rig's; a frequency in no
    // band has none (never "40M").
    const BandCase bands[] = {
        {1810, "160M"}, {2000, "160M"}, {2500, ""},     {3850, "80M"},   {5300, "60M"},
        {10100, "30M"}, {10050, ""},    {24915, "12M"}, {24950, "12M"},  {27555, "11M"},
        {26100, "11M"}, {7250, "40M"},  {70175, "4M"},  {432100, "70CM"}, {2320000, "13CM"},
        {10368100, "3CM"}, {100, ""},   {7300.5, ""},
        // Bands of the ADIF table beyond the log's default list.
        {475, "630M"},  {136.5, "2190M"}, {222100, "1.25M"}, {903100, "33CM"}, {3400100, "9CM"},
    };
    for (const BandCase &k : bands)
        EXPECT_EQ(clusterbands::bandafrecuencia(k.khz), QString::fromLatin1(k.band)) << k.khz;

    struct FilterCase
    {
        const char *item;
        double khz;
        bool passes;
    };
    const FilterCase filters[] = {
        {"TODAS", 10368100, true}, {"40M", 14025, false}, {"20M", 14025, true},
        {"160M", 2500, false},     {"30M", 10050, false},  {"12M", 24950, true},
        {"60M", 5300, true},       {"60M", 5360, true},   {"2M", 144300, true},
        {"80M", 3850, true},       {"40M", 7250, true},   {"TODAS", 2500, true},
        {"70CM", 1296200, false},  {"XX", 14025, false},
    };
    for (const FilterCase &k : filters)
        EXPECT_EQ(clusterbands::passesFilter(QString::fromLatin1(k.item), k.khz), k.passes)
            << k.item << " " << k.khz;
    EXPECT_EQ(clusterbands::filterItems().size(), 15);
    EXPECT_EQ(clusterbands::filterItems().first(), QStringLiteral("TODAS"));
}

TEST(ClusterSession, NodeLinesParsed)
{
    struct Case
    {
        const char *text;
        bool ok;
        const char *host;
        quint16 port;
    };
    const Case cases[] = {
        {"dxc.example.net", true, "dxc.example.net", 8000},
        {"dxc.example.net:7300", true, "dxc.example.net", 7300},
        {"dxc.example.net 7373", true, "dxc.example.net", 7373},
        {"dxc.example.net:0", false, "", 0},
        {"dxc.example.net:port", false, "", 0},
        {"", false, "", 0},
    };
    for (const Case &k : cases) {
        const auto n = ClusterSession::parseNode(QString::fromLatin1(k.text));
        ASSERT_EQ(bool(n), k.ok) << k.text;
        if (n) {
            EXPECT_EQ(n->host, QString::fromLatin1(k.host));
            EXPECT_EQ(n->port, k.port);
        }
    }
}

// A node that plays a script: each step is written as it stands (so one step may hold
// several lines or part of one). Given the client (the session, whose socket it watches),
// each step waits until the client has read it, so it arrives as a receipt of its own,
// and what the client has sent is told exactly: the node waits until every byte the
// client wrote has reached it.
class ScriptedNode : public QObject
{
public:
    static constexpr int kArrival = zvktest::ClientWatch::kArrival;
    ScriptedNode() { m_server.listen(QHostAddress::LocalHost, 0); }
    quint16 port() const { return m_server.serverPort(); }
    QTcpSocket *accept(QObject *client = nullptr)
    {
        if (!m_server.hasPendingConnections() && !m_server.waitForNewConnection(kArrival))
            return nullptr;
        m_peer = m_server.nextPendingConnection();
        m_owner = client;
        return m_peer;
    }
    void send(const QByteArray &bytes)
    {
        if (!watching()) {
            m_peer->write(bytes);
            m_peer->flush();
        } else if (!m_client.deliver(m_peer, bytes)) {
            ADD_FAILURE() << "the client never read " << bytes.constData();
        }
    }
    // The next line the client sent.
    QByteArray nextLine()
    {
        const bool arrived = m_peer->canReadLine() || QTest::qWaitFor([&] { return m_peer->canReadLine(); }, kArrival);
        const QByteArray line = arrived ? m_peer->readLine() : QByteArray();
        m_taken += line.size();
        return line;
    }
    // What the client sent that the node has not read yet: everything the client wrote,
    // once all of it has arrived.
    QByteArray pendingBytes()
    {
        if (!watching()) {
            ADD_FAILURE() << "pendingBytes() needs the client given to accept()";
            return "?";
        }
        if (!QTest::qWaitFor(
                [&] { return m_client.idle() && m_client.written() == m_taken + m_peer->bytesAvailable(); },
                kArrival))
            ADD_FAILURE() << "the client's bytes never all arrived";
        const QByteArray rest = m_peer->readAll();
        m_taken += rest.size();
        return rest;
    }

private:
    // Watches the client's socket from the first step on (once it is connected).
    bool watching()
    {
        if (!m_owner)
            return false;
        if (!m_client.attach(m_owner, m_peer))
            ADD_FAILURE() << "no connected client socket found";
        return m_client.socket() != nullptr;
    }

    QTcpServer m_server;
    QTcpSocket *m_peer = nullptr;
    QObject *m_owner = nullptr;
    zvktest::ClientWatch m_client;
    qint64 m_taken = 0;
};

TEST(ClusterSession, LogsInWhenAskedAndListsSpotsFromSplitAndJoinedWrites)
{
    ScriptedNode node;
    ClusterSession session;
    QSignalSpy lines(&session, &ClusterSession::lineReceived);
    QSignalSpy spots(&session, &ClusterSession::spotReceived);
    QSignalSpy connected(&session, &ClusterSession::connected);
    session.open(QStringLiteral("127.0.0.1"), node.port(), QStringLiteral("EA1ABC"),
                 QStringLiteral("s3cret"));
    ASSERT_TRUE(node.accept(&session));
    ASSERT_TRUE(connected.count() > 0 || connected.wait(kWait));

    node.send("Hello, this is GB7DJK\r\n\r\nlog");
    EXPECT_TRUE(node.pendingBytes().isEmpty()); // nothing sent before the prompt
    node.send("in: ");
    EXPECT_EQ(node.nextLine(), QByteArray("EA1ABC\r\n"));
    EXPECT_TRUE(node.pendingBytes().isEmpty()); // no password before it is asked for
    node.send("password: ");
    EXPECT_EQ(node.nextLine(), QByteArray("s3cret\r\n"));
    node.send("password: ");                    // asked again: not sent twice
    EXPECT_TRUE(node.pendingBytes().isEmpty());

    // Two spots in one write, one spot over three writes, an announcement, WWV.
    node.send("DX de DL0ABC-2: 144300.0 OH8K ES 1530Z IO91\r\n"
              "DX de EA4X:  14025.0  K1ABC  CW  1831Z\r\nTo ALL de G3X");
    node.send("YZ: hello\r\nDX de F6ABC:   1296200.0  PA0XY");
    node.send("Z       EME           2359Z\r");
    node.send("\nWWV de W0MU <18>:   SFI=140, A=5\nDX de DK1ABC-12:10368100.0 DB0ABC/P rs 0000Z\n");
    // The user's beep on: each spot line ends in BEL characters.
    node.send("DX de EA4X:  7074.0  EA8AB  FT8  1832Z\a\a\r\n");
    // The last write ends the last spot line, and the client has read it.
    ASSERT_TRUE(spots.count() >= 5 || QTest::qWaitFor([&] { return spots.count() >= 5; }, ScriptedNode::kArrival));
    ASSERT_EQ(spots.count(), 5);
    QStringList calls;
    for (const auto &s : spots)
        calls << s[0].value<Spot>().call;
    EXPECT_EQ(calls, (QStringList{"OH8K", "K1ABC", "PA0XYZ", "DB0ABC/P", "EA8AB"}));

    // Every line is shown once, the password never.
    QStringList shown;
    for (const auto &l : lines)
        shown << l[0].toString();
    EXPECT_FALSE(shown.join(QLatin1Char('\n')).contains(QStringLiteral("s3cret")));
    EXPECT_TRUE(shown.contains(QStringLiteral("To ALL de G3XYZ: hello")));
    EXPECT_TRUE(shown.contains(QStringLiteral("WWV de W0MU <18>:   SFI=140, A=5")));
    EXPECT_EQ(shown.count(QStringLiteral("login: ")), 1);
    EXPECT_TRUE(shown.contains(QStringLiteral("DX de EA4X:  7074.0  EA8AB  FT8  1832Z"))); // no BEL shown
}

TEST(ClusterSession, NodeClosingMidLineShowsTheRestButListsNoSpot)
{
    ScriptedNode node;
    ClusterSession session;
    QSignalSpy lines(&session, &ClusterSession::lineReceived);
    QSignalSpy spots(&session, &ClusterSession::spotReceived);
    QSignalSpy closed(&session, &ClusterSession::closed);
    session.open(QStringLiteral("127.0.0.1"), node.port(), QStringLiteral("EA1ABC"), QString());
    QTcpSocket *peer = node.accept();
    ASSERT_TRUE(peer);
    node.send("DX de EA4X:  14025.0  K1ABC  CW  1831Z\r\nDX de EA4X:  7025.0  K2");
    peer->disconnectFromHost();
    ASSERT_TRUE(closed.count() > 0 || closed.wait(kWait));
    EXPECT_EQ(spots.count(), 1);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.last()[0].toString(), QStringLiteral("DX de EA4X:  7025.0  K2"));
    EXPECT_FALSE(session.isOpen());
}

TEST(ClusterSession, RefusedNodeFailsWithoutClosing)
{
    ClusterSession session;
    QSignalSpy failed(&session, &ClusterSession::failed);
    QSignalSpy closed(&session, &ClusterSession::closed);
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    session.open(QStringLiteral("127.0.0.1"), port, QStringLiteral("EA1ABC"), QString());
    ASSERT_TRUE(failed.wait(kWait));
    EXPECT_EQ(failed.first()[0].toString(), QStringLiteral("conexión rehusada"));
    EXPECT_EQ(closed.count(), 0);
    EXPECT_FALSE(session.isOpen());
}

} // namespace
