// Keying the transmitter: a serial port's DTR or RTS line over a pseudo-terminal, CAT
// through a real rigctld (Hamlib's dummy rig), and the release that always frees what was
// keyed and reports what it could not free.
#include "radio/rig_modes.h"
#include "radio/rigctld_client.h"
#include "radio/tx_keying.h"
#include "radio/tx_state.h"
#include "support/pty_pair.h"
#include "support/rigctld_peer.h"
#include "support/temp_folder.h"
#include "support/wait_until.h"

#include <QFile>
#include <QSerialPort>
#include <QSignalSpy>
#include <cstdio>
#include <gtest/gtest.h>

using namespace zvk;
using namespace zvk::radio;
using zvktest::PtyPair;
using zvktest::RigctldPeer;

namespace {

// Ten seconds: the time-out for every wait on the daemon, on a connection or on a signal in these
// tests.
constexpr int kWait = 10000;

// What the line setter was asked, with the port that was open at that moment.
struct LineCall
{
    // The port's name as QSerialPort reports it when the call is made, so a test can tell which
    // port a line change went to.
    QString port;
    KeyingLine line;
    // True when the line is raised, false when it is dropped.
    bool raised;
    bool operator==(const LineCall &o) const { return port == o.port && line == o.line && raised == o.raised; }
};

// A keying whose serial port is real (QSerialPort) but whose modem lines are recorded:
// pseudo-terminals carry none.
struct SerialRig
{
    // Builds a TxKeying around a real SerialKeyingPort whose line setter is replaced. Every
    // request is logged into calls, and a drop fails with an error text while failDrop is set. The
    // keying reads choice through the lambda each time, so a test can change it between key and
    // release.
    SerialRig()
    {
        auto p = std::make_unique<SerialKeyingPort>();
        // The raw pointer stays usable because the keying, held in this same struct, takes
        // ownership of the object it points to.
        port = p.get();
        port->setLineSetter([this](KeyingLine line, bool raised, QString *error) {
            // port is reached through this when the setter is called, which is after the
            // assignment above.
            calls.push_back({port->portName(), line, raised});
            if (failDrop && !raised) {
                *error = QStringLiteral("fallo de prueba");
                return false;
            }
            return true;
        });
        keying = std::make_unique<TxKeying>(std::move(p));
        keying->choice = [this] { return choice; };
        // Every failure message the keying emits is collected, so tests can check both the count
        // and the text.
        QObject::connect(keying.get(), &TxKeying::failed, [this](const QString &m) { messages << m; });
    }
    SerialKeyingPort *port = nullptr;
    std::unique_ptr<TxKeying> keying;
    KeyingChoice choice;
    std::vector<LineCall> calls;
    QStringList messages;
    bool failDrop = false;
};

// The name QSerialPort gives a device path.
QString shortName(const QString &path)
{
    // Nothing is opened: portName() gives back the form of the name QSerialPort keeps for the
    // path, which is also the form the line setter records.
    QSerialPort p;
    p.setPortName(path);
    return p.portName();
}

TEST(SerialKeying, RaisesTheChosenLineAt9600_8N1AndDropsItAtRelease)
{
    // Both lines go through the same sequence, each on a fresh pseudo-terminal and a fresh keying.
    for (KeyingLine line : {KeyingLine::Dtr, KeyingLine::Rts}) {
        SCOPED_TRACE(lineName(line).toStdString());
        PtyPair pty;
        ASSERT_TRUE(pty.ready());
        SerialRig rig;
        rig.choice = {KeyingLink::Serial, pty.port(), line};
        ASSERT_TRUE(rig.keying->key());
        EXPECT_TRUE(rig.port->isOpen());
        EXPECT_TRUE(rig.keying->serialKeyed());
        const KeyingLine other = line == KeyingLine::Dtr ? KeyingLine::Rts : KeyingLine::Dtr;
        const QString name = shortName(pty.port());
        // Only the chosen line stays up (opening a port raises both on most systems).
        ASSERT_EQ(rig.calls.size(), 2u);
        EXPECT_EQ(rig.calls[0], (LineCall{name, other, false}));
        EXPECT_EQ(rig.calls[1], (LineCall{name, line, true}));
        // The port is expected at 9600 baud, 8 data bits, no parity and one stop bit. This is
        // checked only when the pseudo-terminal's settings can be read back.
        if (const auto t = pty.portSettings()) {
            EXPECT_EQ(cfgetospeed(&*t), speed_t(B9600));
            EXPECT_EQ(t->c_cflag & CSIZE, tcflag_t(CS8));
            EXPECT_EQ(t->c_cflag & (PARENB | CSTOPB), tcflag_t(0));
        }
        if (const auto bits = pty.modemLines()) { // only where the pseudo-terminal carries them
            EXPECT_EQ(*bits, line == KeyingLine::Dtr ? TIOCM_DTR : TIOCM_RTS);
        }
        // Release drops only the line that was raised, adding one call, and closes the port.
        ASSERT_TRUE(rig.keying->release());
        ASSERT_EQ(rig.calls.size(), 3u);
        EXPECT_EQ(rig.calls[2], (LineCall{name, line, false}));
        EXPECT_FALSE(rig.port->isOpen());
        EXPECT_FALSE(rig.keying->keyed());
        EXPECT_TRUE(rig.messages.isEmpty()) << rig.messages.join('\n').toStdString();
    }
}

TEST(SerialKeying, TheRealLineSetterOnADeviceWithoutModemLinesIsReportedNotTakenForKeyed)
{
    PtyPair pty;
    ASSERT_TRUE(pty.ready());
    // Failure of the real setter can be shown only where the pseudo-terminal has no modem lines,
    // so elsewhere the test is skipped.
    if (pty.modemLines())
        GTEST_SKIP() << "this pseudo-terminal carries modem lines";
    // Built without a port argument, this keying uses its own port and the line setter that comes
    // with it.
    TxKeying keying;
    QStringList messages;
    QObject::connect(&keying, &TxKeying::failed, [&](const QString &m) { messages << m; });
    keying.choice = [&] { return KeyingChoice{KeyingLink::Serial, pty.port(), KeyingLine::Rts}; };
    // Raising RTS fails, so key() returns false, nothing counts as keyed, the port is closed
    // again, and the message names both the line and the port.
    EXPECT_FALSE(keying.key());
    EXPECT_FALSE(keying.keyed());
    EXPECT_FALSE(keying.port()->isOpen());
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_TRUE(messages.last().contains(QStringLiteral("RTS"))) << messages.last().toStdString();
    EXPECT_TRUE(messages.last().contains(pty.port())) << messages.last().toStdString();
}

TEST(SerialKeying, ReleaseFreesTheLineAndPortThatWereKeyedNotTheOnesChosenSince)
{
    PtyPair first, second;
    ASSERT_TRUE(first.ready() && second.ready());
    SerialRig rig;
    rig.choice = {KeyingLink::Serial, first.port(), KeyingLine::Dtr};
    // Keying records the port and line it used. Release must work from that record, not from the
    // current choice.
    ASSERT_TRUE(rig.keying->key());
    // The operator picks another port and line (and even another link) meanwhile.
    rig.choice = {KeyingLink::Serial, second.port(), KeyingLine::Rts};
    // DTR is dropped on the first port even though choice now names RTS on the second.
    ASSERT_TRUE(rig.keying->release());
    EXPECT_EQ(rig.calls.back(), (LineCall{shortName(first.port()), KeyingLine::Dtr, false}));
    EXPECT_FALSE(rig.port->isOpen());

    // Keying again reads the current choice, so RTS on the second port is raised. A later switch
    // to Vox still does not stop release from dropping it.
    ASSERT_TRUE(rig.keying->key());
    rig.choice = {KeyingLink::Vox, QString(), KeyingLine::Dtr};
    ASSERT_TRUE(rig.keying->release());
    EXPECT_EQ(rig.calls.back(), (LineCall{shortName(second.port()), KeyingLine::Rts, false}));
    EXPECT_FALSE(rig.port->isOpen());
}

TEST(SerialKeying, AFailedDropIsReportedAndThePortIsStillClosed)
{
    PtyPair pty;
    ASSERT_TRUE(pty.ready());
    SerialRig rig;
    rig.choice = {KeyingLink::Serial, pty.port(), KeyingLine::Rts};
    ASSERT_TRUE(rig.keying->key());
    // Only the drop fails. The port is still closed, and the single message names the line and the
    // port.
    rig.failDrop = true;
    EXPECT_FALSE(rig.keying->release());
    EXPECT_FALSE(rig.port->isOpen());
    ASSERT_EQ(rig.messages.size(), 1);
    EXPECT_TRUE(rig.messages[0].contains(QStringLiteral("RTS")));
    EXPECT_TRUE(rig.messages[0].contains(pty.port()));
    EXPECT_TRUE(rig.messages[0].contains(QStringLiteral("seguir en transmisión")));
}

// A port whose every step can be made to fail, logging what was done.
class ScriptedPort : public KeyingPort
{
public:
    // The log belongs to the test and outlives the port. Each step appends one entry, so the order
    // of calls can be compared.
    explicit ScriptedPort(QStringList *log) : m_log(log) {}
    bool failDrop = false, failClose = false;
    // Opening always succeeds here and records the name it was given.
    bool open(const QString &name, QString *) override
    {
        *m_log << QStringLiteral("open ") + name;
        m_open = true;
        return true;
    }
    bool isOpen() const override { return m_open; }
    bool setLine(KeyingLine line, bool raised, QString *error) override
    {
        *m_log << QStringLiteral("%1 %2").arg(lineName(line), raised ? "up" : "down");
        if (!raised && failDrop) {
            *error = QStringLiteral("E/S");
            return false;
        }
        return true;
    }
    // The port is marked closed before a scripted failure is returned, so isOpen() is false
    // whatever close reports.
    bool close(QString *error) override
    {
        *m_log << QStringLiteral("close");
        m_open = false;
        if (failClose) {
            *error = QStringLiteral("E/S");
            return false;
        }
        return true;
    }

private:
    QStringList *m_log;
    bool m_open = false;
};

TEST(SerialKeying, EveryReleaseStepRunsWhateverFails)
{
    // Each case sets which release steps fail and how many messages are expected: one per failed
    // step, so both failing gives 2.
    const struct
    {
        bool failDrop, failClose;
        int messages;
    } cases[] = {{false, false, 0}, {true, false, 1}, {false, true, 1}, {true, true, 2}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.failDrop << c.failClose);
        QStringList log;
        auto p = std::make_unique<ScriptedPort>(&log);
        ScriptedPort *port = p.get();
        TxKeying keying(std::move(p));
        QStringList messages;
        QObject::connect(&keying, &TxKeying::failed, [&](const QString &m) { messages << m; });
        keying.choice = [] { return KeyingChoice{KeyingLink::Serial, QStringLiteral("/dev/ttyUSB7"), KeyingLine::Dtr}; };
        // With DTR chosen, key() logs "open /dev/ttyUSB7", "RTS down" and "DTR up", the three
        // entries skipped below.
        ASSERT_TRUE(keying.key());
        port->failDrop = c.failDrop;
        port->failClose = c.failClose;
        // release() reports success only when no step failed.
        EXPECT_EQ(keying.release(), c.messages == 0);
        // In every case release drops DTR and then closes, and the close runs even after the drop
        // failed.
        EXPECT_EQ(log.mid(3), (QStringList{"DTR down", "close"}));
        EXPECT_EQ(messages.size(), c.messages);
        for (const QString &m : messages)
            EXPECT_TRUE(m.contains(QStringLiteral("/dev/ttyUSB7"))) << m.toStdString();
        // Even after failed steps, the keying no longer counts as keyed.
        EXPECT_FALSE(keying.keyed());
    }
}

