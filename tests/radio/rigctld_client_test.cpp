// The rig-control layer against a real rigctld (Hamlib's dummy rig) and against a scripted
// daemon that records the order of requests or stops answering.
#include "radio/rig_modes.h"
#include "radio/rigctld_client.h"
#include "radio/rigctld_launcher.h"
#include "support/client_watch.h"
#include "support/qt_print.h"
#include "support/rigctld_peer.h"
#include "support/temp_folder.h"
#include "support/wait_until.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <limits>

using namespace zvk;
using zvktest::RigctldPeer;
using zvktest::ScriptedRig;

namespace {

// A ceiling, not a delay: every spy returns as soon as its signal arrives, so a passing test
// spends far less than these ten seconds (in ms).
constexpr int kWait = 10000; // generous: the machine may be loaded

// Opens a link; its reply deadline is the patient one unless `deadlineUnderTest`.
bool openLink(RigctldClient &c, quint16 port, bool deadlineUnderTest = false)
{
    // Only the deadline test keeps the client's default reply timeout; every other caller sets
    // zvktest::kPatientReplyMs so that a slow, loaded machine is not taken for a stalled daemon.
    if (!deadlineUnderTest)
        c.setReplyTimeout(zvktest::kPatientReplyMs);
    c.setEndpoint(QStringLiteral("127.0.0.1"), port);
    // rigctld closes a leaving client's socket more than once, so a link made as another
    // client leaves can lose its socket: a link that goes down while opening is opened again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        // The spies are made fresh on each attempt and before open(), so a signal from an earlier
        // attempt, or one emitted inside open() itself, is counted only where it belongs.
        QSignalSpy up(&c, &RigControl::linkUp);
        QSignalSpy down(&c, &RigControl::linkDown);
        c.open();
        QElapsedTimer t;
        t.start();
        // Waits in 100 ms slices until either signal arrives or kWait runs out; watching linkDown
        // as well lets a lost attempt end early instead of using up the whole wait.
        while (up.count() == 0 && down.count() == 0 && t.elapsed() < kWait)
            up.wait(100);
        if (up.count() > 0)
            return true;
        // Resets the client before the next attempt; after three attempts with no linkUp the
        // function gives false, which every caller turns into an assertion failure.
        c.close();
    }
    return false;
}

// One poll's answer.
std::optional<std::pair<qint64, quint32>> pollOnce(RigctldClient &c)
{
    // Made before poll() so an answer delivered during the call is still caught.
    QSignalSpy polled(&c, &RigControl::polled);
    c.poll();
    // No polled within kWait, whether from a refusal or a dropped link, gives nullopt instead of a
    // hang.
    if (!polled.wait(kWait))
        return std::nullopt;
    // polled carries the frequency in Hz first and the mode bits second; only the first emission
    // is read.
    return std::make_pair(polled.first()[0].toLongLong(), polled.first()[1].toUInt());
}

// One poll's answer after `step` (a setting sent to the rig). When the daemon drops the
// connection meanwhile (see openLink), the link is opened again and the step sent again.
template <typename Step>
std::optional<std::pair<qint64, quint32>> pollAfter(RigctldClient &c, quint16 port, Step step)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        QSignalSpy polled(&c, &RigControl::polled);
        QSignalSpy down(&c, &RigControl::linkDown);
        // The setting goes out before the poll, so the answer that comes back is meant to show the
        // setting just made.
        step();
        c.poll();
        QElapsedTimer t;
        t.start();
        while (polled.count() == 0 && down.count() == 0 && t.elapsed() < kWait)
            polled.wait(100);
        if (polled.count() > 0)
            return std::make_pair(polled.first()[0].toLongLong(), polled.first()[1].toUInt());
        // Only a dropped link earns a retry: a timeout on a link that is still up, or a failed
        // reopen, gives nullopt at once. After a reopen the loop repeats the step, because the
        // setting sent on the lost socket may never have reached the rig.
        if (down.count() == 0 || !openLink(c, port))
            return std::nullopt;
    }
    return std::nullopt;
}

