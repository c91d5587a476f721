// The modem's signal processing on its own: keying around the whole signal, transmit
// level, tone, notches, spectrum frames, transmitting on the tracked carrier.
#include "radio/modem/dsp_modem.h"
#include "radio/modem/modem_offline.h"
#include "support/qt_print.h"

#include <gtest/gtest.h>
#include <cmath>

using namespace zvk::modem;

namespace {

// Records what DspModem reports: PTT and transmit-state events tagged with the sample index the
// driver last put in now, received characters, carriers and spectrum frames; requested flags a
// pending txCharRequest for runTx to answer.
struct Sink : ModemEngineSink
{
    qsizetype now = 0;   // sample index the driver is at
    // Each event name paired with the value of now when it arrived, so tests can compare keying
    // times with sample positions.
    QList<QPair<QString, qsizetype>> events;
    QString text;
    bool requested = false;
    QList<SpectrumFrame> frames;
    QList<int> carriers;
    void txCharRequest() override { requested = true; }
    void ptt(bool on) override { events.append({on ? "PTT1" : "PTT0", now}); }
    void txState(int s) override { events.append({QString("STATE%1").arg(s), now}); }
    void rxChar(QChar c) override { text += c; }
    void rxCarrier(int hz) override { carriers << hz; }
    void signalToNoise(int) override {}
    void spectrum(const SpectrumFrame &f) override { frames << f; }
    void wave(const WaveFrame &) override {}
    void error(int) override {}
    // Event names alone, in arrival order, for comparing a whole sequence at once.
    QStringList order() const
    {
        QStringList names;
        for (const auto &e : events)
            names << e.first;
        return names;
    }
    // Sample index of the first event with that name, or -1 if it never came; a repeated event
    // reports only its first time.
    qsizetype at(const QString &event) const
    {
        for (const auto &e : events)
            if (e.first == event)
                return e.second;
        return -1;
    }
};

// An active modem with receive and transmit both at hz, net off and squelch 0; net off keeps
// transmit at txFreq instead of the tracked carrier.
ModemSettings settings(int mode, double speed, int hz)
{
    ModemSettings s;
    s.active = true;
    s.mode = mode;
    s.speed = speed;
    s.rxFreq = s.txFreq = hz;
    s.net = false;
    s.squelch = 0;
    return s;
}

// Runs the transmitter until it is back in receive; returns every sample produced.
QVector<float> runTx(DspModem &m, Sink &sink, qsizetype limit = kModemRate * 60)
{
    QVector<float> out;
    while (out.size() < limit) {
        const qsizetype at = out.size();
        // Grows by 128 samples a pass, so sink.now always holds the index of the current block's
        // first sample.
        out.resize(at + 128);
        sink.now = at;
        m.produceTx(out.data() + at, 128);
        // A character request raised in this block is answered right after it, as a window would;
        // the text must already be queued.
        if (sink.requested) {
            sink.requested = false;
            m.txCharAnswered();
        }
        // Stops once the last event is STATE0; limit, sixty seconds of samples by default, bounds
        // a transmitter that never returns.
        if (!sink.events.isEmpty() && sink.events.last().first == "STATE0")
            break;
    }
    return out;
}

float peakOf(const QVector<float> &x)
{
    // Starts at 0, so an empty vector gives 0.
    float p = 0;
    for (float v : x)
        p = std::max(p, std::abs(v));
    return p;
}

// Counts rising zero crossings, one per cycle, in count samples from from; 100 crossings in 7000
// samples give 100 * kModemRate / 7000 Hz.
double toneFrequency(const QVector<float> &x, qsizetype from, qsizetype count)
{
    int crossings = 0;
    for (qsizetype i = from + 1; i < from + count; ++i)
        if (x[i - 1] < 0 && x[i] >= 0)
            ++crossings;
    return crossings * double(kModemRate) / double(count);
}

} // namespace