TEST(SerialKeying, DestroyingTheKeyingReleasesTheLine)
{
    QStringList log;
    {
        // Leaving the scope destroys the keying, and its destructor runs the release.
        TxKeying keying(std::make_unique<ScriptedPort>(&log));
        keying.choice = [] { return KeyingChoice{KeyingLink::Serial, QStringLiteral("/dev/ttyS3"), KeyingLine::Rts}; };
        ASSERT_TRUE(keying.key());
    }
    // Open, drop of the other line and raise of RTS come from key(); the drop of RTS and the close
    // come from destruction.
    EXPECT_EQ(log, (QStringList{"open /dev/ttyS3", "DTR down", "RTS up", "RTS down", "close"}));
}

TEST(SerialKeying, APortThatCannotBeOpenedIsReportedByNameAndKeysNothing)
{
    zvktest::TempFolder temp;
    const QString plainFile = temp.path() + QStringLiteral("/no-es-un-puerto");
    {
        QFile f(plainFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    PtyPair busy;
    ASSERT_TRUE(busy.ready());
    // The holder keeps this pseudo-terminal open for the rest of the test, so the keying's own
    // open of it must fail.
    QSerialPort holder(busy.port()); // another program has the port
    ASSERT_TRUE(holder.open(QIODevice::ReadWrite));

    // A device that does not exist, a plain file and a port held open elsewhere. Each must fail at
    // open, before any line is touched.
    const QString cases[] = {QStringLiteral("/dev/zvk-no-existe"), plainFile, busy.port()};
    for (const QString &name : cases) {
        SCOPED_TRACE(name.toStdString());
        SerialRig rig;
        rig.choice = {KeyingLink::Serial, name, KeyingLine::Dtr};
        EXPECT_FALSE(rig.keying->key());
        EXPECT_FALSE(rig.keying->keyed());
        EXPECT_FALSE(rig.port->isOpen());
        // No setter call is made, because open failed first.
        EXPECT_TRUE(rig.calls.empty());
        ASSERT_EQ(rig.messages.size(), 1);
        EXPECT_TRUE(rig.messages[0].contains(name)) << rig.messages[0].toStdString();
        EXPECT_TRUE(rig.messages[0].contains(QStringLiteral("No se ha conmutado"))) << rig.messages[0].toStdString();
        EXPECT_TRUE(rig.keying->release()); // nothing to release
    }
    SerialRig none;
    // An empty port name also fails to key and reports once.
    none.choice = {KeyingLink::Serial, QString(), KeyingLine::Dtr};
    EXPECT_FALSE(none.keying->key());
    EXPECT_EQ(none.messages.size(), 1);
}

TEST(SerialKeying, TheWakeUpPulseKeysNothing)
{
    PtyPair pty;
    ASSERT_TRUE(pty.ready());
    SerialRig rig;
    rig.choice = {KeyingLink::Serial, pty.port(), KeyingLine::Dtr};
    // After ignorePulse, ptt(true) and ptt(false) both answer Ignored, without opening the port or
    // touching a line, until modemReceiving is called. After that, the same calls key and release
    // for real.
    rig.keying->ignorePulse();
    EXPECT_EQ(rig.keying->ptt(true), TxKeying::Ptt::Ignored);
    EXPECT_FALSE(rig.port->isOpen());
    EXPECT_EQ(rig.keying->ptt(false), TxKeying::Ptt::Ignored);
    EXPECT_TRUE(rig.calls.empty());
    rig.keying->modemReceiving();
    EXPECT_EQ(rig.keying->ptt(true), TxKeying::Ptt::Done);
    EXPECT_TRUE(rig.keying->serialKeyed());
    EXPECT_EQ(rig.keying->ptt(false), TxKeying::Ptt::Done);
    EXPECT_FALSE(rig.port->isOpen());
}

// ---- CAT ------------------------------------------------------------------------------

using zvktest::openRig;

// Each test runs a rigctld peer with two connections. client carries the keying's requests, and
// dial is a separate link the test uses to read or set the rig's PTT as another program would.
class CatKeyingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(peer.ready());
        client = zvktest::patientClient();
        ASSERT_TRUE(openRig(*client, peer));
        ASSERT_TRUE(openRig(dial, peer));
        // The keying finds its rig through this callback, so a test can swap it for one that
        // returns null to act as if no rig were connected.
        keying.rig = [this]() -> RigControl * { return client.get(); };
        keying.choice = [this] { return choice; };
        QObject::connect(&keying, &TxKeying::failed, [this](const QString &m) { messages << m; });
        // Link-down and failed-request notices from the keying's connection are collected only to
        // be printed when a test fails.
        QObject::connect(client.get(), &RigControl::linkDown,
                         [this](const QString &why) { linkNotes << QStringLiteral("link down: ") + why; });
        QObject::connect(client.get(), &RigControl::requestFailed,
                         [this](const QString &req, const QString &why) { linkNotes << req + QStringLiteral(": ") + why; });
    }
    void TearDown() override
    {
        if (HasFailure())
            std::fprintf(stderr, "keying messages: %s\nthe keying's link: %s\n",
                         qPrintable(messages.join(QStringLiteral(" | "))),
                         qPrintable(linkNotes.join(QStringLiteral(" | "))));
    }
    // The rig's PTT as another client reads it (get_ptt).
    std::optional<bool> ptt()
    {
        QSignalSpy read(&dial, &RigControl::txRead);
        dial.readTx();
        if (!read.wait(kWait))
            return std::nullopt;
        // True when the state read equals rigmode::kTx. It returns nullopt when no answer came
        // within kWait, and nullopt never equals a bool in pttBecomes.
        return read.first()[0].toUInt() == rigmode::kTx;
    }
    // The keying's requests travel on its own connection: wait until the rig has them.
    bool pttBecomes(bool on)
    {
        // Reads again until the state matches, because the keying's request travels on another
        // connection and dial may read before it lands.
        return zvktest::waitUntil([&] { return ptt() == on; }, kWait);
    }

    RigctldPeer peer;
    std::unique_ptr<RigctldClient> client;
    RigctldClient dial;
    TxKeying keying;
    KeyingChoice choice{KeyingLink::Cat, QString(), KeyingLine::Dtr};
    QStringList messages;
    QStringList linkNotes; // what the keying's rig link reported, shown when a test fails
};