TEST(RigctldClient, TunesAndReadsBackThroughRealRigctld)
{
    RigctldPeer rig;
    ASSERT_TRUE(rig.ready());
    RigctldClient c;
    ASSERT_TRUE(openLink(c, rig.port()));
    EXPECT_EQ(c.state(), RigControl::State::Up);
    // Each frequency must come back exactly from the dummy rig, including the 500 Hz fraction of
    // 14074500 and the GHz value 1296200000.
    for (qint64 hz : {qint64(7074000), qint64(14074500), qint64(144300000), qint64(1296200000)}) {
        const auto r = pollAfter(c, rig.port(), [&] { c.setSimplexMode(hz); });
        ASSERT_TRUE(r);
        EXPECT_EQ(r->first, hz);
    }
}

TEST(RigctldClient, EveryModeButtonRoundTrips)
{
    RigctldPeer rig;
    ASSERT_TRUE(rig.ready());
    RigctldClient c;
    ASSERT_TRUE(openLink(c, rig.port()));
    // Each button text becomes mode bits through bitForButton, and the read-back bits must name
    // the same text, so a mode the rig stores under another name fails here.
    for (const char *text : {"USB", "LSB", "CW", "DIG/U", "DIG/L", "AM", "FM"}) {
        const auto bit = rigmode::bitForButton(QString::fromLatin1(text));
        ASSERT_TRUE(bit) << text;
        const auto r = pollAfter(c, rig.port(), [&] { c.setMode(*bit); });
        ASSERT_TRUE(r) << text;
        EXPECT_EQ(rigmode::nombremodo(r->second), QString::fromLatin1(text));
    }
}

TEST(RigctldClient, TransmitStateRoundTrips)
{
    RigctldPeer rig;
    ASSERT_TRUE(rig.ready());
    RigctldClient c;
    ASSERT_TRUE(openLink(c, rig.port()));
    QSignalSpy tx(&c, &RigControl::txRead);
    // Alternating TX and RX twice checks that each value is read back, not only the first;
    // takeFirst consumes each emission so the next wait needs a new one.
    for (quint32 value : {rigmode::kTx, rigmode::kRx, rigmode::kTx, rigmode::kRx}) {
        c.setTx(value);
        c.readTx();
        ASSERT_TRUE(tx.wait(kWait));
        EXPECT_EQ(tx.takeFirst()[0].toUInt(), value);
    }
}

TEST(RigctldClient, RefusedRequestKeepsTheLinkUp)
{
    RigctldPeer rig(QStringList{}); // the dummy rig without a PTT refuses PTT requests
    ASSERT_TRUE(rig.ready());
    RigctldClient c;
    ASSERT_TRUE(openLink(c, rig.port()));
    QSignalSpy failed(&c, &RigControl::requestFailed);
    QSignalSpy down(&c, &RigControl::linkDown);
    c.setTx(rigmode::kTx);
    ASSERT_TRUE(failed.wait(kWait));
    // requestFailed names the refused command in its first argument.
    EXPECT_EQ(failed.first()[0].toString(), QStringLiteral("set_ptt"));
    // A refusal is reported for its own request only: the next poll must still be answered on the
    // same link.
    EXPECT_TRUE(pollOnce(c));
    EXPECT_EQ(down.count(), 0);
    EXPECT_TRUE(c.isUp());
}

TEST(RigctldClient, LinkGoesDownWhenTheDaemonDiesOrStalls)
{
    // The reply deadline is what bounds noticing a stalled daemon.
    static_assert(RigctldClient::kDefaultReplyTimeoutMs < 2000);
    // Each pass gets a fresh daemon. A killed daemon closes its socket, while a paused one leaves
    // it open, so in that pass only the reply deadline can notice.
    for (bool stall : {false, true}) {
        RigctldPeer rig;
        ASSERT_TRUE(rig.ready());
        RigctldClient c;
        // true keeps kDefaultReplyTimeoutMs, which the static_assert holds under 2000 ms, so kWait
        // outlasts several missed deadlines.
        ASSERT_TRUE(openLink(c, rig.port(), true));
        QSignalSpy down(&c, &RigControl::linkDown);
        if (stall)
            rig.pause();
        else
            rig.stop();
        // Polled as the CAT panel polls: a stop takes a moment to reach every thread of
        // the daemon, which may still answer the first poll.
        QElapsedTimer waited;
        waited.start();
        // Polls repeatedly because noticing needs requests: a write that fails or a reply that
        // misses its deadline is what brings the link down.
        while (down.isEmpty() && waited.elapsed() < kWait) {
            c.poll();
            down.wait(100);
        }
        EXPECT_FALSE(down.isEmpty()) << (stall ? "stalled" : "killed");
        EXPECT_EQ(c.state(), RigControl::State::Down);
        // Requests on a down link are dropped, not queued.
        c.poll();
        c.setSimplexMode(7000000);
        // pending() counts requests queued or in flight; after a poll and a tune on a down link it
        // must still be zero.
        EXPECT_EQ(c.pending(), 0);
        rig.stop();
    }
}