TEST(Keying, TheTransmitterIsKeyedForTheWholeSignalAndTheCardsBuffer)
{
    for (int mode : {ModeBpsk, ModeQpskUsb, ModeRttyUsb}) {
        Sink sink;
        DspModem m(&sink);
        // RTTY runs at 45.45 baud, the PSK modes at 31.25.
        m.configure(settings(mode, mode == ModeRttyUsb ? 45.45 : 31.25, 1500));
        m.setTailSamples(1200);
        m.queueText("TEST");
        m.startTx();
        // requestRx straight after startTx: return to receive once the queued text is out.
        m.requestRx();
        const QVector<float> y = runTx(m, sink);
        qsizetype first = -1, last = -1;
        for (qsizetype i = 0; i < y.size(); ++i)
            if (y[i] != 0.f) {
                if (first < 0)
                    first = i;
                last = i;
            }
        ASSERT_GE(first, 0);
        EXPECT_EQ(sink.at("PTT1"), 0) << mode;
        // Released while producing the block in which the tail ends.
        EXPECT_GE(sink.at("PTT0") + 128, last + 1200) << mode;
        EXPECT_LT(sink.at("PTT0"), last + 1200 + 128) << mode;
        // Clean start and end: the carrier fades in and out.
        EXPECT_LT(std::abs(y[first]), 0.05f) << mode;
        EXPECT_LT(std::abs(y[last]), 0.05f) << mode;
        EXPECT_EQ(sink.text, "TEST") << mode;   // the echo
        // Both state changes fall between keying and release, and STATE0 comes only after PTT0.
        EXPECT_EQ(sink.order(), (QStringList{"PTT1", "STATE1", "STATE2", "PTT0", "STATE0"})) << mode;
    }
}

TEST(Keying, ReturnToReceiveWaitsForTextHandedOverAfterTheRequest)
{
    Sink sink;
    DspModem m(&sink);
    m.configure(settings(ModeBpsk, 250, 1500));
    m.startTx();
    // One second of samples at 250 baud leaves the preamble with a character request pending.
    QVector<float> y(kModemRate);
    m.produceTx(y.data(), int(y.size()));   // preamble; a request is outstanding
    ASSERT_TRUE(sink.requested);
    m.requestRx();
    m.queueText("LATE");   // the window answers the request with text
    // Cleared by hand because runTx is not the one answering this request.
    sink.requested = false;
    m.txCharAnswered();
    runTx(m, sink);
    EXPECT_EQ(sink.text, "LATE");
}

TEST(TransmitLevel, FollowsTheModulationGain)
{
    struct Case
    {
        int gain;
        float peak;
    };
    // Peak scales as gain / 32767: 16384 gives about 0.5, 3277 about 0.1, and 0 gives silence.
    for (const Case &c : {Case{32767, 1.f}, Case{16384, 0.5f}, Case{3277, 0.1f}, Case{0, 0.f}}) {
        Sink sink;
        DspModem m(&sink);
        ModemSettings s = settings(ModeBpsk, 31.25, 1500);
        s.modGain = c.gain;
        m.configure(s);
        m.queueText("LEVEL");
        m.startTx();
        m.requestRx();
        EXPECT_NEAR(peakOf(runTx(m, sink)), c.peak, 0.01f) << c.gain;
    }
}

TEST(Tone, ACarrierAtTheTransmitFrequencyUntilReturnToReceive)
{
    Sink sink;
    DspModem m(&sink);
    m.configure(settings(ModeRttyUsb, 45.45, 1275));
    m.sendTone();
    QVector<float> y(kModemRate);
    m.produceTx(y.data(), int(y.size()));
    // Counts over 7000 samples after the first 400, within 3 Hz of the asked 1275.
    EXPECT_NEAR(toneFrequency(y, 400, 7000), 1275, 3);
    // With the gain settings() leaves alone, the tone peaks at half scale.
    EXPECT_NEAR(peakOf(y), 0.5f, 0.01f);
    m.requestRx();
    // Checked before any more audio is produced, so the tone's release and return happen within
    // requestRx itself.
    EXPECT_EQ(sink.order(), (QStringList{"PTT1", "STATE4", "PTT0", "STATE0"}));
    m.produceTx(y.data(), int(y.size()));
    EXPECT_EQ(peakOf(y), 0.f);
}

