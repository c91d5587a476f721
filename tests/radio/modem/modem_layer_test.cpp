// The modem layer over the loopback engine: event order, transmit paths, mode and speed
// rules, notches and frames.
#include "radio/modem/loopback_engine.h"
#include "radio/modem/modem_control.h"
#include "support/qt_print.h"
#include "modem_recorder.h"

#include <QCoreApplication>
#include <QTest>
#include <gtest/gtest.h>

using namespace zvk::modem;

namespace {

struct LoopbackModem : ::testing::Test
{
    // rec is built after modem because members initialise in declaration order and the Recorder
    // takes the modem; keep modem declared first.
    LoopbackModem() : modem(std::make_unique<LoopbackEngine>()), rec(modem)
    {
        modem.setWMode(ModeBpsk);
        modem.setDblSpeed(250);
        modem.setBActive(true);
    }
    ModemControl modem;
    Recorder rec;
};

} // namespace

TEST_F(LoopbackModem, TextHandedOverComesBackAndTheTransmissionEndsInTheRealOrder)
{
    rec.outgoing = "CQ DE EA4ZVK";
    modem.setBTX(true);
    modem.setBReqRX(true);   // a macro with <TX><RX>: return once the text is out
    EXPECT_TRUE(modem.bTX());
    EXPECT_TRUE(modem.bReqRX());
    // Waits until the layer has gone back to receive once.
    ASSERT_TRUE(rec.waitForReturns(1));
    EXPECT_EQ(rec.received, "CQ DE EA4ZVK");
    // The whole sequence: release comes only after the characters, and STATE0 last.
    EXPECT_EQ(rec.events, (QStringList{"PTT1", "STATE1", "STATE2", "CHARS", "PTT0", "STATE0"}));
    // No receive frequency is set here, so the first reported carrier is 1500.
    EXPECT_EQ(rec.carriers.value(0), 1500);
    // Both flags clear themselves on return.
    EXPECT_FALSE(modem.bTX());
    EXPECT_FALSE(modem.bReqRX());
    // Nothing more is asked for once the modem is back in receive: two more spectrum
    // frames (a frame's period is longer than a character's at this speed) ask nothing.
    const int asked = rec.requests;
    ASSERT_TRUE(rec.waitForFrames(2));
    EXPECT_EQ(rec.requests, asked);
}

TEST_F(LoopbackModem, TextTypedWhileTransmittingGoesOutInTurn)
{
    rec.outgoing = "AB";
    modem.setBTX(true);
    // Only the text given so far goes out; no requestRx has been made yet.
    ASSERT_TRUE(QTest::qWaitFor([&] { return rec.received == "AB"; }, 30000));
    // Still keyed with an empty buffer: it keeps asking until text arrives.
    EXPECT_TRUE(modem.bTX());
    const int asked = rec.requests;
    ASSERT_TRUE(QTest::qWaitFor([&] { return rec.requests > asked; }, 30000));
    // New text is given only after the fresh request, and requestRx after it, so the return must
    // wait for CD as well.
    rec.outgoing = "CD";
    modem.setBReqRX(true);
    ASSERT_TRUE(rec.waitForReturns(1));
    EXPECT_EQ(rec.received, "ABCD");
}

TEST_F(LoopbackModem, EventsAreDeliveredLaterNeverInsideTheCall)
{
    modem.setBTX(true);
    // setBTX returns before any event is recorded; the events arrive once the event loop runs.
    EXPECT_TRUE(rec.events.isEmpty());
    QCoreApplication::processEvents();
    EXPECT_EQ(rec.events.mid(0, 2), (QStringList{"PTT1", "STATE1"}));
}

TEST_F(LoopbackModem, ClearingTransmitStopsAtOnce)
{
    rec.outgoing = "A LONG TEXT THAT WILL NOT GO OUT";
    modem.setBTX(true);
    modem.setBTX(false);   // the once-per-show pulse
    EXPECT_FALSE(modem.bTX());
    ASSERT_TRUE(rec.waitForReturns(1));
    // No STATE2 and no echo: none of the text was sent.
    EXPECT_EQ(rec.events, (QStringList{"PTT1", "STATE1", "PTT0", "STATE0"}));
    EXPECT_TRUE(rec.received.isEmpty());
}

