#include "radio/modem/psk.h"

#include "radio/modem/modem_types.h"

#include <algorithm>
#include <cmath>

namespace zvk::modem {
namespace {

constexpr int kSamplesPerSymbol = 16;

const dsp::cfloat kQuarterTurns[4] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};

int turnsOf(int output, bool lsb)
{
    return lsb ? (4 - output) & 3 : output;
}

} // namespace

const ConvolutionalCode &qpskCode()
{
    static const ConvolutionalCode code(5, [](uint32_t reg) {
        const uint32_t inv = ~reg & 0x1F;
        return 2 * parity(inv & 0x19) + parity(inv & 0x17);
    });
    return code;
}

// --- transmit ---

PskModulator::PskModulator() : m_encoder(qpskCode()) {}

void PskModulator::configure(double baud, bool qpsk, bool lsb)
{
    m_baud = baud;
    m_qpsk = qpsk;
    m_lsb = lsb;
    reset();
}

void PskModulator::reset()
{
    m_symbols.clear();
    m_encoder.reset();
    m_prev = m_cur = 0;
    m_symbolPos = 1.0;
}

void PskModulator::pushBit(int bit)
{
    if (m_qpsk)
        m_symbols.push_back(turnsOf(m_encoder.push(bit), m_lsb));
    else
        m_symbols.push_back(bit ? 0 : 2);
}

void PskModulator::pushChar(const varicode::Code &code)
{
    pushCode(code.bits, code.length);
}

void PskModulator::pushCode(uint32_t bits, int length)
{
    for (int i = length - 1; i >= 0; --i)
        pushBit(int((bits >> i) & 1));
    pushBit(0);
    pushBit(0);
}

void PskModulator::preamble()
{
    // About a second of reversals (at least 32), for the receiver's clock and AFC.
    const int n = std::max(32, int(m_baud));
    for (int i = 0; i < n; ++i)
        pushBit(0);
}

void PskModulator::idle()
{
    pushBit(0);
    pushBit(0);
}

void PskModulator::postamble()
{
    if (m_qpsk)   // flush the receiver's decoder
        for (int i = 0; i < 40; ++i)
            pushBit(0);
    const int n = std::max(32, int(m_baud / 2));
    for (int i = 0; i < n; ++i)
        pushBit(1);
    m_symbols.push_back(-1);
}

int PskModulator::render(float *out, int n, double hz, float amplitude, const std::function<void()> &feed)
{
    const double symbolStep = m_baud / kModemRate;
    const double phaseStep = dsp::kTwoPi * hz / kModemRate;
    int produced = 0;
    while (produced < n) {
        if (m_symbolPos >= 1.0) {
            if (m_symbols.empty())
                feed();
            if (m_symbols.empty())
                break;
            const int s = m_symbols.front();
            m_symbols.pop_front();
            m_symbolPos -= 1.0;
            m_prev = m_cur;
            if (s < 0)
                m_cur = 0;
            else if (std::abs(m_prev) == 0.f)
                m_cur = 1;
            else
                m_cur = m_prev * kQuarterTurns[s];
        }
        const float w = float(0.5 - 0.5 * std::cos(M_PI * m_symbolPos));
        const dsp::cfloat z = m_prev + (m_cur - m_prev) * w;
        out[produced++] = amplitude * float(z.real() * std::cos(m_phase) - z.imag() * std::sin(m_phase));
        m_phase += phaseStep;
        if (m_phase > dsp::kTwoPi)
            m_phase -= dsp::kTwoPi;
        m_symbolPos += symbolStep;
    }
    return produced;
}

// --- receive ---

PskDemodulator::PskDemodulator() : m_viterbi(qpskCode(), 25), m_sync(64, 0.f)
{
    configure(31.25, false, false);
}

void PskDemodulator::configure(double baud, bool qpsk, bool lsb)
{
    m_baud = baud;
    m_qpsk = qpsk;
    m_lsb = lsb;
    const int factor = std::max(1, int(kModemRate / (kSamplesPerSymbol * baud)));
    const double cutoff = 2 * baud + 30;
    const int length = std::clamp(int(4.0 * kModemRate / cutoff), 31, 1023);
    m_decimator = dsp::Decimator(dsp::lowPass(length, cutoff, kModemRate), factor);
    m_decimatedRate = double(kModemRate) / factor;
    m_rateChanger.setRatio(kSamplesPerSymbol * baud / m_decimatedRate);
    // A raised cosine a symbol and a half long. The pulse's own matched filter (two
    // symbols) lets a sixth of each neighbour into a symbol, which costs most between the
    // reversals of idle and of every character gap; this one lets in less and still keeps
    // most of the noise out.
    const int span = kSamplesPerSymbol * 3 / 2;
    m_matched.resize(size_t(span) + 1);
    for (size_t i = 0; i < m_matched.size(); ++i)
        m_matched[i] = float(0.5 - 0.5 * std::cos(dsp::kTwoPi * double(i) / span));
    reset();
}

void PskDemodulator::reset()
{
    m_decimator.reset();
    m_rateChanger.reset();
    m_matchedBuf.assign(m_matched.size() * 2, 0);
    m_matchedPos = 0;
    m_clock.reset();
    m_last = 0;
    m_refPhase = m_refStep = 0;
    m_refSign = 1;
    m_refHold = 0;
    m_turn = 0;
    m_power = 0;
    m_varicode.reset();
    m_viterbi.reset();
    m_carrierOff = false;
    m_steady = m_reversals = m_gone = m_back = 0;
    m_lostLevel = 0;
    m_osc.setFrequency(m_carrier, kModemRate);
}

