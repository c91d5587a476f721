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
    m_inChar = false;
    m_prev = 0;
    m_level = 0;
    m_time = 0;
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
        // transmission has faded out): no decision, so no start edge.
        m_level = std::max(a + b, 0.999f * m_level);
        decide(a + b > 0.01f * m_level ? (a - b) / (a + b) : 0.f, onChar);
    }
}

void RttyDemodulator::decide(float d, const CharFn &onChar)
{
    const long t = m_time++;
    if (!m_inChar) {
        if (m_prev > 0 && d < 0) {
            // Start edge: the integrated level crosses zero half a bit after it.
            m_inChar = true;
            m_start = double(t - 1) + m_prev / (m_prev - d);
            m_next = 0;
            m_code = 0;
        }
        m_prev = d;
        return;
    }
    m_prev = d;
    // Bit k is fully integrated half a bit after the crossing, then every bit.
    if (double(t) < m_start + m_bitLength * (m_next + 0.5))
        return;
    m_sync[m_syncPos] = d;
    m_syncPos = (m_syncPos + 1) % m_sync.size();
    if (m_next == 0) {
        if (d > 0)   // no start bit after all
            m_inChar = false;
    } else if (m_next <= 5) {
        if (d > 0)
            m_code |= uint8_t(1 << (m_next - 1));
    } else {
        m_inChar = false;
        if (d > 0)   // stop bit present: a character
            if (auto c = m_baudot.push(m_code))
                onChar(*c);
        return;
    }
    ++m_next;
}

} // namespace zvk::modem
