// The sound-card modem on a real sound server: a PulseAudio daemon of the test's own with a
// null sink, whose monitor the modem captures, so a PSK31 file played there is on the air.
#include "modem_recorder.h"
#include "radio/modem/modem_offline.h"
#include "radio/modem/sound_engine.h"
#include "support/pulse_server.h"
#include "support/qt_print.h"

#include <gtest/gtest.h>

using namespace zvk::modem;

using zvktest::PulseServer;

// After every transmission the modem receives again on the same card: a PSK31 call played
// into the sound server after one (and after switching the modem off and on) is decoded;
// a card plugged in meanwhile is listened to once receive is turned on again.
TEST(SoundCard, ReceivesAgainAfterEveryTransmission)
{
    PulseServer pulse;
    if (const QString why = pulse.start(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    const QString call = pulse.file(QStringLiteral("call.wav"));
    ASSERT_TRUE(offline::writeWav(call, offline::transmit(ModeBpsk, 31.25, 1000, "CQ DE EA4ZVK"), kModemRate));

    ModemControl modem(std::make_unique<SoundEngine>());
    Recorder rec(modem);
    modem.setDblSpeed(31.25);
    modem.setWSQLevel(0);
    modem.setWRxFreq(1000);
    modem.setWTxFreq(1000);
    modem.setBActive(true);
    ASSERT_TRUE(QTest::qWaitFor([] { return PulseServer::captureStreams() == 1; }, 30000));

    const auto hears = [&](const char *when) {
        rec.received.clear();
        EXPECT_TRUE(pulse.play(call)) << when;
        EXPECT_TRUE(QTest::qWaitFor([&] { return rec.received.contains("CQ DE EA4ZVK"); }, 30000))
            << when << ": received " << rec.received.toStdString();
    };
    hears("before transmitting");
    // The window's wake-up pulse: keyed and released at once.
    modem.setBTX(true);
    modem.setBTX(false);
    ASSERT_TRUE(rec.waitForReturns(1, 60000));
    hears("after the wake-up pulse");

    for (int round = 2; round <= 3; ++round) {
        ASSERT_TRUE(modem.canPlay());
        rec.outgoing = "TEST";
        modem.setBTX(true);
        modem.setBReqRX(true);
        ASSERT_TRUE(rec.waitForReturns(round, 60000)) << rec.events.join(' ').toStdString();
        EXPECT_EQ(PulseServer::captureStreams(), 1) << "after transmission " << round;
        hears(round == 2 ? "after the first transmission" : "after the second transmission");
    }

    modem.setBActive(false);
    modem.setBActive(true);
    ASSERT_TRUE(QTest::qWaitFor([] { return PulseServer::captureStreams() == 1; }, 30000));
    hears("after switching the modem off and on");

    // A card plugged in while the modem runs, made the system's default source: taken the
    // next time receive is turned on (Qt alone would keep the default it first saw).
    ASSERT_TRUE(PulseServer::plugIn(QStringLiteral("zvk_late")));
    modem.setBActive(false);
    modem.setBActive(true);
    ASSERT_TRUE(QTest::qWaitFor([] { return PulseServer::captureSources() == QStringList{"zvk_late_in"}; }, 30000))
        << PulseServer::captureSources().join(' ').toStdString();
    rec.received.clear();
    EXPECT_TRUE(pulse.play(call, QStringLiteral("zvk_late")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return rec.received.contains("CQ DE EA4ZVK"); }, 30000))
        << "from the new card: received " << rec.received.toStdString();
    EXPECT_EQ(rec.errors, QList<int>());
}
