#pragma once
// PSK31-family modem at any of its speeds.
//
// BPSK: varicode bits, a 0 sent as a phase reversal and a 1 as no change; between symbols
// the carrier's amplitude follows a raised cosine, so a reversal passes through zero.
// QPSK: each bit goes through the PSK31 convolutional code (K = 5, polynomials 0x19 and
// 0x17 on the inverted register) whose 2-bit output picks a phase change of 0, 90, 180 or
// 270 degrees (mirrored on the lower sideband); received with a soft Viterbi decoder.
// Idle is a run of 0s (reversals); the end of a transmission a run of 1s (steady carrier),
// then the carrier fades out. Received text stops with that steady carrier (16 symbols
// without a phase change) or when the carrier drops (6 symbols 20 dB down), until the next
// transmission's reversals (16 in a row) or, after a drop, the carrier's return.
#include "radio/modem/dsp_blocks.h"
#include "radio/modem/varicode.h"
#include "radio/modem/viterbi.h"

#include <QChar>
#include <deque>
#include <functional>

namespace zvk::modem {

const ConvolutionalCode &qpskCode();

class PskModulator
{
public:
    PskModulator();
    void configure(double baud, bool qpsk, bool lsb);
    void reset();
    void pushChar(const varicode::Code &code);
    // Any code (first bit = most significant of `length`) followed by the gap "00".
    void pushCode(uint32_t bits, int length);
    void preamble();
    void idle();
    void postamble();
    // Renders up to n samples at kModemRate, calling feed() whenever no symbol is queued
    // at a symbol boundary; returns fewer than n once nothing more is queued after feed().
    int render(float *out, int n, double hz, float amplitude, const std::function<void()> &feed);

private:
    void pushBit(int bit);
    double m_baud = 31.25;
    bool m_qpsk = false;
    bool m_lsb = false;
    ConvolutionalEncoder m_encoder;
    std::deque<int> m_symbols;   // quarter turns 0..3, or -1 to fade out
    dsp::cfloat m_prev = 0, m_cur = 0;
    double m_symbolPos = 1.0;
    double m_phase = 0;
};

class PskDemodulator
{
public:
    using CharFn = std::function<void(QChar)>;
    using BitFn = std::function<void(int)>;
    PskDemodulator();
    // Received bits go to `bits` instead of the PSK varicode decoder (empty: back to it).
    void setBitSink(BitFn bits) { m_bitSink = std::move(bits); }
    void configure(double baud, bool qpsk, bool lsb);
    void reset();
    double carrier() const { return m_carrier; }
    void setCarrier(double hz);
    // Fine frequency tracking.
    void setTracking(const dsp::Tracking &tracking) { m_tracking = tracking; }
    void process(const float *x, int n, const CharFn &onChar);
    // Recent symbol decisions for the sync view, -1..1.
    const std::vector<float> &sync() const { return m_sync; }

private:
    void sample(dsp::cfloat y);
    void symbol(dsp::cfloat y, const CharFn &onChar);
    bool carrierDetect(dsp::cfloat change, float power, float average);

    double m_baud = 31.25;
    bool m_qpsk = false;
    bool m_lsb = false;
    double m_carrier = 1500;
    dsp::Tracking m_tracking;
    dsp::Oscillator m_osc;
    dsp::Decimator m_decimator;
    double m_decimatedRate = 8000;
    dsp::LinearRateChanger m_rateChanger;
    std::vector<float> m_matched;
    std::vector<dsp::cfloat> m_matchedBuf;
    size_t m_matchedPos = 0;
    dsp::SymbolClock m_clock{16, 0.03f};
    dsp::cfloat m_last = 0;
    double m_refPhase = 0, m_refStep = 0;   // BPSK's phase reference: phase and turn a symbol
    int m_refSign = 1;                      // sign of the last symbol against it
    float m_refHold = 0;                    // how well it holds the phase, 0..1
    dsp::cfloat m_turn = 0;                 // recent symbol-to-symbol turn (doubled)
    float m_power = 0;
    varicode::Decoder m_varicode;
    ViterbiDecoder m_viterbi;
    std::vector<float> m_sync;
    size_t m_syncPos = 0;
    const CharFn *m_onChar = nullptr;
    BitFn m_bitSink;
    // Carrier detect: a PSK transmission ends with a steady carrier and then no carrier,
    // and what the decoders make of either (and of the noise after) is no text; a
    // preamble's reversals start the next transmission, or the carrier coming back after
    // a fade.
    bool m_carrierOff = false;
    int m_steady = 0, m_reversals = 0, m_gone = 0, m_back = 0;
    float m_lostLevel = 0;   // the signal's level when it was lost (0: closed by a steady carrier)
};

} // namespace zvk::modem
