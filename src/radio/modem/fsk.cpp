#include "radio/modem/fsk.h"

#include "radio/modem/modem_types.h"

#include <algorithm>
#include <cmath>

namespace zvk::modem {

namespace {
// Gaussian filter BT of the GMSK frequency pulse.
constexpr double kGmskBt = 1.0;

// Share of a symbol's frequency step felt x symbols from its centre (rectangle through the
// Gaussian filter).
double gaussianPulse(double x)
{
    const double c = dsp::kTwoPi / 2 * kGmskBt * std::sqrt(2.0 / std::log(2.0));
    return 0.5 * (std::erf(c * (x + 0.5)) - std::erf(c * (x - 0.5)));
}
} // namespace

double fskShift(FskKind kind, double baud)
{
    switch (kind) {
    case FskKind::Gmsk:
        return baud / 2;   // minimum shift: modulation index 0.5
    case FskKind::Narrow:
        return baud;
    case FskKind::Wide:
        return 170.0;
    }
    return baud;
}

// --- transmit ---

void FskModulator::configure(FskKind kind, double baud)
{
    m_kind = kind;
    m_baud = baud;
    m_shift = fskShift(kind, baud);
    m_length = kModemRate / baud;
    reset();
}

void FskModulator::reset()
{
    m_symbols.clear();
    m_last = 1;
    std::fill(std::begin(m_history), std::end(m_history), 1);
    m_left = 0;
    m_fading = false;
    m_envelope = 0;
}

void FskModulator::pushBit(int bit)
{
    if (!bit)
        m_last = -m_last;
    m_symbols.push_back(m_last);
}

void FskModulator::pushCode(uint32_t bits, int length)
{
    for (int i = length - 1; i >= 0; --i)
        pushBit(int((bits >> i) & 1));
    pushBit(0);
    pushBit(0);
}

void FskModulator::preamble()
{
    // About a second of alternating tones (at least 32), for the receiver's clock and slicer.
    const int n = std::max(32, int(m_baud));
    for (int i = 0; i < n; ++i)
        pushBit(0);
}

void FskModulator::idle()
{
    pushBit(0);
    pushBit(0);
}

void FskModulator::postamble()
{
    // Short: the receiver's slicer starts to follow a steady tone after a while.
    for (int i = 0; i < 16; ++i)
        pushBit(1);
    m_symbols.push_back(0);
}

int FskModulator::render(float *out, int n, double hz, float amplitude, const std::function<void()> &feed)
{
    const float ramp = 1.f / (0.005f * kModemRate);
    int produced = 0;
    while (produced < n) {
        if (m_left <= 0) {
            if (m_symbols.empty())
                feed();
            if (m_symbols.empty())
                break;
            const int t = m_symbols.front();
            m_symbols.pop_front();
            m_fading = t == 0;
            if (!m_fading) {
                m_history[0] = m_history[1];
                m_history[1] = m_history[2];
                m_history[2] = t;
            }
            m_left += m_length;
        }
        double offset;
        if (m_kind == FskKind::Gmsk) {
            // Shaped, one symbol late: the pulse of the symbol before last is centred now.
            const double u = 1.0 - m_left / m_length;
            offset = m_history[0] * gaussianPulse(u + 0.5) + m_history[1] * gaussianPulse(u - 0.5) +
                     m_history[2] * gaussianPulse(u - 1.5);
        } else {
            offset = m_history[2];
        }
        const double f = hz + offset * m_shift / 2;
        m_envelope = m_fading ? std::max(0.f, m_envelope - ramp) : std::min(1.f, m_envelope + ramp);
        out[produced++] = amplitude * m_envelope * float(std::sin(m_phase));
        m_phase = std::fmod(m_phase + dsp::kTwoPi * f / kModemRate, dsp::kTwoPi);
        --m_left;
    }
    return produced;
}

// --- receive ---

void FskDemodulator::configure(FskKind kind, double baud)
{
    m_baud = baud;
    m_shift = fskShift(kind, baud);
    // Room for the two tones, their keying and a signal somewhat off the marker.
    const double cutoff = m_shift / 2 + baud + 10;
    m_perSymbol = std::max(16, int(std::ceil(4 * cutoff / baud)));
    m_rate = m_perSymbol * baud;
    const int factor = std::max(1, int(kModemRate / (2 * m_rate)));
    m_decimator = dsp::Decimator(dsp::lowPass(std::clamp(int(6.0 * kModemRate / cutoff), 31, 1023), cutoff, kModemRate),
                                 factor);
    m_rateChanger.setRatio(m_rate * factor / kModemRate);
    m_clock = dsp::SymbolClock(m_perSymbol);
    m_ring.assign(size_t(m_perSymbol), 0.f);
    reset();
}

void FskDemodulator::reset()
{
    m_decimator.reset();
    m_rateChanger.reset();
    m_clock.reset();
    std::fill(m_ring.begin(), m_ring.end(), 0.f);
    m_ringPos = 0;
    m_sum = 0;
    m_prev = 0;
    m_centre = 0;
    m_lastTone = 1;
    setCarrier(m_carrier);
}

void FskDemodulator::setCarrier(double hz)
{
    m_carrier = hz;
    m_osc.setFrequency(hz, kModemRate);
}

void FskDemodulator::process(const float *x, int n, const BitFn &onBit)
{
    for (int i = 0; i < n; ++i) {
        dsp::cfloat d;
        if (m_decimator.push(x[i] * m_osc.next(), d))
            m_rateChanger.push(d, [&](dsp::cfloat v) { sample(v, onBit); });
    }
}

void FskDemodulator::sample(dsp::cfloat z, const BitFn &onBit)
{
    // Instantaneous frequency off the carrier (Hz), kept within what a signal can show.
    const double limit = m_shift + 2 * m_baud;
    double f = std::arg(z * std::conj(m_prev)) * m_rate / dsp::kTwoPi;
    m_prev = z;
    if (!std::isfinite(f))
        f = 0;
    f = std::clamp(f, -limit, limit);
    // Averaged over one symbol: the matched filter of a rectangular tone.
    m_sum += f - m_ring[m_ringPos];
    m_ring[m_ringPos] = float(f);
    m_ringPos = (m_ringPos + 1) % m_ring.size();
    const double level = m_sum / double(m_perSymbol);
    if (!m_clock.push(float(std::abs(level - m_centre))))
        return;
    const int tone = level > m_centre ? 1 : -1;
    // The slicer sits at the mean of what it sees: a 0 changes the tone and a 1 keeps it,
    // so over some symbols both tones come about as often whatever the text.
    m_centre += (level - m_centre) / 32;
    m_sync[m_syncPos] = float(std::clamp((level - m_centre) / (m_shift / 2), -1.0, 1.0));
    m_syncPos = (m_syncPos + 1) % m_sync.size();
    if (m_tracking.on) {
        const double moved = std::clamp(m_carrier + 0.05 * m_centre, m_tracking.lo, m_tracking.hi) - m_carrier;
        setCarrier(m_carrier + moved);
        m_centre -= moved;
    }
    onBit(tone == m_lastTone ? 1 : 0);
    m_lastTone = tone;
}

} // namespace zvk::modem