TEST(RigctldClient, OpenFailsWithoutDaemonOrWithAnUnknownVersion)
{
    {
        RigctldClient c;
        // freeTcpPort gives a port with nothing listening, so the connect is refused; down.count()
        // > 0 also accepts a linkDown emitted inside open().
        c.setEndpoint(QStringLiteral("127.0.0.1"), zvktest::freeTcpPort());
        QSignalSpy down(&c, &RigControl::linkDown);
        QSignalSpy up(&c, &RigControl::linkUp);
        c.open();
        EXPECT_TRUE(down.count() > 0 || down.wait(kWait));
        EXPECT_EQ(up.count(), 0);
    }
    // Three version-check replies the link must not accept: a version line taken as unknown, a
    // refusal with a non-zero RPRT code, and a version line that is not a number.
    for (const char *reply : {"dump_state:\n7\nRPRT 0\n", "dump_state:\nRPRT -11\n",
                              "dump_state:\nx\nRPRT 0\n"}) {
        ScriptedRig fake;
        // The scripted daemon answers by exact request text; this key is the version check as the
        // client writes it.
        fake.replies["+\\dump_state"] = reply;
        RigctldClient c;
        c.setEndpoint(QStringLiteral("127.0.0.1"), fake.port());
        QSignalSpy down(&c, &RigControl::linkDown);
        QSignalSpy up(&c, &RigControl::linkUp);
        c.open();
        EXPECT_TRUE(down.wait(kWait)) << reply;
        EXPECT_EQ(up.count(), 0) << reply;
    }
}

// Why the link went down reaches the CAT panel: said in Spanish, whatever Qt reported.
TEST(RigctldClient, LinkDownReasonsAreSpanish)
{
    enum class Peer { Nothing, Closes, ClosesMidRequest };
    const struct
    {
        Peer peer;
        const char *reason;
    } cases[] = {
        {Peer::Nothing, "conexión rehusada"},
        {Peer::Closes, "rigctld ha cerrado la conexión"},
        {Peer::ClosesMidRequest, "rigctld ha cerrado la conexión"},
    };
    for (const auto &k : cases) {
        ScriptedRig fake;
        RigctldClient c;
        QSignalSpy down(&c, &RigControl::linkDown);
        // With nothing listening the refusal comes from connecting; the other two cases first open
        // a link to the scripted daemon.
        if (k.peer == Peer::Nothing) {
            c.setEndpoint(QStringLiteral("127.0.0.1"), zvktest::freeTcpPort());
            c.open();
        } else {
            ASSERT_TRUE(openLink(c, fake.port()));
            if (k.peer == Peer::ClosesMidRequest) {
                // The daemon goes with a request unanswered.
                fake.answering = false;
                // Waiting for the byte count to grow puts the poll on the wire before the abort,
                // so the close lands while a request is unanswered.
                const qint64 before = fake.receivedBytes;
                c.poll();
                ASSERT_TRUE(zvktest::waitUntil([&] { return fake.receivedBytes > before; }));
            }
            // Drops the daemon's side at once; both closing cases must give the same reason text.
            fake.connection()->abort();
        }
        ASSERT_TRUE(down.count() > 0 || down.wait(kWait)) << k.reason;
        // Read with fromUtf8 because the reasons hold accented letters.
        EXPECT_EQ(down.first()[0].toString(), QString::fromUtf8(k.reason));
    }
}

