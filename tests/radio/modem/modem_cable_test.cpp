// Two modem layers over the real signal processing, joined by a virtual audio cable: what
// one sends, the other receives through its events (text, carrier, S/N, spectrum), while
// only the sender keys.
#include "modem_recorder.h"
#include "radio/modem/dsp_modem.h"
#include "radio/modem/modem_control.h"
#include "support/qt_print.h"

#include <QTimer>
#include <gtest/gtest.h>
#include <random>

using namespace zvk::modem;

namespace {

// DspModem behind the layer, its transmit audio going to the other end's receive (plus a
// little noise), four times faster than real time.
class CableEngine : public ModemEngine
{
public:
    CableEngine()
    {
        QObject::connect(&m_clock, &QTimer::timeout, [this] { tick(); });
        m_clock.start(5);
    }
    void connectTo(CableEngine *peer) { m_peer = peer; }
    void setSink(ModemEngineSink *sink) override { m_dsp = std::make_unique<DspModem>(sink); }
    void configure(const ModemSettings &s) override { m_dsp->configure(s); }
    void startTx() override { m_dsp->startTx(); }
    void requestRx() override { m_dsp->requestRx(); }
    void abortTx() override { m_dsp->abortTx(); }
    void sendTone() override { m_dsp->sendTone(); }
    void queueText(const QString &t) override { m_dsp->queueText(t); }
    void txCharAnswered() override { m_dsp->txCharAnswered(); }
    bool canSend(QChar c) const override { return m_dsp->canSend(c); }

private:
    void tick()
    {
        float block[160];
        m_dsp->produceTx(block, 160);
        std::normal_distribution<float> noise(0.f, 0.01f);
        for (float &v : block)
            v += noise(m_rng);
        if (m_peer)
            m_peer->m_dsp->processRx(block, 160);
    }
    std::unique_ptr<DspModem> m_dsp;
    CableEngine *m_peer = nullptr;
    QTimer m_clock;
    std::mt19937 m_rng{3};
};

} // namespace

TEST(Cable, TheOtherEndReadsTheTextAndSeesTheCarrier)
{
    auto a = std::make_unique<CableEngine>(), b = std::make_unique<CableEngine>();
    a->connectTo(b.get());
    b->connectTo(a.get());
    ModemControl sender(std::move(a)), receiver(std::move(b));
    Recorder tx(sender), rx(receiver);
    for (ModemControl *m : {&sender, &receiver}) {
        m->setWMode(ModeBpsk);
        m->setDblSpeed(125);
        m->setBActive(true);
    }
    sender.setWRxFreq(1520);
    sender.setBNET(false);
    sender.setWTxFreq(1520);
    receiver.setWRxFreq(1500);   // the receiver's marker 20 Hz off; AFC on
    receiver.setWCollectType(1);
    tx.outgoing = "CQ DE EA4ZVK K";
    sender.setBTX(true);
    sender.setBReqRX(true);
    ASSERT_TRUE(tx.waitForReturns(1, 20000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return rx.received.contains("K K"); }, 30000));
    EXPECT_EQ(rx.received, "CQ DE EA4ZVK K");
    EXPECT_EQ(tx.received, "CQ DE EA4ZVK K");   // the sender's own echo
    EXPECT_FALSE(rx.events.contains("PTT1"));
    ASSERT_FALSE(rx.carriers.isEmpty());
    EXPECT_NEAR(rx.carriers.last(), 1520, 2);
    EXPECT_GT(rx.fftFrames, 10);
    EXPECT_GT(rx.waveFrames, 10);
    const auto &f = rx.lastFrame;
    EXPECT_GT(f.db[int(1520 / f.binHz)], f.db[int(2500 / f.binHz)] + 20);
}

TEST(Cable, TheSignalToNoiseFigureRisesWithASignal)
{
    auto a = std::make_unique<CableEngine>(), b = std::make_unique<CableEngine>();
    a->connectTo(b.get());
    ModemControl sender(std::move(a)), receiver(std::move(b));
    Recorder rx(receiver);
    receiver.setBActive(true);
    sender.setBActive(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return rx.fftFrames >= 8; }, 30000));
    QCoreApplication::processEvents();
    EXPECT_LE(receiver.wSN(), 26 + 3);   // noise only
    sender.SendTone();
    ASSERT_TRUE(QTest::qWaitFor([&] { return receiver.wSN() == 37; }, 30000));   // a strong carrier
    sender.setBReqRX(true);
}