TEST_F(LoopbackModem, ToneKeysAndReturnToReceiveEndsIt)
{
    modem.SendTone();
    EXPECT_TRUE(modem.bTX());
    // Waits for PTT1 and STATE4 before asking for receive.
    ASSERT_TRUE(QTest::qWaitFor([&] { return rec.events.size() >= 2; }, 30000));
    modem.setBReqRX(true);
    ASSERT_TRUE(rec.waitForReturns(1));
    EXPECT_EQ(rec.events, (QStringList{"PTT1", "STATE4", "PTT0", "STATE0"}));
    // A tone never asks for characters.
    EXPECT_EQ(rec.requests, 0);
}

TEST_F(LoopbackModem, SwitchingOffWhileTransmittingReleases)
{
    modem.setBTX(true);
    modem.setBActive(false);
    ASSERT_TRUE(rec.waitForReturns(1));
    EXPECT_EQ(rec.events.last(), "STATE0");
    EXPECT_TRUE(rec.events.contains("PTT0"));
    // Switched off, a transmission cannot start.
    modem.setBTX(true);
    EXPECT_FALSE(modem.bTX());
}

TEST_F(LoopbackModem, ExperimentalModesKeyLikeTheOthers)
{
    for (int mode : {ModeGmskExperiment, ModeFskExperiment, ModeFskWideExperiment, ModeBpskExperiment}) {
        // One fixture serves all four modes, so the recorder is reset by hand each time.
        rec.errors.clear();
        rec.events.clear();
        rec.returns = 0;
        rec.outgoing = QStringLiteral("CQ");
        modem.setWMode(mode);
        modem.setBTX(true);
        EXPECT_TRUE(modem.bTX()) << mode;
        modem.setBReqRX(true);
        ASSERT_TRUE(rec.waitForReturns(1)) << mode;
        // endsWith rather than equality: received keeps the echoes of the earlier modes.
        EXPECT_TRUE(rec.received.endsWith(QStringLiteral("CQ"))) << mode;
        EXPECT_TRUE(rec.errors.isEmpty()) << mode;
        EXPECT_EQ(rec.events.first(), "PTT1") << mode;
        EXPECT_EQ(rec.events.mid(rec.events.size() - 2), (QStringList{"PTT0", "STATE0"})) << mode;
    }
}

TEST_F(LoopbackModem, AModeOutsideTheTableReportsUnsupportedAndNeverKeys)
{
    // 11 and -1 both lie outside the mode table.
    for (int mode : {11, -1}) {
        rec.errors.clear();
        rec.events.clear();
        modem.setWMode(mode);
        modem.setBTX(true);
        modem.SendTone();
        // Lets the posted events arrive; the three calls together must yield exactly one
        // ErrUnsupportedMode.
        ASSERT_TRUE(rec.waitForPosted());
        EXPECT_EQ(rec.errors, QList<int>{ErrUnsupportedMode}) << mode;
        EXPECT_FALSE(rec.events.contains("PTT1")) << mode;
        EXPECT_FALSE(modem.bTX());
    }
}

TEST_F(LoopbackModem, AModeOutsideTheTableChosenWhileTransmittingReleasesTheTransmitter)
{
    modem.setBTX(true);
    // Chosen while keyed; the layer must release on its own.
    modem.setWMode(11);
    ASSERT_TRUE(rec.waitForReturns(1));
    EXPECT_EQ(rec.events.mid(rec.events.size() - 2), (QStringList{"PTT0", "STATE0"}));
}