TEST(RigctldClient, OneRequestInFlightTransmitFirstPollsNotDoubled)
{
    ScriptedRig fake;
    RigctldClient c;
    ASSERT_TRUE(openLink(c, fake.port()));
    // Watches the client's own socket so the bytes it has written can be compared with what the
    // daemon received.
    zvktest::ClientWatch link;
    ASSERT_TRUE(link.attach(&c, fake.connection()));
    const qint64 before = fake.receivedBytes;
    // hold keeps the daemon from answering until release(), so "+f" stays in flight while the
    // later calls are made.
    fake.hold = true;
    c.poll();                    // "+f" goes out and waits for its answer
    c.poll();                    // pending: dropped
    c.setMode(rigmode::kLsb);
    c.setSimplexMode(3580000);
    c.setTx(rigmode::kTx);
    c.poll();                    // still pending: dropped
    // Everything the client has written has reached the rig.
    ASSERT_TRUE(zvktest::waitUntil(
        [&] { return link.idle() && link.written() > 0 && link.written() == fake.receivedBytes - before; }));
    // The three settings made no new requests on the wire: they wait inside the client until the
    // pending poll is answered.
    EXPECT_EQ(fake.requests.size(), 2); // the version check and the one in flight
    QSignalSpy polled(&c, &RigControl::polled);
    fake.release();
    ASSERT_TRUE(polled.wait(kWait));
    // After the held "+f", setTx goes first although it was called last, then the mode and the
    // frequency, and the poll's "+m" comes last; the two dropped polls add nothing.
    const QList<QByteArray> expected{"+\\dump_state", "+f", "+T 1", "+M LSB 0", "+F 3580000", "+m"};
    EXPECT_EQ(fake.requests, expected);
    // One answer for three poll() calls.
    EXPECT_EQ(polled.count(), 1);
    // The next poll is taken again once the first has been answered.
    EXPECT_TRUE(pollOnce(c));
}

TEST(RigctldClient, FrequenciesNoRigHasAreNeverSent)
{
    RigctldPeer rig;
    ASSERT_TRUE(rig.ready());
    RigctldClient c;
    ASSERT_TRUE(openLink(c, rig.port()));
    c.setSimplexMode(7074000);
    // A known frequency to compare with once the bad ones have been refused.
    const auto before = pollOnce(c);
    ASSERT_TRUE(before);
    ASSERT_EQ(before->first, 7074000);
    // 1000000000000 is already refused, so the accepted range ends below it; zero and negatives
    // are refused too.
    for (const qint64 hz : {qint64(0), qint64(-7074000), qint64(1000000000000), qint64(1000000000001),
                            std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::min()}) {
        QSignalSpy failed(&c, &RigControl::requestFailed);
        c.setSimplexMode(hz);
        // Counted without waiting: the refusal is emitted inside setSimplexMode itself.
        ASSERT_EQ(failed.count(), 1) << hz; // at once, before anything is sent
        EXPECT_EQ(failed.first()[0].toString(), QStringLiteral("set_freq"));
        EXPECT_EQ(c.pending(), 0) << hz;
    }
    const auto after = pollOnce(c);
    ASSERT_TRUE(after);
    // The rig is still on 7074000, so no refused value reached it.
    EXPECT_EQ(after->first, 7074000);
    EXPECT_TRUE(c.isUp());
}

TEST(RigctldClient, AnUnreadableFrequencyBehindRprt0IsNotARefusal)
{
    ScriptedRig fake;
    // A frequency outside the client's range, reported with RPRT 0: the failure reason is the
    // client's own text, not an RPRT code.
    fake.replies["+f"] = "get_freq:\nFrequency: 1000000000001\nRPRT 0\n";
    RigctldClient c;
    ASSERT_TRUE(openLink(c, fake.port()));
    QSignalSpy failed(&c, &RigControl::requestFailed);
    QSignalSpy polled(&c, &RigControl::polled);
    c.poll();
    ASSERT_TRUE(failed.wait(kWait));
    EXPECT_EQ(failed.first()[0].toString(), QStringLiteral("get_freq"));
    EXPECT_EQ(failed.first()[1].toString(), QStringLiteral("respuesta no válida"));
    // The rig's own refusal keeps its code.
    fake.replies["+f"] = "get_freq:\nRPRT -11\n";
    // Waits until the failed poll is cleared, since a poll made while one is pending is dropped.
    QTRY_VERIFY_WITH_TIMEOUT(c.pending() == 0, kWait);
    c.poll();
    QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 2, kWait);
    EXPECT_EQ(failed.last()[1].toString(), QStringLiteral("RPRT -11"));
    // Neither answer gave a usable frequency, so polled never fires.
    EXPECT_EQ(polled.count(), 0);
    EXPECT_TRUE(c.isUp());
}

