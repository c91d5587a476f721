#include "radio/modem/mfsk.h"

#include "platform/codepage.h"
#include "radio/modem/modem_types.h"

#include <algorithm>
#include <cmath>

namespace zvk::modem {

namespace mfskvaricode {
namespace {

// The MFSK varicode of bytes 0..255 of the code page, each with its leading 1.
const uint16_t kCodes[256] = {
    0x75C, 0x760, 0x768, 0x76C, 0x770, 0x774, 0x778, 0x77C, 0x0A8, 0x780, 0x7A0, 0x7A8, 0x7AC, 0x0AC, 0x7B0, 0x7B4,
    0x7B8, 0x7BC, 0x7C0, 0x7D0, 0x7D4, 0x7D8, 0x7DC, 0x7E0, 0x7E8, 0x7EC, 0x7F0, 0x7F4, 0x7F8, 0x7FC, 0x800, 0xA00,
    0x004, 0x1C0, 0x1FC, 0x2D8, 0x2A8, 0x2A0, 0x200, 0x1BC, 0x1F4, 0x1F0, 0x2B4, 0x1E0, 0x0A0, 0x1D8, 0x1D4, 0x1E8,
    0x0E0, 0x0F0, 0x140, 0x154, 0x174, 0x160, 0x16C, 0x1A0, 0x180, 0x1AC, 0x1EC, 0x1F8, 0x2C0, 0x1DC, 0x2BC, 0x1D0,
    0x280, 0x0BC, 0x100, 0x0D4, 0x0DC, 0x0B8, 0x0F8, 0x150, 0x158, 0x0C0, 0x1B4, 0x17C, 0x0F4, 0x0E8, 0x0FC, 0x0D0,
    0x0EC, 0x1B0, 0x0D8, 0x0B4, 0x0B0, 0x15C, 0x1A8, 0x168, 0x170, 0x178, 0x1B8, 0x2E8, 0x2D0, 0x2EC, 0x2D4, 0x2B0,
    0x2AC, 0x014, 0x060, 0x038, 0x034, 0x008, 0x050, 0x058, 0x030, 0x018, 0x080, 0x070, 0x02C, 0x040, 0x01C, 0x010,
    0x054, 0x078, 0x020, 0x028, 0x00C, 0x03C, 0x06C, 0x068, 0x074, 0x05C, 0x07C, 0x2DC, 0x2B8, 0x2E0, 0x2F0, 0xA80,
    0xAA0, 0xAA8, 0xAAC, 0xAB0, 0xAB4, 0xAB8, 0xABC, 0xAC0, 0xAD0, 0xAD4, 0xAD8, 0xADC, 0xAE0, 0xAE8, 0xAEC, 0xAF0,
    0xAF4, 0xAF8, 0xAFC, 0xB00, 0xB40, 0xB50, 0xB54, 0xB58, 0xB5C, 0xB60, 0xB68, 0xB6C, 0xB70, 0xB74, 0xB78, 0xB7C,
    0x2F4, 0x2F8, 0x2FC, 0x300, 0x340, 0x350, 0x354, 0x358, 0x35C, 0x360, 0x368, 0x36C, 0x370, 0x374, 0x378, 0x37C,
    0x380, 0x3A0, 0x3A8, 0x3AC, 0x3B0, 0x3B4, 0x3B8, 0x3BC, 0x3C0, 0x3D0, 0x3D4, 0x3D8, 0x3DC, 0x3E0, 0x3E8, 0x3EC,
    0x3F0, 0x3F4, 0x3F8, 0x3FC, 0x400, 0x500, 0x540, 0x550, 0x554, 0x558, 0x55C, 0x560, 0x568, 0x56C, 0x570, 0x574,
    0x578, 0x57C, 0x580, 0x5A0, 0x5A8, 0x5AC, 0x5B0, 0x5B4, 0x5B8, 0x5BC, 0x5C0, 0x5D0, 0x5D4, 0x5D8, 0x5DC, 0x5E0,
    0x5E8, 0x5EC, 0x5F0, 0x5F4, 0x5F8, 0x5FC, 0x600, 0x680, 0x6A0, 0x6A8, 0x6AC, 0x6B0, 0x6B4, 0x6B8, 0x6BC, 0x6C0,
    0x6D0, 0x6D4, 0x6D8, 0x6DC, 0x6E0, 0x6E8, 0x6EC, 0x6F0, 0x6F4, 0x6F8, 0x6FC, 0x700, 0x740, 0x750, 0x754, 0x758,
};

int lengthOf(uint32_t v)
{
    int n = 0;
    while (v) {
        ++n;
        v >>= 1;
    }
    return n;
}

const std::vector<int16_t> &decodeTable()
{
    static const std::vector<int16_t> table = [] {
        std::vector<int16_t> t(1 << 13, -1);
        for (int i = 0; i < 256; ++i)
            t[kCodes[i]] = int16_t(i);
        return t;
    }();
    return table;
}

} // namespace

Code encodeByte(uint8_t byte)
{
    return Code{kCodes[byte], lengthOf(kCodes[byte])};
}

std::optional<QChar> Decoder::push(int bit)
{
    m_bits = (m_bits << 1) | uint32_t(bit & 1);
    ++m_length;
    if (m_length >= 3 && (m_bits & 7) == 1) {
        // "00" then the next code's first 1: the code is everything before that 1.
        std::optional<QChar> out;
        const uint32_t code = m_bits >> 1;
        if (m_framed && code < decodeTable().size()) {
            const int byte = decodeTable()[code];
            if (byte > 0) {
                const char c = char(byte);
                out = cp1252::decode(QByteArrayView(&c, 1)).at(0);
            }
        }
        m_framed = true;
        m_bits = 1;
        m_length = 1;
        return out;
    }
    if (m_length > 14) {   // no code is this long
        m_framed = false;
        m_bits &= 3;
        m_length = 2;
    }
    return std::nullopt;
}

void Decoder::reset()
{
    m_bits = 0;
    m_length = 0;
    m_framed = false;
}

} // namespace mfskvaricode

// --- interleaver ---

MfskInterleaver::MfskInterleaver(int size, int depth, bool forward)
    : m_size(size), m_depth(depth), m_forward(forward), m_table(size_t(size * size * depth), 0.f)
{
}

void MfskInterleaver::reset()
{
    std::fill(m_table.begin(), m_table.end(), 0.f);
}

void MfskInterleaver::apply(float *symbols)
{
    for (int k = 0; k < m_depth; ++k) {
        for (int i = 0; i < m_size; ++i) {
            for (int j = 0; j + 1 < m_size; ++j)
                at(k, i, j) = at(k, i, j + 1);
            at(k, i, m_size - 1) = symbols[i];
        }
        for (int i = 0; i < m_size; ++i)
            symbols[i] = m_forward ? at(k, i, m_size - i - 1) : at(k, i, i);
    }
}

const ConvolutionalCode &mfskCode()
{
    static const ConvolutionalCode code(7, [](uint32_t reg) {
        return parity(reg & 0x6D) | (parity(reg & 0x4F) << 1);
    });
    return code;
}

MfskProfile mfskProfile(double speed)
{
    struct Entry
    {
        double speed;
        MfskProfile profile;
    };
    // Speeds 10.767 and 21.533 are the 11,025-based 11025/1024 and 11025/512 baud.
    static const Entry kMembers[] = {
        {3.9063, {3.90625, 32, 5, 5}},          {7.8125, {7.8125, 32, 5, 5}},
        {10.767, {11025.0 / 1024, 16, 4, 10}},  {15.625, {15.625, 16, 4, 10}},
        {21.533, {11025.0 / 512, 16, 4, 10}},   {31.25, {31.25, 8, 3, 10}},
        {32, {31.25, 16, 4, 10}},               {62.5, {62.5, 16, 4, 10}},
    };
    for (const auto &e : kMembers)
        if (std::abs(e.speed - speed) < 0.01)
            return e.profile;
    return MfskProfile{};
}

namespace {
// On the air a symbol goes out on the tone whose Gray code it is: the transmitter sends
// tone t with gray(t) == symbol, so neighbouring tones differ in one bit of the symbol,
// and the receiver reads tone t as the symbol gray(t).
int gray(int v)
{
    return v ^ (v >> 1);
}

int toneOf(int symbol)
{
    int t = 0;
    for (; symbol; symbol >>= 1)
        t ^= symbol;
    return t;
}
} // namespace

// --- transmit ---

MfskModulator::MfskModulator() : m_encoder(mfskCode()), m_interleaver(4, 10, true) {}

void MfskModulator::configure(double speed, bool lsb)
{
    m_profile = mfskProfile(speed);
    m_lsb = lsb;
    m_interleaver = MfskInterleaver(m_profile.bits, m_profile.depth, true);
    reset();
}

void MfskModulator::reset()
{
    m_encoder.reset();
    m_interleaver.reset();
    m_group = m_groupBits = 0;
    m_tones.clear();
    m_left = 0;
    m_fading = false;
    m_envelope = 0;
}

void MfskModulator::pushBit(int bit)
{
    const int out = m_encoder.push(bit);
    const int bits = m_profile.bits;
    for (int i = 0; i < 2; ++i) {
        m_group = (m_group << 1) | ((out >> i) & 1);
        if (++m_groupBits < bits)
            continue;
        float syms[8];
        for (int b = 0; b < bits; ++b)
            syms[b] = float((m_group >> (bits - 1 - b)) & 1);
        m_interleaver.apply(syms);
        int v = 0;
        for (int b = 0; b < bits; ++b)
            v = (v << 1) | (syms[b] > 0.5f ? 1 : 0);
        const int tone = toneOf(v);
        m_tones.push_back(m_lsb ? m_profile.tones - 1 - tone : tone);
        m_group = m_groupBits = 0;
    }
}

void MfskModulator::pushChar(uint8_t byte)
{
    const auto code = mfskvaricode::encodeByte(byte);
    for (int i = code.length - 1; i >= 0; --i)
        pushBit((code.bits >> i) & 1);
}

void MfskModulator::preamble()
{
    // As other MFSK stations start: a steady tone carrying 32 zeros, which settles the far
    // receiver and flushes its decoder, then (for our receiver's clock and frequency
    // tracking) "110" repeated, which never holds a character and moves between the
    // outermost tones, then "00" and the framing CR STX CR, which a receiver still finding
    // its feet may garble instead of the text.
    for (int i = 0; i < 32; ++i)
        pushBit(0);
    for (int i = 0; i < 60; ++i)
        pushBit(i % 3 != 2);
    pushBit(0);
    pushBit(0);
    pushChar('\r');
    pushChar(kStx);
    pushChar('\r');
}

void MfskModulator::idle()
{
    pushChar(0);
}

void MfskModulator::postamble()
{
    // The framing CR EOT CR; the 1 closes the last character; the 0s push it through the
    // interleavers and the far end's decoder.
    pushChar('\r');
    pushChar(kEot);
    pushChar('\r');
    pushBit(1);
    for (int i = 0; i < 2 * m_profile.depth * (m_profile.bits - 1) + 60; ++i)
        pushBit(0);
    m_tones.push_back(-1);
}

int MfskModulator::render(float *out, int n, double hz, float amplitude, const std::function<void()> &feed)
{
    const double symbolLength = kModemRate / m_profile.baud;
    const float ramp = 1.f / (0.005f * kModemRate);
    int produced = 0;
    while (produced < n) {
        if (m_left <= 0) {
            if (m_tones.empty())
                feed();
            if (m_tones.empty())
                break;
            const int t = m_tones.front();
            m_tones.pop_front();
            m_fading = t < 0;
            if (!m_fading)
                m_tone = t;
            m_left += symbolLength;
        }
        const double f = hz + (m_tone - (m_profile.tones - 1) / 2.0) * m_profile.baud;
        m_envelope = m_fading ? std::max(0.f, m_envelope - ramp) : std::min(1.f, m_envelope + ramp);
        out[produced++] = amplitude * m_envelope * float(std::sin(m_phase));
        m_phase = std::fmod(m_phase + dsp::kTwoPi * f / kModemRate, dsp::kTwoPi);
        --m_left;
    }
    return produced;
}

// --- receive ---

MfskDemodulator::MfskDemodulator()
    : m_deinterleaver(4, 10, false), m_viterbi{ViterbiDecoder(mfskCode(), 45), ViterbiDecoder(mfskCode(), 45)}
{
    configure(15.625, false);
}

void MfskDemodulator::configure(double speed, bool lsb)
{
    m_profile = mfskProfile(speed);
    m_lsb = lsb;
    const double baud = m_profile.baud;
    m_window = 2 * m_profile.tones;
    m_twiddle.resize(size_t(m_window));
    for (int i = 0; i < m_window; ++i)
        m_twiddle[size_t(i)] = std::polar(1.f, float(-dsp::kTwoPi * i / m_window));
    m_ring.assign(size_t(m_window), 0);
    m_previous.assign(size_t(m_window), 0);
    m_bins.assign(size_t(m_window), 0);
    m_energy.assign(size_t(m_window), 0.f);
    m_clock = dsp::SymbolClock(m_window, 0.03f);
    m_deinterleaver = MfskInterleaver(m_profile.bits, m_profile.depth, false);
    // Filtered and decimated to at least 4 times the window's rate, then brought to exactly
    // m_window samples a symbol (any baud, 11025-based ones included).
    const int factor = std::max(1, int(kModemRate / (4 * m_window * baud)));
    const double cutoff = m_profile.tones * baud;
    m_decimator = dsp::Decimator(dsp::lowPass(std::clamp(int(6.0 * kModemRate / cutoff), 31, 1023), cutoff, kModemRate),
                                 factor);
    m_rateChanger.setRatio(m_window * baud * factor / kModemRate);
    reset();
}

void MfskDemodulator::reset()
{
    m_decimator.reset();
    m_rateChanger.reset();
    std::fill(m_ring.begin(), m_ring.end(), dsp::cfloat(0));
    m_ringPos = 0;
    std::fill(m_previous.begin(), m_previous.end(), dsp::cfloat(0));
    m_clock.reset();
    m_mute = 0;
    m_deinterleaver.reset();
    m_viterbi[0].reset();
    m_viterbi[1].reset();
    m_fit[0] = m_fit[1] = 0;
    m_pair[0] = m_pair[1] = 0;
    m_pairPhase = 0;
    m_varicode.reset();
    setCarrier(m_carrier);
}

void MfskDemodulator::setCarrier(double hz)
{
    m_carrier = hz;
    // Mixed down so that the lowest tone lands at 0 Hz and tone k in DFT bin k.
    m_osc.setFrequency(hz - (m_profile.tones - 1) / 2.0 * m_profile.baud, kModemRate);
}

void MfskDemodulator::process(const float *x, int n, const CharFn &onChar)
{
    for (int i = 0; i < n; ++i) {
        dsp::cfloat d;
        if (m_decimator.push(x[i] * m_osc.next(), d))
            m_rateChanger.push(d, [&](dsp::cfloat v) { sample(v, onChar); });
    }
}

void MfskDemodulator::sample(dsp::cfloat v, const CharFn &onChar)
{
    const int window = m_window;
    const int tones = m_profile.tones;
    const double baud = m_profile.baud;
    m_ring[size_t(m_ringPos)] = v;
    m_ringPos = (m_ringPos + 1) % window;
    // Every bin of the window: 0..tones-1 carry the tones, the others show a signal that
    // lies whole tones off the carrier.
    m_previous.swap(m_bins);
    for (int k = 0; k < window; ++k) {
        dsp::cfloat acc = 0;
        for (int i = 0; i < window; ++i)
            acc += m_ring[size_t((m_ringPos + i) % window)] * m_twiddle[size_t((k * i) % window)];
        m_bins[size_t(k)] = acc;
        m_energy[size_t(k)] = std::norm(acc);
    }
    const int k = int(std::max_element(m_energy.begin(), m_energy.end()) - m_energy.begin());
    // The strongest tone peaks where the window holds one whole symbol.
    if (!m_clock.push(m_energy[size_t(k)]))
        return;
    symbol(m_energy.data(), onChar);
    ++m_sinceJump;
    if (!m_tracking.on)
        return;
    const int bin = k < window * 3 / 4 ? k : k - window;   // -tones/2 .. 3 tones/2 - 1
    if (bin < 0 || bin >= tones) {
        // A strong tone beyond the band: the carrier is whole tones off.
        std::vector<float> sorted = m_energy;
        std::nth_element(sorted.begin(), sorted.begin() + window / 2, sorted.end());
        if (m_energy[size_t(k)] > 20 * sorted[size_t(window / 2)] && m_sinceJump >= 4) {
            setCarrier(std::clamp(m_carrier + (bin < 0 ? -baud : baud), m_tracking.lo, m_tracking.hi));
            m_sinceJump = 0;
            // What is still in the deinterleaver and the decoder came from the wrong tones.
            m_mute = m_profile.depth * (m_profile.bits - 1) + 12;
        }
        return;
    }
    // The strongest bin turns by 2 pi (bin + offset) / window from one sample to the next.
    double offset = std::arg(m_bins[size_t(k)] * std::conj(m_previous[size_t(k)])) * window / dsp::kTwoPi - bin;
    offset -= window * std::round(offset / window);
    if (std::abs(offset) < 0.5)
        setCarrier(std::clamp(m_carrier + 0.05 * offset * baud, m_tracking.lo, m_tracking.hi));
}

void MfskDemodulator::symbol(const float *energy, const CharFn &onChar)
{
    const int tones = m_profile.tones;
    const int bits = m_profile.bits;
    // Energy per symbol value (undoing the mirror and the Gray code).
    std::array<float, 32> e{};
    float total = 0;
    for (int t = 0; t < tones; ++t) {
        const int tone = m_lsb ? tones - 1 - t : t;
        e[size_t(gray(tone))] = energy[t];
        total += energy[t];
    }
    if (m_mute > 0)
        --m_mute;
    const float best = *std::max_element(e.begin(), e.begin() + tones);
    m_sync[m_syncPos] = total > 0 ? best / total : 0.f;
    m_syncPos = (m_syncPos + 1) % m_sync.size();
    float soft[8];
    for (int b = 0; b < bits; ++b) {
        float one = 0, zero = 0;
        for (int v = 0; v < tones; ++v) {
            float &side = (v >> (bits - 1 - b)) & 1 ? one : zero;
            side = std::max(side, e[size_t(v)]);
        }
        soft[b] = best > 0 ? (one - zero) / best : 0.f;   // -1 (a 0) .. 1 (a 1)
    }
    m_deinterleaver.apply(soft);
    // Coded bits in pairs. With an even number of bits a symbol the pairs start with the
    // symbol; otherwise a pair may span two symbols, and both pairings are decoded.
    const bool even = bits % 2 == 0;
    for (int b = 0; b < bits; ++b) {
        m_pair[0] = m_pair[1];
        m_pair[1] = soft[b];
        m_pairPhase ^= 1;
        const int which = even ? 0 : m_pairPhase;
        if (even && (b & 1) == 0)
            continue;
        const float s0 = m_pair[0], s1 = m_pair[1];
        std::array<float, 4> cost;
        for (int o = 0; o < 4; ++o)
            cost[size_t(o)] = -((o & 1 ? s0 : -s0) + (o & 2 ? s1 : -s1));
        const auto bit = m_viterbi[which].push(cost);
        m_fit[which] = 0.98f * m_fit[which] + 0.02f * m_viterbi[which].lastCost();
        if (!even && m_fit[which] > m_fit[which ^ 1])
            continue;
        if (bit) {
            const auto c = m_varicode.push(*bit);
            if (m_mute > 0)
                m_varicode.reset();
            else if (c)
                onChar(*c);
        }
    }
}

} // namespace zvk::modem