TEST(ModemSpeeds, ModeChangeKeepsASpeedThatFitsAndOtherwiseFallsBack)
{
    ModemControl modem(std::make_unique<LoopbackEngine>());
    Recorder rec(modem);
    struct Step
    {
        const char *what;
        int mode;          // -1: leave the mode
        double speed;      // 0: leave the speed
        double expected;
        bool error;
    };
    // A refused speed keeps the previous one and reports ErrUnsupportedSpeed ("RTTY refuses 31.25"
    // stays at 110); a mode change that cannot run the speed falls back silently, as GMSK going
    // from 32 to 31.25.
    const Step steps[] = {
        {"BPSK starts at 31.25", ModeBpsk, 0, 31.25, false},
        {"QPSK keeps 31.25", ModeQpskUsb, 0, 31.25, false},
        {"QPSK at 125", -1, 125, 125, false},
        {"RTTY cannot run 125: 45.45", ModeRttyLsb, 0, 45.45, false},
        {"RTTY at 110", -1, 110, 110, false},
        {"RTTY refuses 31.25", -1, 31.25, 110, true},
        {"RTTY/U keeps 110", ModeRttyUsb, 0, 110, false},
        {"MFSK falls back to 15.625", ModeMfskUsb, 0, 15.625, false},
        {"MFSK at 21.533", -1, 21.533, 21.533, false},
        {"MFSK8 at 7.8125", -1, 7.8125, 7.8125, false},
        {"MFSK4 at 3.9063", -1, 3.9063, 3.9063, false},
        {"MFSK32 at 32", -1, 32, 32, false},
        {"MFSK refuses 20", -1, 20, 32, true},
        {"GMSK cannot run 32: 31.25", ModeGmskExperiment, 0, 31.25, false},
        {"GMSK at 250", -1, 250, 250, false},
        {"MFSK cannot run 250: 15.625", ModeMfskUsb, 0, 15.625, false},
        {"MFSK at 21.533", -1, 21.533, 21.533, false},
        {"BPSK cannot run 21.533: 31.25", ModeBpsk, 0, 31.25, false},
        {"MFSK at 15.625", ModeMfskLsb, 15.625, 15.625, false},
        {"BPSK keeps 15.625", ModeBpsk, 0, 15.625, false},
        {"BPSK at 93.75", -1, 93.75, 93.75, false},
    };
    // Steps run in order on one modem, each starting from the previous step's mode and speed.
    for (const Step &s : steps) {
        rec.errors.clear();
        if (s.mode >= 0)
            modem.setWMode(s.mode);
        if (s.speed > 0)
            modem.setDblSpeed(s.speed);
        // Lets posted error events reach the recorder before rec.errors is read.
        QCoreApplication::processEvents();
        EXPECT_DOUBLE_EQ(modem.dblSpeed(), s.expected) << s.what;
        // Compared as std::vector: Qt's comparison of two empty lists passes a null pointer on.
        const QList<int> expected = s.error ? QList<int>{ErrUnsupportedSpeed} : QList<int>{};
        EXPECT_EQ(std::vector<int>(rec.errors.begin(), rec.errors.end()),
                  std::vector<int>(expected.begin(), expected.end()))
            << s.what;
    }
}

TEST(ModemSettings, SoundRateTakesOnlyTheRatesTheModemRuns)
{
    ModemControl modem(std::make_unique<LoopbackEngine>());
    // 11025 is the default.
    EXPECT_EQ(modem.wSoundRate(), 11025);
    for (int rate : {8000, 12000, 48000, 11025}) {
        modem.setWSoundRate(rate);
        EXPECT_EQ(modem.wSoundRate(), rate);
    }
    // The last accepted rate was 11025, so each refused rate leaves 11025 in place.
    for (int rate : {44100, 0, -1, 96000}) {
        modem.setWSoundRate(rate);
        EXPECT_EQ(modem.wSoundRate(), 11025) << rate;
    }
    // Levels are kept within their ranges.
    modem.setWModGain(40000);
    // Gain clamps to 0..32767 and squelch to no less than 0.
    EXPECT_EQ(modem.wModGain(), 32767);
    modem.setWModGain(-5);
    EXPECT_EQ(modem.wModGain(), 0);
    modem.setWSQLevel(-100);
    EXPECT_EQ(modem.wSQLevel(), 0);
    modem.setWRxFreq(10);
    // The receive frequency clamps up to 100 Hz.
    EXPECT_EQ(modem.wRxFreq(), 100);
}

TEST(ModemText, CharactersTheModeCannotSendNeverReachTheEngine)
{
    ModemControl modem(std::make_unique<LoopbackEngine>());
    Recorder rec(modem);
    modem.setWMode(ModeRttyUsb);
    modem.setDblSpeed(110);
    modem.setBActive(true);
    // Lowercase passes in RTTY; ñ and @ do not.
    EXPECT_TRUE(modem.CanSend("CQ 599 de ea4zvk?"));
    EXPECT_FALSE(modem.CanSend(QString::fromUtf8("ñ")));
    EXPECT_FALSE(modem.CanSend("@"));
    // Only the sendable characters reach the engine, and the echo comes back as AB.
    modem.SendText(QString::fromUtf8("añ@b"));
    modem.setBTX(true);
    modem.setBReqRX(true);
    ASSERT_TRUE(rec.waitForReturns(1));
    EXPECT_EQ(rec.received, "AB");

    modem.setWMode(ModeBpsk);
    // BPSK takes ñ, @ and ~, but not a CJK character.
    EXPECT_TRUE(modem.CanSend(QString::fromUtf8("ñ@~")));
    EXPECT_FALSE(modem.CanSend(QString::fromUtf8("日")));
}

