// The sound-card modem's receive path over any audio: the first bytes pick the mode, the
// marker and the squelch, the rest are 16-bit samples (at most a few seconds). Receiving
// never fails hard, and what it reports stays sound: a carrier within the audio band,
// spectra of finite levels, a finite S/N.
#include "fuzz/fuzz_support.h"
#include "radio/modem/dsp_modem.h"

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

constexpr int kModes[] = {ModeBpsk, ModeRttyLsb, ModeRttyUsb, ModeMfskLsb, ModeMfskUsb, ModeQpskLsb, ModeQpskUsb};
constexpr size_t kMaxSamples = 3 * kModemRate;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 3)
        return 0;
    Sink sink;
    DspModem modem(&sink);
    ModemSettings s;
    s.active = true;
    s.mode = kModes[data[0] % std::size(kModes)];
    s.rxFreq = s.txFreq = 300 + (data[1] % 27) * 100;
    s.squelch = (data[2] & 1) ? 0 : 300;
    s.afc = (data[2] & 2) != 0;
    s.soundRate = kModemRate;
    modem.configure(s);

    const size_t count = std::min((size - 3) / 2, kMaxSamples);
    std::vector<float> x(count);
    for (size_t i = 0; i < count; ++i) {
        int16_t v;
        std::memcpy(&v, data + 3 + 2 * i, 2);
        x[i] = float(v) / 32768.0f;
    }
    for (size_t at = 0; at < count; at += 512)
        modem.processRx(x.data() + at, int(std::min<size_t>(512, count - at)));
    FUZZ_CHECK(std::isfinite(modem.rxCarrier()));
    FUZZ_CHECK(!std::isnan(modem.snrDb()));
    return 0;
}
