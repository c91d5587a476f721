#pragma once
// MFSK with 16 tones (MFSK16 at 15.625 baud, and the same scheme at 10.767, 21.533, 31.25
// and 62.5 baud):
// tones one baud apart centred on the marker, phase-continuous, 4 bits a symbol. Text
// goes out in the MFSK varicode (each character's code starts with 1 and ends with 00;
// a character ends where the next one's first 1 follows "00"), through the K = 7 rate-1/2
// convolutional code (polynomials 0x6D and 0x4F), a cascade of 10 diagonal 4 x 4 bit
// interleavers and Gray coding onto the tones. On the lower sideband the tones are
// mirrored. Received with one DFT per symbol, soft bits and a Viterbi decoder.
#include "radio/modem/dsp_blocks.h"
#include "radio/modem/viterbi.h"

#include <QChar>
#include <array>
#include <deque>
#include <functional>
#include <optional>

namespace zvk::modem {

namespace mfskvaricode {
struct Code
{
    uint16_t bits = 0;   // with its leading 1, first bit sent = most significant
    int length = 0;
};
Code encodeByte(uint8_t byte);
// Bit-serial decoder: a character whenever "001" closes one (NUL is idle, not passed on).
class Decoder
{
public:
    std::optional<QChar> push(int bit);
    void reset();

private:
    uint32_t m_bits = 0;
    int m_length = 0;
    bool m_framed = false;
};
} // namespace mfskvaricode

// The diagonal interleaver: each of `depth` stages delays bit i of a symbol by i symbols
// (forward) or by size - 1 - i symbols (reverse), so reverse after forward restores the
// bits depth * (size - 1) symbols later.
class MfskInterleaver
{
public:
    MfskInterleaver(int size, int depth, bool forward);
    void apply(float *symbols);
    void reset();

private:
    float &at(int k, int i, int j) { return m_table[size_t((k * m_size + i) * m_size + j)]; }
    int m_size, m_depth;
    bool m_forward;
    std::vector<float> m_table;
};

const ConvolutionalCode &mfskCode();

class MfskModulator
{
public:
    MfskModulator();
    void configure(double baud, bool lsb);
    void reset();
    void pushChar(uint8_t byte);
    void preamble();
    void idle();
    void postamble();
    int render(float *out, int n, double hz, float amplitude, const std::function<void()> &feed);

private:
    void pushBit(int bit);
    double m_baud = 15.625;
    bool m_lsb = false;
    ConvolutionalEncoder m_encoder;
    MfskInterleaver m_interleaver;
    int m_group = 0, m_groupBits = 0;
    std::deque<int> m_tones;   // -1 fades out
    int m_tone = 0;
    double m_left = 0;         // samples left of the current tone
    bool m_fading = false;
    double m_phase = 0;
    float m_envelope = 0;
};

class MfskDemodulator
{
public:
    using CharFn = std::function<void(QChar)>;
    MfskDemodulator();
    void configure(double baud, bool lsb);
    void reset();
    double carrier() const { return m_carrier; }
    void setCarrier(double hz);
    // Frequency tracking: fine within half a tone, by whole tones when a tone shows beyond
    // the band.
    void setTracking(const dsp::Tracking &tracking) { m_tracking = tracking; }
    void process(const float *x, int n, const CharFn &onChar);
    const std::vector<float> &sync() const { return m_sync; }

private:
    static constexpr int kWindow = 32;   // samples a symbol after decimation
    void sample(dsp::cfloat v, const CharFn &onChar);
    void symbol(const std::array<float, 16> &energy, const CharFn &onChar);

    double m_baud = 15.625;
    bool m_lsb = false;
    double m_carrier = 1500;
    dsp::Tracking m_tracking;
    dsp::Oscillator m_osc;
    dsp::Decimator m_decimator;
    dsp::LinearRateChanger m_rateChanger;
    std::array<dsp::cfloat, kWindow> m_ring{};
    std::array<dsp::cfloat, kWindow> m_previous{};
    int m_sinceJump = 0;   // symbols since the carrier last moved by a whole tone
    int m_mute = 0;        // symbols whose decoded bits are not to be trusted
    int m_ringPos = 0;
    std::array<dsp::cfloat, kWindow> m_twiddle{};
    dsp::SymbolClock m_clock{kWindow};
    MfskInterleaver m_deinterleaver;
    ViterbiDecoder m_viterbi;
    mfskvaricode::Decoder m_varicode;
    std::vector<float> m_sync = std::vector<float>(64, 0.f);
    size_t m_syncPos = 0;
};

} // namespace zvk::modem
