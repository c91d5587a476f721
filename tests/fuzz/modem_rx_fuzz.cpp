// The sound-card modem's receive path over any audio: the first bytes pick the mode, its
// speed, the marker and the squelch; the rest are either 16-bit samples (at most a few
// seconds) or a WAV file whose header fields come from the input (format, channels, rate,
// sample size; or the whole file as it stands), read and resampled as `zvk-tool modem rx`
// does. Receiving never fails hard, and what it reports stays sound: a WAV file is read
// only with a rate, channel count and format the reader promises, its samples are finite,
// the carrier stays within the audio band, spectra have finite levels, the S/N is finite.
#include "fuzz/fuzz_support.h"
#include "support/wav_file.h"
#include "radio/modem/dsp_modem.h"
#include "radio/modem/modem_offline.h"

#include <QtEndian>

#include <cmath>
#include <cstring>

using namespace zvk;
using namespace zvk::modem;

namespace {

class Sink : public ModemEngineSink
{
public:
    void txCharRequest() override {}
    void ptt(bool) override {}
    void txState(int) override {}
    void rxChar(QChar) override {}
    void rxCarrier(int hz) override { FUZZ_CHECK_MSG(hz >= 0 && hz <= kModemRate / 2, QString::number(hz)); }
    void signalToNoise(int) override {}
    void spectrum(const SpectrumFrame &frame) override
    {
        FUZZ_CHECK(std::isfinite(frame.level));
        for (float db : frame.db)
            FUZZ_CHECK(!std::isnan(db));
    }
    void wave(const WaveFrame &) override {}
    void error(int) override {}
};

constexpr size_t kMaxSamples = 3 * kModemRate;

// Samples from the input through the WAV reader and the resampler; empty when refused.
std::vector<float> throughWav(const uint8_t *data, size_t size, bool raw)
{
    QByteArray file;
    if (raw) {
        file = QByteArray(reinterpret_cast<const char *>(data), qsizetype(std::min<size_t>(size, 1 << 16)));
    } else {
        if (size < 10)
            return {};
        const quint16 format = qFromLittleEndian<quint16>(data);
        const quint16 channels = qFromLittleEndian<quint16>(data + 2);
        const quint32 rate = qFromLittleEndian<quint32>(data + 4);
        const quint16 bits = qFromLittleEndian<quint16>(data + 8);
        file = zvktest::wavFile(format, channels, rate, bits,
                       QByteArrayView(reinterpret_cast<const char *>(data + 10), qsizetype(std::min<size_t>(size - 10, 1 << 16))));
    }
    QString error;
    const auto audio = offline::parseWav(file, &error);
    if (!audio) {
        FUZZ_CHECK(!error.isEmpty());
        return {};
    }
    FUZZ_CHECK_MSG(audio->rate >= offline::kMinWavRate && audio->rate <= offline::kMaxWavRate,
                   QString::number(audio->rate));
    for (float v : audio->samples)
        FUZZ_CHECK(std::isfinite(v));
    // At most a few seconds after resampling (a slow rate grows eightfold).
    const qsizetype keep = std::min<qsizetype>(audio->samples.size(), qsizetype(kMaxSamples) * audio->rate / kModemRate);
    const auto samples = offline::resample(audio->samples.first(keep), audio->rate, kModemRate);
    for (float v : samples)
        FUZZ_CHECK(std::isfinite(v));
    return std::vector<float>(samples.begin(), samples.end());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 4)
        return 0;
    Sink sink;
    DspModem modem(&sink);
    ModemSettings s;
    s.active = true;
    s.mode = data[0] % 11;   // every mode of the table
    const auto speeds = supportedSpeeds(s.mode);
    s.speed = speeds.value(data[3] % std::max<qsizetype>(1, speeds.size()), 31.25);
    s.rxFreq = s.txFreq = 300 + (data[1] % 27) * 100;
    s.squelch = (data[2] & 1) ? 0 : 300;
    s.afc = (data[2] & 2) != 0;
    s.soundRate = kModemRate;
    modem.configure(s);

    std::vector<float> x;
    if (data[2] & 4) {
        x = throughWav(data + 4, size - 4, (data[2] & 8) != 0);
    } else {
        x.resize(std::min((size - 4) / 2, kMaxSamples));
        for (size_t i = 0; i < x.size(); ++i) {
            int16_t v;
            std::memcpy(&v, data + 4 + 2 * i, 2);
            x[i] = float(v) / 32768.0f;
        }
    }
    const size_t count = std::min(x.size(), kMaxSamples);
    for (size_t at = 0; at < count; at += 512)
        modem.processRx(x.data() + at, int(std::min<size_t>(512, count - at)));
    FUZZ_CHECK(std::isfinite(modem.rxCarrier()));
    FUZZ_CHECK(!std::isnan(modem.snrDb()));
    return 0;
}