TEST_F(CatKeyingTest, KeysAndReleasesTheRigThroughRigctld)
{
    ASSERT_EQ(ptt(), false);
    // On the CAT link, ptt(true) answers Done and marks the keying catKeyed. The rig's own state
    // is then awaited through dial.
    ASSERT_EQ(keying.ptt(true), TxKeying::Ptt::Done);
    EXPECT_TRUE(keying.catKeyed());
    EXPECT_TRUE(pttBecomes(true));
    // Another link chosen meanwhile: the rig that was keyed is released all the same.
    choice.link = KeyingLink::Vox;
    EXPECT_EQ(keying.ptt(false), TxKeying::Ptt::Done);
    EXPECT_TRUE(pttBecomes(false));
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

TEST_F(CatKeyingTest, ProgramEndWaitsForTheRigToConfirmReceive)
{
    ASSERT_TRUE(keying.key());
    EXPECT_TRUE(pttBecomes(true));
    // releaseAndConfirm waits up to kWait for the rig to report receive, so the very next read
    // through dial already sees PTT off.
    EXPECT_TRUE(keying.releaseAndConfirm(kWait));
    EXPECT_EQ(ptt(), false);
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

TEST_F(CatKeyingTest, ALinkLostWhileKeyedIsReported)
{
    ASSERT_TRUE(keying.key());
    EXPECT_TRUE(pttBecomes(true));
    client->close(); // the CAT panel disconnected
    // Release over a closed link fails and gives exactly one message.
    EXPECT_FALSE(keying.release());
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("puede seguir transmitiendo"))) << messages[0].toStdString();
    // The panel's own notice of the lost link, after or instead of a release.
    messages.clear();
    // Waits until the daemon has only one client left, the dial, before client connects again.
    ASSERT_TRUE(peer.clientsGone(1)); // only the dial is left
    ASSERT_TRUE(openRig(*client, peer));
    ASSERT_TRUE(keying.key());
    // rigLost leaves the keying unkeyed and reports once.
    keying.rigLost();
    EXPECT_EQ(messages.size(), 1);
    EXPECT_FALSE(keying.keyed());
}