void PskDemodulator::setCarrier(double hz)
{
    // A new carrier is where the signal is (the operator's pick or a coarse correction):
    // the phase reference starts again from no turn a symbol.
    m_refStep = 0;
    m_carrier = hz;
    m_osc.setFrequency(hz, kModemRate);
}

void PskDemodulator::process(const float *x, int n, const CharFn &onChar)
{
    m_onChar = &onChar;
    for (int i = 0; i < n; ++i) {
        dsp::cfloat d;
        if (m_decimator.push(x[i] * m_osc.next(), d))
            m_rateChanger.push(d, [this](dsp::cfloat v) { sample(v); });
    }
    m_onChar = nullptr;
}

void PskDemodulator::sample(dsp::cfloat v)
{
    const size_t len = m_matched.size();
    m_matchedBuf[m_matchedPos] = v;
    m_matchedBuf[m_matchedPos + len] = v;
    m_matchedPos = (m_matchedPos + 1) % len;
    const dsp::cfloat *w = m_matchedBuf.data() + m_matchedPos;
    dsp::cfloat y = 0;
    for (size_t i = 0; i < len; ++i)
        y += w[i] * m_matched[i];

    if (m_clock.push(std::abs(y)) && m_onChar)
        symbol(y, *m_onChar);
}

void PskDemodulator::symbol(dsp::cfloat y, const CharFn &onChar)
{
    const dsp::cfloat d = y * std::conj(m_last);
    m_last = y;
    const float p = std::norm(y);
    const float average = m_power;
    m_power = 0.95f * m_power + 0.05f * p;
    const float dn = std::abs(d);
    m_sync[m_syncPos] = dn > 0 ? d.real() / dn : 0.f;
    m_syncPos = (m_syncPos + 1) % m_sync.size();

    int bit = -1;
    double error;
    if (!m_qpsk) {
        // Against a phase reference kept over many symbols (a decision-directed phase and
        // frequency loop) rather than against the last symbol alone, which is as noisy as
        // this one: a bit is 1 when the symbol keeps the sign of the one before.
        // Until the loop holds the phase (a carrier still well off, a signal just come
        // up) the bit is read against the last symbol, and the loop starts again from the
        // turn a symbol that the symbols show.
        const double predicted = m_refPhase + m_refStep;
        const dsp::cfloat u = y * std::polar(1.f, float(-predicted));
        const int sign = u.real() >= 0 ? 1 : -1;
        const double e = std::arg(u * float(sign));
        m_refPhase = std::remainder(predicted + 0.2 * e, dsp::kTwoPi);
        m_refStep = std::remainder(m_refStep + 0.01 * e, dsp::kTwoPi);
        m_refHold += 0.1f * (float(std::cos(2 * e)) - m_refHold);
        m_turn = 0.8f * m_turn + 0.2f * d * d;
        if (m_refHold > 0.5f) {
            bit = sign == m_refSign ? 1 : 0;
        } else {
            bit = d.real() > 0 ? 1 : 0;
            m_refStep = std::arg(m_turn) / 2;
        }
        m_refSign = sign;
        error = std::arg(d * d) / 2;
    } else {
        std::array<float, 4> cost;
        const dsp::cfloat scaled = d / (m_power + 1e-12f);
        for (int s = 0; s < 4; ++s)
            cost[size_t(s)] = -(scaled * std::conj(kQuarterTurns[turnsOf(s, m_lsb)])).real();
        if (auto b = m_viterbi.push(cost))
            bit = *b;
        const dsp::cfloat d2 = d * d;
        error = std::arg(d2 * d2) / 4;
    }
    if (m_tracking.on && p > 0.25f * m_power) {
        m_carrier = std::clamp(m_carrier + 0.05 * error * m_baud / dsp::kTwoPi, m_tracking.lo, m_tracking.hi);
        m_osc.setFrequency(m_carrier, kModemRate);
    }
    if (!carrierDetect(d, p, average) || bit < 0)
        return;
    if (m_bitSink)
        m_bitSink(bit);
    else if (auto c = m_varicode.push(bit))
        onChar(*c);
}

bool PskDemodulator::carrierDetect(dsp::cfloat change, float power, float average)
{
    constexpr int kRun = 16;
    constexpr int kGone = 6;
    const float turn = std::abs(std::arg(change));   // 0 .. pi
    const bool some = std::abs(change) > 0;
    m_steady = some && turn < float(M_PI / 4) ? m_steady + 1 : 0;
    m_reversals = some && turn > float(3 * M_PI / 4) ? m_reversals + 1 : 0;
    if (!m_carrierOff) {
        // The carrier gone: symbols 20 dB below what the signal had, a few in a row.
        m_gone = power < 0.01f * average ? m_gone + 1 : 0;
        if (m_steady >= kRun || m_gone >= kGone) {
            m_carrierOff = true;
            m_lostLevel = m_gone >= kGone ? average : 0.f;
            m_gone = 0;
            m_varicode.reset();
        }
        return !m_carrierOff;
    }
    // A preamble starts the next transmission; a carrier that only faded comes back at
    // (near) its level, a few symbols in a row.
    m_back = m_lostLevel > 0 && power > 0.25f * m_lostLevel ? m_back + 1 : 0;
    if (m_reversals >= kRun || m_back >= 4) {
        m_carrierOff = false;
        m_back = 0;
        m_varicode.reset();
        if (m_reversals >= kRun) {
            // What the decoder still holds came before the preamble.
            m_viterbi.reset();
            // BPSK's reversals are zeros: the gap before the first character, which may
            // follow at once when the run was only made out near the preamble's end.
            if (!m_qpsk) {
                m_varicode.push(0);
                m_varicode.push(0);
            }
        }
        return false;
    }
    return false;
}

} // namespace zvk::modem
