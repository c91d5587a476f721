#include "radio/modem/rtty.h"

#include "radio/modem/modem_types.h"

#include <cmath>

namespace zvk::modem {

// --- transmit ---

void RttyModulator::configure(double baud, bool lsb)
{
    m_baud = baud;
    m_lsb = lsb;
    reset();
}

void RttyModulator::reset()
{
    m_elements.clear();
    m_current = {1, 0};
    m_left = 0;
    m_envelope = 0;
}

void RttyModulator::pushCode(uint8_t code)
{
    m_elements.push_back({0, 1});
    for (int i = 0; i < 5; ++i)
        m_elements.push_back({(code >> i) & 1, 1});
    m_elements.push_back({1, 1.5});
}

void RttyModulator::preamble()
{
    m_elements.push_back({1, 8});
    pushCode(baudot::kLetters);
    pushCode(baudot::kLetters);
}

void RttyModulator::postamble()
{
    pushCode(baudot::kLetters);
    m_elements.push_back({1, 4});
    m_elements.push_back({-1, 1});
}

int RttyModulator::render(float *out, int n, double hz, float amplitude, const std::function<void()> &feed)
{
    const double bitStep = m_baud / kModemRate;
    const float ramp = 1.f / (0.005f * kModemRate);   // 5 ms fade in and out
    int produced = 0;
    while (produced < n) {
        if (m_left <= 0) {
            if (m_elements.empty())
                feed();
            if (m_elements.empty())
                break;
            m_current = m_elements.front();
            m_elements.pop_front();
            m_left += m_current.length;
        }
        const bool upper = (m_current.tone == 1) != m_lsb;
        const double f = hz + (upper ? kRttyShift / 2 : -kRttyShift / 2);
        m_envelope = m_current.tone < 0 ? std::max(0.f, m_envelope - ramp) : std::min(1.f, m_envelope + ramp);
        out[produced++] = amplitude * m_envelope * float(std::sin(m_phase));
        m_phase += dsp::kTwoPi * f / kModemRate;
        if (m_phase > dsp::kTwoPi)
            m_phase -= dsp::kTwoPi;
        m_left -= bitStep;
    }
    return produced;
}

// --- receive ---

namespace {
constexpr size_t kHistory = 2048;   // soft bits kept: over 40 bits at 45.45 baud
}

void RttyDemodulator::configure(double baud, bool lsb)
{
    m_baud = baud;
    m_lsb = lsb;
    const double rate = double(kModemRate) / kFactor;
    m_decimator = dsp::Decimator(dsp::lowPass(161, kRttyShift / 2 + baud, kModemRate), kFactor);
    m_bitLength = rate / baud;
    const size_t window = size_t(std::lround(m_bitLength));
    m_markHist.assign(window, 0);
    m_spaceHist.assign(window, 0);
    const double markHz = lsb ? -kRttyShift / 2 : kRttyShift / 2;
    m_markOsc.setFrequency(markHz, rate);
    m_spaceOsc.setFrequency(-markHz, rate);
    reset();
}

void RttyDemodulator::reset()
{
    m_decimator.reset();
    std::fill(m_markHist.begin(), m_markHist.end(), dsp::cfloat(0));
    std::fill(m_spaceHist.begin(), m_spaceHist.end(), dsp::cfloat(0));
    m_markSum = m_spaceSum = 0;
    m_histPos = 0;
    m_level = 0;
    m_soft.assign(kHistory, 0.f);
    m_time = 0;
    m_scan = 1;
    m_baudot.reset();
    m_osc.setFrequency(m_carrier, kModemRate);
}

void RttyDemodulator::setCarrier(double hz)
{
    m_carrier = hz;
    m_osc.setFrequency(hz, kModemRate);
}

void RttyDemodulator::process(const float *x, int n, const CharFn &onChar)
{
    for (int i = 0; i < n; ++i) {
        dsp::cfloat z;
        if (!m_decimator.push(x[i] * m_osc.next(), z))
            continue;
        // Integrate each tone over one bit (running sums, matched to the bit).
        const dsp::cfloat m = z * m_markOsc.next(), s = z * m_spaceOsc.next();
        m_markSum += m - m_markHist[m_histPos];
        m_spaceSum += s - m_spaceHist[m_histPos];
        m_markHist[m_histPos] = m;
        m_spaceHist[m_histPos] = s;
        m_histPos = (m_histPos + 1) % m_markHist.size();
        const float a = std::abs(m_markSum), b = std::abs(m_spaceSum);
        // Far below the recent level is no signal (the filters' last traces after a
        // transmission has faded out): no soft bit, so no start.
        m_level = std::max(a + b, 0.999f * m_level);
        // The soft bit: the envelopes' difference against the recent level, so a bit the
        // noise has nearly cancelled weighs little in the character's fit.
        m_soft[size_t(m_time) % kHistory] = a + b > 0.01f * m_level ? (a - b) / m_level : 0.f;
        ++m_time;
        frame(onChar);
    }
}

float RttyDemodulator::soft(double t) const
{
    const long i = long(std::floor(t));
    const float f = float(t - double(i));
    const float u = m_soft[size_t(i) % kHistory], v = m_soft[size_t(i + 1) % kHistory];
    return u + (v - u) * f;
}

void RttyDemodulator::frame(const CharFn &onChar)
{
    const double T = m_bitLength;
    const double slack = 0.4 * T;   // how far the fit may move the start
    // A character is judged once its stop bit (and the fit's slack) is in.
    const long need = long(std::ceil(6.5 * T + slack)) + 2;
    if (m_scan < m_time - long(kHistory) + need)
        m_scan = m_time - long(kHistory) + need;
    while (m_scan + need < m_time) {
        const long t = m_scan;
        const float before = m_soft[size_t(t - 1) % kHistory], at = m_soft[size_t(t) % kHistory];
        if (!(before > 0 && at < 0)) {
            ++m_scan;
            continue;
        }
        // The integrated level crosses zero half a bit after the start edge; bit k is fully
        // integrated (k + 0.5) bits after the crossing.
        const double crossing = double(t - 1) + before / (before - at);
        double best = crossing, bestFit = -1e30;
        for (double d = -slack; d <= slack; d += 1.0) {
            const double c = crossing + d;
            double fit = -soft(c + 0.5 * T) + soft(c + 6.5 * T);
            for (int k = 1; k <= 5; ++k)
                fit += std::abs(soft(c + (k + 0.5) * T));
            if (fit > bestFit) {
                bestFit = fit;
                best = c;
            }
        }
        const float start = soft(best + 0.5 * T), stop = soft(best + 6.5 * T);
        if (!(start < 0 && stop > 0)) {   // no start or no stop bit: not a character
            ++m_scan;
            continue;
        }
        uint8_t code = 0;
        for (int k = 1; k <= 5; ++k) {
            const float d = soft(best + (k + 0.5) * T);
            if (d > 0)
                code |= uint8_t(1 << (k - 1));
        }
        for (int k = 0; k <= 6; ++k) {
            m_sync[m_syncPos] = soft(best + (k + 0.5) * T);
            m_syncPos = (m_syncPos + 1) % m_sync.size();
        }
        if (auto c = m_baudot.push(code))
            onChar(*c);
        // The next start edge comes after the stop bit's first half.
        m_scan = long(std::ceil(best + 6.5 * T));
    }
}

} // namespace zvk::modem
