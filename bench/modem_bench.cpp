// Cost of receiving in real time: share of one core the modem takes to receive a minute of
// sound-card audio at 11,025 Hz (resampling, notch-free front end, spectrum for the
// waterfall and the demodulator), per mode, with a signal in noise.
#include "bench_util.h"

#include "radio/modem/dsp_blocks.h"
#include "radio/modem/dsp_modem.h"
#include "radio/modem/modem_offline.h"

#include <QCoreApplication>
#include <cmath>
#include <random>

using namespace zvk::modem;

namespace {

// Sink for the engine's callbacks: it counts received characters and spectrum frames and drops
// every other callback.
struct CountingSink : ModemEngineSink
{
    long chars = 0, frames = 0;
    void txCharRequest() override {}
    void ptt(bool) override {}
    void txState(int) override {}
    void rxChar(QChar) override { ++chars; }
    void rxCarrier(int) override {}
    void signalToNoise(int) override {}
    void spectrum(const SpectrumFrame &) override { ++frames; }
    void wave(const WaveFrame &) override {}
    void error(int) override {}
};

constexpr int kCardRate = 11025;
constexpr int kSeconds = 60;

// Transmits the repeated CQ text (at least 600 characters) in the given mode and fixes it at
// kSeconds of samples at kModemRate. It then adds Gaussian noise of standard deviation 0.05 from a
// generator seeded with 1 and resamples the result to the card's 11,025 Hz.
QVector<float> cardAudio(int mode, double speed)
{
    QString text;
    while (text.size() < 600)
        text += QStringLiteral("CQ CQ DE EA4ZVK EA4ZVK PSE K ");
    QVector<float> x = offline::transmit(mode, speed, 1500, text);
    // resize pads a short transmission with zeros and cuts a long one, so every mode gets the same
    // minute.
    x.resize(kModemRate * kSeconds);
    std::mt19937 rng(1);
    std::normal_distribution<float> noise(0.f, 0.05f);
    for (float &v : x)
        v += noise(rng);
    return offline::resample(x, kModemRate, kCardRate);
}

void measure(const char *name, int mode, double speed)
{
    const QVector<float> audio = cardAudio(mode, speed);
    CountingSink sink;
    const double ms = zvkbench::bestMs(3, [&] {
        // A new modem and resampler are built on each run, so no filter or decoder state carries
        // from one run into the next.
        DspModem modem(&sink);
        ModemSettings s;
        s.active = true;
        s.mode = mode;
        s.speed = speed;
        modem.configure(s);
        dsp::Resampler resampler(kCardRate, kModemRate);
        std::vector<float> block;
        // Integer division gives 220 samples, just under 20 ms; a trailing part shorter than one
        // chunk is not fed.
        const int chunk = kCardRate / 50;   // 20 ms, as the card delivers it
        for (qsizetype at = 0; at + chunk <= audio.size(); at += chunk) {
            block.clear();
            resampler.process(audio.constData() + at, chunk, block);
            modem.processRx(block.data(), int(block.size()));
        }
    });
    // Share of one core is the processing time over the minute's length, so 600 ms gives 1%.
    zvkbench::report(name, 100.0 * ms / (kSeconds * 1000.0), "%cpu");
}

} // namespace

// Each mode and speed is measured on its own generated audio, with one report line each.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    measure("modem_rx_bpsk31_11025", ModeBpsk, 31.25);
    measure("modem_rx_qpsk31_11025", ModeQpskUsb, 31.25);
    measure("modem_rx_rtty45_11025", ModeRttyUsb, 45.45);
    measure("modem_rx_mfsk16_11025", ModeMfskUsb, 15.625);
    // The other MFSK members and the experimental modes (slowest and fastest speeds).
    measure("modem_rx_mfsk4_11025", ModeMfskUsb, 3.9063);
    measure("modem_rx_mfsk8_11025", ModeMfskUsb, 7.8125);
    measure("modem_rx_mfsk11_11025", ModeMfskUsb, 10.767);
    measure("modem_rx_mfsk22_11025", ModeMfskUsb, 21.533);
    measure("modem_rx_mfsk31_11025", ModeMfskUsb, 31.25);
    measure("modem_rx_mfsk32_11025", ModeMfskUsb, 32);
    measure("modem_rx_mfsk64_11025", ModeMfskUsb, 62.5);
    measure("modem_rx_gmsk15_11025", ModeGmskExperiment, 15.625);
    measure("modem_rx_gmsk250_11025", ModeGmskExperiment, 250);
    measure("modem_rx_fsk15_11025", ModeFskExperiment, 15.625);
    measure("modem_rx_fsk250_11025", ModeFskExperiment, 250);
    measure("modem_rx_fskw15_11025", ModeFskWideExperiment, 15.625);
    measure("modem_rx_fskw250_11025", ModeFskWideExperiment, 250);
    measure("modem_rx_bpskmbcs31_11025", ModeBpskExperiment, 31.25);
    measure("modem_rx_bpskmbcs250_11025", ModeBpskExperiment, 250);
    return 0;
}
