// The sound-card modem behind the layer, with no sound card: missing cards are reported
// once, the modem stays usable for receiving, and nothing is ever keyed.
#include "modem_recorder.h"
#include "radio/modem/loopback_engine.h"
#include "radio/modem/modem_control.h"
#include "radio/modem/sound_engine.h"
#include "support/qt_print.h"

#include <gtest/gtest.h>

using namespace zvk::modem;

namespace {

std::unique_ptr<ModemEngine> cardless()
{
    auto engine = std::make_unique<SoundEngine>();
    engine->setDevices(QStringLiteral("no such card"), QStringLiteral("no such card either"));
    return engine;
}

// A macro with <TX><RX> and the text "CQ DE EA4ZVK", then the tone ended by bReqRX.
QStringList runSession(std::unique_ptr<ModemEngine> engine, int mode, double speed, QString *received)
{
    ModemControl modem(std::move(engine));
    Recorder rec(modem);
    modem.setWMode(mode);
    modem.setDblSpeed(speed);
    modem.setBActive(true);
    rec.outgoing = "CQ DE EA4ZVK";
    modem.setBTX(true);
    modem.setBReqRX(true);
    EXPECT_TRUE(rec.waitForReturns(1, 20000));
    const qsizetype beforeTone = rec.events.size();
    modem.SendTone();
    // The tone is up (keyed, in its state) before it is ended.
    EXPECT_TRUE(QTest::qWaitFor([&] { return rec.events.size() >= beforeTone + 2; }, 20000));
    modem.setBReqRX(true);
    EXPECT_TRUE(rec.waitForReturns(2, 20000));
    *received = rec.received;
    return rec.events;
}

} // namespace

TEST(SoundEngine, MissingCardsAreReportedOnceAndTheModemStaysUsable)
{
    ModemControl modem(cardless());
    Recorder rec(modem);
    modem.setBActive(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return rec.errors.size() >= 2; }, 30000));
    modem.setBActive(false);
    modem.setBActive(true);
    modem.setBActive(false);
    modem.setBActive(true);
    // Switching off waits for the audio thread, so the last start has tried the cards;
    // what it reported has been posted before the marker.
    modem.setBActive(false);
    ASSERT_TRUE(rec.waitForPosted());
    std::sort(rec.errors.begin(), rec.errors.end());
    EXPECT_EQ(rec.errors, (QList<int>{ErrNoInputDevice, ErrNoOutputDevice}));
    EXPECT_FALSE(errorText(ErrNoInputDevice).isEmpty());
    EXPECT_NE(errorText(ErrNoInputDevice), errorText(ErrNoOutputDevice));
}

// With no card to play to, a transmission, a macro's <TX> and the tone key nothing: no
// push-to-talk, no state change, no echo (a keyed transmitter would go on the air
// silent). The loopback, which has no card by design, runs the whole course.
TEST(SoundEngine, WithoutAPlaybackCardNothingIsKeyed)
{
    for (const auto &[mode, speed] : {std::pair{int(ModeBpsk), 250.0}, std::pair{int(ModeRttyUsb), 110.0}}) {
        ModemControl modem(cardless());
        Recorder rec(modem);
        modem.setWMode(mode);
        modem.setDblSpeed(speed);
        modem.setBActive(true);
        EXPECT_FALSE(modem.canPlay());
        rec.outgoing = "CQ DE EA4ZVK";
        modem.setBTX(true);
        EXPECT_FALSE(modem.bTX());
        modem.setBReqRX(true);
        modem.SendTone();
        EXPECT_FALSE(modem.bTX());
        modem.setBActive(false); // waits for the audio thread: all it reported is posted
        ASSERT_TRUE(rec.waitForPosted());
        EXPECT_EQ(rec.events, QStringList()) << mode;
        EXPECT_EQ(rec.received, QString()) << mode;
        EXPECT_TRUE(rec.errors.contains(ErrNoOutputDevice)) << mode;

        QString loopText;
        EXPECT_EQ(runSession(std::make_unique<LoopbackEngine>(), mode, speed, &loopText),
                  (QStringList{"PTT1", "STATE1", "STATE2", "CHARS", "PTT0", "STATE0", "PTT1", "STATE4", "PTT0", "STATE0"}));
        EXPECT_EQ(loopText, "CQ DE EA4ZVK");
    }
}

TEST(SoundEngine, AModeOutsideTheTableNeverKeys)
{
    ModemControl modem(cardless());
    Recorder rec(modem);
    modem.setWMode(11);
    modem.setBActive(true);
    modem.setBTX(true);
    modem.SendTone();
    ASSERT_TRUE(rec.waitForPosted());
    EXPECT_TRUE(rec.errors.contains(ErrUnsupportedMode));
    EXPECT_FALSE(rec.events.contains("PTT1"));
}