TEST(RigctldClient, RepliesCutAnywhereAreReadWhole)
{
    ScriptedRig fake;
    RigctldClient c;
    ASSERT_TRUE(openLink(c, fake.port()));
    // CRLF line ends and a fractional value; 10368100000 is larger than 2^32, so it has to be read
    // into 64 bits.
    fake.replies["+f"] = "get_freq:\r\nFrequency: 10368100000.000000\r\nRPRT 0\r\n";
    // RTTY has no button bit; it reads as kOther, shown as "FSK".
    fake.replies["+m"] = "get_mode:\nMode: RTTY\nPassband: 500\nRPRT 0\n";
    const auto r = pollOnce(c);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->first, qint64(10368100000));
    EXPECT_EQ(rigmode::nombremodo(r->second), QStringLiteral("FSK"));
}

TEST(RigctldLauncher, StartsItsOwnDaemonAndStopsIt)
{
    RigSettings s;
    // The launcher passes the model after -m (see UnusableSettingsStartNothing).
    s.model = QStringLiteral("1");
    s.port = zvktest::freeTcpPort();
    RigctldLauncher launcher;
    QString error;
    ASSERT_TRUE(launcher.start(s, &error)) << error.toStdString();
    RigctldClient c;
    // Lets the client keep trying to connect for up to 8000 ms, since the launched daemon may not
    // be listening yet when start() returns.
    c.setConnectRetryWindow(8000);
    ASSERT_TRUE(openLink(c, s.port));
    c.setSimplexMode(21074000);
    const auto r = pollOnce(c);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->first, 21074000);
    QSignalSpy down(&c, &RigControl::linkDown);
    launcher.stop();
    // isRunning is false as soon as stop() returns; the poll after it is what lets the client
    // notice that the daemon is gone.
    EXPECT_FALSE(launcher.isRunning());
    c.poll();
    EXPECT_TRUE(down.count() > 0 || down.wait(kWait));
}

TEST(RigctldLauncher, AProgramThatCannotRunIsSaidInSpanish)
{
    zvktest::TempFolder dir;
    // A file created by QFile is not executable; the other case names a path under a folder that
    // does not exist.
    QFile plain(dir.file("rigctld"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    const struct
    {
        QString program;
        const char *error;
    } cases[] = {
        {dir.file("falta/rigctld"), "no se puede ejecutar el programa (no existe el fichero o la carpeta)"},
        {dir.file("rigctld"), "no se puede ejecutar el programa (no hay permiso)"},
    };
    for (const auto &k : cases) {
        RigSettings s;
        s.model = QStringLiteral("1");
        s.port = zvktest::freeTcpPort();
        RigctldLauncher launcher;
        launcher.setProgram(k.program);
        QString error;
        EXPECT_FALSE(launcher.start(s, &error));
        // The Spanish message carries the system's reason in parentheses.
        EXPECT_EQ(error, QString::fromUtf8(k.error));
        EXPECT_FALSE(launcher.isRunning());
    }
}

TEST(RigctldLauncher, UnusableSettingsStartNothing)
{
    struct Case
    {
        const char *model;
        const char *device;
        bool starts;
    };
    // The model must be a positive number ("", "abc" and "-1" are refused), and a device that
    // looks like an option ("-h") is refused; an empty device is allowed.
    const Case cases[] = {
        {"", "", false},      {"abc", "", false},        {"-1", "", false},
        {"1", "-h", false},   {"1", "", true},           {"1", "/dev/ttyUSB0", true},
    };
    for (const Case &k : cases) {
        RigSettings s;
        s.model = QString::fromLatin1(k.model);
        s.device = QString::fromLatin1(k.device);
        s.port = 4600;
        const QStringList args = s.daemonArguments();
        // An empty argument list is how unusable settings are reported.
        EXPECT_EQ(!args.isEmpty(), k.starts) << k.model << " " << k.device;
        if (k.starts) {
            EXPECT_EQ(args.mid(0, 2), (QStringList{"-m", "1"}));
            EXPECT_TRUE(args.contains(QStringLiteral("4600")));
            // -r appears only when a device is given.
            EXPECT_EQ(args.contains(QStringLiteral("-r")), *k.device != 0);
        }
    }
    RigSettings bad;
    bad.model = QStringLiteral("x");
    RigctldLauncher launcher;
    // start() refuses the same settings without launching anything.
    EXPECT_FALSE(launcher.start(bad));
    EXPECT_FALSE(launcher.isRunning());
}

} // namespace
