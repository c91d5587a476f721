#pragma once
// The two-tone experimental modes: GMSK (minimum shift, the frequency pulse shaped by a
// Gaussian filter of BT = 1.0), narrow FSK (shift equal to the baud rate) and wide FSK
// (170 Hz shift), phase-continuous, the marker midway between the tones. Bits go out as in
// PSK31, a 0 as a change of tone and a 1 as no change, so either sideband reads alike.
// Idle is a run of 0s (alternating tones); the end of a transmission a run of 1s, then the
// tone fades out. Received with a frequency discriminator averaged over a symbol, a slicer
// at the mean of those averages (which also pulls the carrier) and a symbol clock on the
// discriminator's swing.
#include "radio/modem/dsp_blocks.h"

#include <deque>
#include <functional>
#include <vector>

namespace zvk::modem {

enum class FskKind { Gmsk, Narrow, Wide };

// Distance between the two tones (Hz).
double fskShift(FskKind kind, double baud);

class FskModulator
{
public:
    void configure(FskKind kind, double baud);
    void reset();
    // The bits of one code, first bit = most significant of `length`, then the gap "00".
    void pushCode(uint32_t bits, int length);
    void preamble();
    void idle();
    void postamble();
    int render(float *out, int n, double hz, float amplitude, const std::function<void()> &feed);

private:
    void pushBit(int bit);
    FskKind m_kind = FskKind::Gmsk;
    double m_baud = 31.25;
    double m_shift = 7.8;
    std::deque<int> m_symbols;   // +1 upper tone, -1 lower tone, 0 fade out
    int m_last = 1;              // tone of the last queued symbol
    int m_history[3] = {1, 1, 1};   // tones of the symbols before, at and after the pulse centre
    double m_left = 0;              // samples left of the current symbol
    double m_length = 256;
    bool m_fading = false;
    double m_phase = 0;
    float m_envelope = 0;
};

class FskDemodulator
{
public:
    using BitFn = std::function<void(int)>;
    void configure(FskKind kind, double baud);
    void reset();
    double carrier() const { return m_carrier; }
    void setCarrier(double hz);
    // Frequency tracking: the slicer's centre pulls the carrier.
    void setTracking(const dsp::Tracking &tracking) { m_tracking = tracking; }
    void process(const float *x, int n, const BitFn &onBit);
    const std::vector<float> &sync() const { return m_sync; }

private:
    void sample(dsp::cfloat z, const BitFn &onBit);

    double m_baud = 31.25;
    double m_shift = 7.8;
    double m_carrier = 1500;
    int m_perSymbol = 16;
    double m_rate = 500;   // after the rate change
    dsp::Tracking m_tracking;
    dsp::Oscillator m_osc;
    dsp::Decimator m_decimator;
    dsp::LinearRateChanger m_rateChanger;
    dsp::SymbolClock m_clock{16};
    dsp::cfloat m_prev = 0;
    std::vector<float> m_ring;   // discriminator output (Hz) over one symbol
    size_t m_ringPos = 0;
    double m_sum = 0;
    double m_centre = 0;   // the slicer: midway between the two tones (Hz off the carrier)
    int m_lastTone = 1;
    std::vector<float> m_sync = std::vector<float>(64, 0.f);
    size_t m_syncPos = 0;
};

} // namespace zvk::modem
