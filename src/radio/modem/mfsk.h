#pragma once
// The amateur MFSK family, each member as it is used on the air (see MfskProfile): MFSK4
// and MFSK8 with 32 tones, MFSK11, MFSK16, MFSK22, MFSK32 and MFSK64 with 16, MFSK31 with 8;
// tones one baud apart centred on the marker, phase-continuous, log2(tones) bits a symbol.
// Text goes out in the MFSK varicode (each character's code starts with 1 and ends with 00;
// a character ends where the next one's first 1 follows "00"), through the K = 7 rate-1/2
// convolutional code (NASA polynomials, here 0x6D and 0x4F on the register as shifted), a
// cascade of `depth` diagonal bits x bits interleavers onto the tones (incremental
// frequency keying: tone k is k bauds above the lowest), each symbol on the tone whose
// Gray code (k ^ (k >> 1)) it is, as every other MFSK station does. On the lower
// sideband the tones are mirrored. Received with one DFT per symbol, soft bits and a
// Viterbi decoder.
#include "radio/modem/dsp_blocks.h"
#include "radio/modem/viterbi.h"

#include <QChar>
#include <array>
#include <deque>
#include <functional>
#include <optional>

namespace zvk::modem {

// A transmission's framing, as MFSK stations send it: CR STX CR before the text, CR EOT CR
// after it.
inline constexpr uint8_t kStx = 0x02;
inline constexpr uint8_t kEot = 0x04;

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

// One member of the family by the speed the operator picks ("32" is MFSK32: 16 tones at
// 31.25 baud, where "31.25" is MFSK31 with 8 tones).
struct MfskProfile
{
    double baud = 15.625;
    int tones = 16;
    int bits = 4;    // a symbol
    int depth = 10;  // interleaver stages
};
MfskProfile mfskProfile(double speed);

class MfskModulator
{
public:
    MfskModulator();
    void configure(double speed, bool lsb);
    void reset();
    void pushChar(uint8_t byte);
    void preamble();
    void idle();
    void postamble();
    int render(float *out, int n, double hz, float amplitude, const std::function<void()> &feed);

private:
    void pushBit(int bit);
    MfskProfile m_profile;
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
    void configure(double speed, bool lsb);
    void reset();
    double carrier() const { return m_carrier; }
    void setCarrier(double hz);
    // Frequency tracking: fine within half a tone, by whole tones when a tone shows beyond
    // the band.
    void setTracking(const dsp::Tracking &tracking) { m_tracking = tracking; }
    void process(const float *x, int n, const CharFn &onChar);
    const std::vector<float> &sync() const { return m_sync; }

private:
    void sample(dsp::cfloat v, const CharFn &onChar);
    void symbol(const float *energy, const CharFn &onChar);

    MfskProfile m_profile;
    int m_window = 32;   // samples a symbol after decimation: twice the tones
    bool m_lsb = false;
    double m_carrier = 1500;
    dsp::Tracking m_tracking;
    dsp::Oscillator m_osc;
    dsp::Decimator m_decimator;
    dsp::LinearRateChanger m_rateChanger;
    std::vector<dsp::cfloat> m_ring;
    std::vector<dsp::cfloat> m_previous, m_bins;
    std::vector<float> m_energy;
    int m_sinceJump = 0;   // symbols since the carrier last moved by a whole tone
    int m_mute = 0;        // symbols whose decoded bits are not to be trusted
    int m_ringPos = 0;
    std::vector<dsp::cfloat> m_twiddle;
    dsp::SymbolClock m_clock{32};
    MfskInterleaver m_deinterleaver;
    // Two decoders, one for each way the coded bits may pair up (a symbol of 3 or 5 bits
    // splits a pair); the one whose input fits the code better is read.
    ViterbiDecoder m_viterbi[2];
    float m_fit[2] = {0, 0};
    float m_pair[2] = {0, 0};
    int m_pairPhase = 0;
    mfskvaricode::Decoder m_varicode;
    std::vector<float> m_sync = std::vector<float>(64, 0.f);
    size_t m_syncPos = 0;
};

} // namespace zvk::modem
