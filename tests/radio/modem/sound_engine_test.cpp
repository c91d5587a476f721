// The sound-card modem behind the layer, with no sound card: missing cards are reported
// once, and transmission still runs its whole course in the same event order as the
// loopback engine.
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

TEST(SoundEngine, TransmissionRunsTheSameCourseAsTheLoopback)
{
    struct Case
    {
        int mode;
        double speed;
        QString echo;
    };
    for (const Case &c : {Case{ModeBpsk, 250, "CQ DE EA4ZVK"}, Case{ModeRttyUsb, 110, "CQ DE EA4ZVK"}}) {
        QString soundText, loopText;
        const QStringList sound = runSession(cardless(), c.mode, c.speed, &soundText);
        const QStringList loop = runSession(std::make_unique<LoopbackEngine>(), c.mode, c.speed, &loopText);
        EXPECT_EQ(sound, loop) << c.mode;
        EXPECT_EQ(sound, (QStringList{"PTT1", "STATE1", "STATE2", "CHARS", "PTT0", "STATE0", "PTT1", "STATE4",
                                      "PTT0", "STATE0"}));
        EXPECT_EQ(soundText, c.echo);
        EXPECT_EQ(loopText, c.echo);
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