TEST_F(LoopbackModem, NotchesAreAddedOnceAndDeletedByIndexOrAll)
{
    modem.AddNotchFreq(1000);
    modem.AddNotchFreq(1200);
    // The second 1000 is ignored, and so are 0 and 5000.
    modem.AddNotchFreq(1000);
    modem.AddNotchFreq(0);
    modem.AddNotchFreq(5000);
    EXPECT_EQ(modem.notches(), (QVector<int>{1000, 1200}));
    // Index 5 is past the end and removes nothing; index 0 removes 1000.
    modem.DeleteNotch(5);
    modem.DeleteNotch(0);
    EXPECT_EQ(modem.notches(), QVector<int>{1200});
    modem.AddNotchFreq(800);
    // -1 clears every notch.
    modem.DeleteNotch(-1);
    EXPECT_TRUE(modem.notches().isEmpty());
}

TEST_F(LoopbackModem, SpectrumFramesAlwaysWaveFramesOnlyWhenCollected)
{
    ASSERT_TRUE(QTest::qWaitFor([&] { return rec.fftFrames >= 2; }, 30000));
    // Without a collect type, only spectrum frames come.
    EXPECT_EQ(rec.waveFrames, 0);
    EXPECT_GT(rec.lastFrame.binHz, 0.f);
    modem.setWCollectType(2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return rec.waveFrames >= 2; }, 30000));
    // While sending, the synthetic band shows the signal at the marker.
    modem.setWRxFreq(1000);
    modem.setBTX(true);
    // Waits for a frame whose sn is 37, which the loopback reports while sending.
    ASSERT_TRUE(QTest::qWaitFor([&] { return rec.lastFrame.sn == 37; }, 30000));
    const auto &f = rec.lastFrame;
    // At the 1000 Hz marker the band stands more than 30 dB above 2000 Hz.
    EXPECT_GT(f.db[int(1000 / f.binHz)], f.db[int(2000 / f.binHz)] + 30);
    // wSN follows the sn of the frames.
    EXPECT_EQ(modem.wSN(), 37);
}

namespace {
// An engine the test speaks for: the characters it says were received or echoed, and its
// transmit state, reach the modem layer as an engine's events do.
struct VoiceEngine : ModemEngine
{
    // Kept so the test can raise the layer's events itself.
    ModemEngineSink *sink = nullptr;
    void setSink(ModemEngineSink *s) override { sink = s; }
    // Every command is ignored; only what the test drives reaches the layer.
    void configure(const ModemSettings &) override {}
    void startTx() override {}
    void requestRx() override {}
    void abortTx() override {}
    void sendTone() override {}
    void queueText(const QString &) override {}
    void txCharAnswered() override {}
    // Every character counts as sendable.
    bool canSend(QChar) const override { return true; }
    // Hands each character to rxChar in turn, as a receive or an echo would.
    void say(const QString &text)
    {
        for (QChar c : text)
            sink->rxChar(c);
    }
};
} // namespace

// The echo of a transmission starts on a line of its own, and so does what is received
// after it; a line that already ended gets no empty one.
TEST(ReceiveText, TheEchoAndTheReplyEachStartOnALineOfTheirOwn)
{
    // The raw pointer is taken before ownership moves into ModemControl, so the test can still
    // drive the engine.
    auto owned = std::make_unique<VoiceEngine>();
    VoiceEngine *engine = owned.get();
    ModemControl modem(std::move(owned));
    Recorder rec(modem);
    modem.setBActive(true);
    engine->say("Fin.");
    engine->sink->txState(TxTransmit);
    engine->say("CQ CQ");
    engine->sink->txState(TxReceive);
    engine->say("EA4ZVK DE EA1AA\r\n");
    engine->sink->txState(TxTransmit);
    engine->say("R R");
    ASSERT_TRUE(rec.waitForPosted());
    // A \r comes before CQ CQ when transmit starts and before EA4ZVK on return to receive; the
    // reply ends in \r\n, so R R gets no extra line break.
    EXPECT_EQ(rec.received, QString("Fin.\rCQ CQ\rEA4ZVK DE EA1AA\r\nR R"));
}