TEST(Net, TransmitsOnTheCarrierTheAfcFound)
{
    Sink sink;
    DspModem m(&sink);
    // txFreq stays 1500; the tone must follow the 1520 Hz the receiver found instead.
    ModemSettings s = settings(ModeBpsk, 31.25, 1500);
    s.net = true;
    m.configure(s);
    const auto signal = offline::transmit(ModeBpsk, 31.25, 1520, "CQ CQ DE EA4ZVK");
    m.processRx(signal.constData(), int(signal.size()));
    EXPECT_NEAR(m.rxCarrier(), 1520, 1.0);
    m.sendTone();
    QVector<float> y(kModemRate);
    m.produceTx(y.data(), int(y.size()));
    EXPECT_NEAR(toneFrequency(y, 400, 7000), 1520, 3);
}

TEST(Notch, TakesOutAnInterferingCarrierAndTheTextStillReads)
{
    const QString text = "CQ CQ DE EA4ZVK K";
    QVector<float> x = offline::transmit(ModeBpsk, 31.25, 1500, text);
    // Adds a 0.3-amplitude carrier at 1620 Hz, 120 Hz above the 1500 Hz signal.
    for (qsizetype i = 0; i < x.size(); ++i)
        x[i] += 0.3f * float(std::sin(6.283185307179586 * 1620.0 * double(i) / kModemRate));
    // Level in the latest frame at the bin nearest hz, the bin index being hz / binHz rounded.
    auto spectrumAt = [](const Sink &sink, double hz) {
        const SpectrumFrame &f = sink.frames.last();
        return f.db[int(std::lround(hz / f.binHz))];
    };
    Sink plain, notched;
    DspModem a(&plain), b(&notched);
    ModemSettings s = settings(ModeBpsk, 31.25, 1500);
    a.configure(s);
    s.notches = {1620};
    b.configure(s);
    a.processRx(x.constData(), int(x.size()));
    b.processRx(x.constData(), int(x.size()));
    // The notch must lower 1620 Hz by more than 20 dB against the plain receiver while the text
    // still reads exactly.
    EXPECT_GT(spectrumAt(plain, 1620) - spectrumAt(notched, 1620), 20.f);
    EXPECT_EQ(notched.text, text);
}

TEST(Spectrum, FramesShowATonesFrequencyAndLevel)
{
    Sink sink;
    DspModem m(&sink);
    m.configure(settings(ModeBpsk, 31.25, 1500));
    QVector<float> x(kModemRate);
    for (qsizetype i = 0; i < x.size(); ++i)
        x[i] = 0.25f * float(std::sin(6.283185307179586 * 1000.0 * double(i) / kModemRate));
    m.processRx(x.constData(), int(x.size()));
    ASSERT_GE(sink.frames.size(), 6);   // a frame every 1024 samples
    const SpectrumFrame &f = sink.frames.last();
    const auto peak = std::max_element(f.db.begin(), f.db.end()) - f.db.begin();
    EXPECT_NEAR(peak * f.binHz, 1000, f.binHz);
    // A 0.25-amplitude sine reads as 20 * log10(0.25), about -12 dB, within 2 dB.
    EXPECT_NEAR(f.db[peak], 20 * std::log10(0.25), 2.0);
    EXPECT_NEAR(f.level, 0.25f, 0.01f);
    // The bins run from 0 up to half the sample rate.
    EXPECT_NEAR(f.binHz * (f.db.size() - 1), kModemRate / 2.0, 1.0);
}

TEST(RttySense, MarkIsTheUpperToneOnUsbAndTheLowerOnLsb)
{
    // The transmission opens with steady mark.
    struct Case
    {
        int mode;
        double mark;
    };
    // Centre 1500: mark sits 85 Hz above on USB (1585) and 85 Hz below on LSB (1415), checked
    // within 8 Hz.
    for (const Case &c : {Case{ModeRttyUsb, 1585}, Case{ModeRttyLsb, 1415}}) {
        const auto y = offline::transmit(c.mode, 45.45, 1500, "RY");
        // A short window, 1200 samples from sample 100, so it stays inside the opening mark.
        EXPECT_NEAR(toneFrequency(y, 100, 1200), c.mark, 8) << c.mode;
    }
}