TEST_F(CatKeyingTest, NoRigConnectedKeysNothingAndSaysSo)
{
    // A rig callback that returns null makes ptt(true) answer KeyFailed with one message.
    keying.rig = [] { return static_cast<RigControl *>(nullptr); };
    EXPECT_EQ(keying.ptt(true), TxKeying::Ptt::KeyFailed);
    EXPECT_FALSE(keying.keyed());
    EXPECT_EQ(messages.size(), 1);
}

TEST_F(CatKeyingTest, TransmissionStartsOnlyWhenTheRigReadsReceiveTwice)
{
    int started = 0;
    // With the rig receiving, the callback runs exactly once, after the keying has read the rig's
    // state.
    keying.startWhenRigReceives([&] { ++started; });
    EXPECT_TRUE(zvktest::waitUntil([&] { return started == 1; }, kWait));
    // The rig already transmitting (keyed by hand): nothing starts.
    dial.setTx(rigmode::kTx);
    ASSERT_TRUE(pttBecomes(true));
    // Counts the answers to reads on the keying's own connection, client.
    QSignalSpy answered(client.get(), &RigControl::txRead);
    keying.startWhenRigReceives([&] { ++started; });
    ASSERT_TRUE(answered.wait(kWait)); // the keying's read: the rig transmits
    // A read of the test's own on the same link is answered after any further read the
    // keying asked for, so once it is in, the keying has had every answer it will get.
    client->readTx();
    ASSERT_TRUE(zvktest::waitUntil([&] { return answered.size() >= 2; }, kWait));
    EXPECT_EQ(started, 1);
    // No rig: starts at once.
    keying.rig = [] { return static_cast<RigControl *>(nullptr); };
    keying.startWhenRigReceives([&] { ++started; });
    EXPECT_EQ(started, 2);
}

TEST(CatKeyingRefused, ARigThatRefusesPttIsReported)
{
    RigctldPeer peer(QStringList{}); // the dummy rig without a PTT refuses it
    ASSERT_TRUE(peer.ready());
    auto client = zvktest::patientClient();
    ASSERT_TRUE(openRig(*client, peer));
    TxKeying keying;
    keying.rig = [&]() -> RigControl * { return client.get(); };
    keying.choice = [] { return KeyingChoice{KeyingLink::Cat, QString(), KeyingLine::Dtr}; };
    QSignalSpy failed(&keying, &TxKeying::failed);
    // key() still returns true. The refusal arrives later as a failed signal, and the release that
    // follows reports that the rig may still be transmitting.
    ASSERT_TRUE(keying.key());
    ASSERT_TRUE(failed.wait(kWait));
    const QString refused = failed.takeFirst()[0].toString();
    EXPECT_TRUE(refused.contains(QStringLiteral("pasar a transmisión"))) << refused.toStdString();
    keying.release();
    ASSERT_TRUE(failed.wait(kWait));
    const QString stillOn = failed.takeFirst()[0].toString();
    EXPECT_TRUE(stillOn.contains(QStringLiteral("puede seguir en transmisión"))) << stillOn.toStdString();
}

// ---- what the window shows ----------------------------------------------------------------

TEST(TxState, TableOfTransmitStates)
{
    struct Row
    {
        int state;
        bool down;
        const char *caption; // nullptr: unchanged
        const char *tune;
        int tuneDown;        // -1 unchanged
        bool stopTune, backToReceive;
        int colour;          // -1 unchanged
    };
    // Each row gives a state and its expected view: the TX button down or not, its caption, the
    // tune caption and whether tune is down, whether tune stops, whether to go back to receive,
    // and the receive colour. States 4 and 9 give the same view.
    const Row rows[] = {
        {0, false, "TX", "TUNE", 1, true, true, 0xFF0000},
        {1, true, "RX", "TUNE", 1, true, false, -1},
        {2, true, "ReqRX", nullptr, -1, false, false, 0x008000},
        {3, true, nullptr, "Wait", -1, false, false, -1},
        {4, true, "Tone", nullptr, 0, false, false, -1},
        {9, true, "Tone", nullptr, 0, false, false, -1},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.state);
        const TxStateView v = txStateView(r.state);
        EXPECT_EQ(v.btnTxDown, r.down);
        EXPECT_EQ(v.btnTxCaption, r.caption ? std::optional<QString>(QString::fromLatin1(r.caption)) : std::nullopt);
        EXPECT_EQ(v.tuneCaption, r.tune ? std::optional<QString>(QString::fromLatin1(r.tune)) : std::nullopt);
        EXPECT_EQ(v.tuneDown, r.tuneDown < 0 ? std::nullopt : std::optional<bool>(r.tuneDown == 1));
        EXPECT_EQ(v.stopTune, r.stopTune);
        EXPECT_EQ(v.backToReceive, r.backToReceive);
        EXPECT_EQ(v.rxColour, r.colour < 0 ? std::nullopt : std::optional<unsigned>(unsigned(r.colour)));
    }
}

TEST(TxState, TuneCountsTwentySecondsDown)
{
    TuneCountdown t;
    EXPECT_FALSE(t.running());
    // start sets 20 seconds left. Each tick returns the seconds left, 19 down to 1 while running;
    // the tick that reaches 0 stops the countdown, and later ticks stay at 0.
    t.start();
    EXPECT_EQ(t.left(), 20);
    for (int expected = 19; expected >= 1; --expected) {
        EXPECT_EQ(t.tick(), expected);
        EXPECT_TRUE(t.running());
    }
    EXPECT_EQ(t.tick(), 0);
    EXPECT_FALSE(t.running());
    EXPECT_EQ(t.tick(), 0);
}

} // namespace
