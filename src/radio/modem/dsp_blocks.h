#pragma once
// Small signal-processing blocks of the modem: oscillator, decimating low-pass filter,
// rate changers, notch filter and the spectrum analyser. Filter design, resampling and the
// FFT come from liquid-dsp and FFTW.
#include <cmath>
#include <complex>
#include <memory>
#include <vector>

namespace zvk::modem::dsp {

using cfloat = std::complex<float>;
inline constexpr double kTwoPi = 6.283185307179586;

// A sample as the filters take it: NaN and infinities (a broken file, a faulty sound
// driver) are silence, so one of them cannot ruin every filter state after it.
inline float finiteOrSilence(float x)
{
    return std::isfinite(x) ? x : 0.f;
}

// Low-pass FIR taps (Kaiser window, 60 dB), unity gain at 0 Hz; a plain moving average
// should the design fail.
std::vector<float> lowPass(int length, double cutoffHz, double rate);

// A complex oscillator: next() returns e^{-j phase} and advances (mixes a signal down).
class Oscillator
{
public:
    void setFrequency(double hz, double rate) { m_step = kTwoPi * hz / rate; }
    cfloat next()
    {
        const cfloat v(float(std::cos(m_phase)), float(-std::sin(m_phase)));
        m_phase += m_step;
        if (m_phase > kTwoPi)
            m_phase -= kTwoPi;
        else if (m_phase < -kTwoPi)
            m_phase += kTwoPi;
        return v;
    }
    void reset() { m_phase = 0; }

private:
    double m_phase = 0;
    double m_step = 0;
};

// FIR low-pass with decimation on complex samples.
class Decimator
{
public:
    Decimator() = default;
    Decimator(std::vector<float> taps, int factor);
    // Feeds one sample; true (and `out` set) when an output sample is due.
    bool push(cfloat x, cfloat &out);
    void reset();

private:
    std::vector<float> m_taps;
    std::vector<cfloat> m_buffer;   // twice the length: a straight window at every position
    size_t m_pos = 0;
    int m_factor = 1;
    int m_count = 0;
};

// Changes the rate of a well-oversampled complex signal by linear interpolation.
class LinearRateChanger
{
public:
    void setRatio(double outPerIn) { m_step = 1.0 / outPerIn; }
    template <typename F> void push(cfloat x, F &&emit)
    {
        while (m_t <= 1.0) {
            emit(m_prev + (x - m_prev) * float(m_t));
            m_t += m_step;
        }
        m_t -= 1.0;
        m_prev = x;
    }
    void reset()
    {
        m_t = 0;
        m_prev = 0;
    }

private:
    double m_step = 1;
    double m_t = 0;
    cfloat m_prev = 0;
};

// Symbol timing: a measure that peaks at a symbol's centre (amplitude, strongest tone) is
// averaged per sample position within the symbol (each symbol adds `share` of its measure);
// the symbol's sample is the last position, and the clock moves one sample a symbol
// towards the peak. A small share holds the clock steady in noise.
class SymbolClock
{
public:
    explicit SymbolClock(int samplesPerSymbol, float share = 0.1f)
        : m_slots(size_t(samplesPerSymbol), 0.f), m_share(share)
    {
    }
    // Feeds one sample's measure; true when this sample is the symbol's.
    bool push(float measure);
    void reset();

private:
    std::vector<float> m_slots;
    float m_share = 0.1f;
    int m_clock = 0;   // -1: one extra sample to wait (the symbol made one longer)
};

// Where a demodulator may pull its carrier while tracking a signal.
struct Tracking
{
    bool on = false;
    double lo = 0, hi = 4000;
};

// Second-order notch on real samples, about 30 Hz wide.
class Notch
{
public:
    Notch(double hz, double rate);
    float process(float x);

private:
    float b0, b1, b2, a1, a2;
    float x1 = 0, x2 = 0, y1 = 0, y2 = 0;
};

// Sample-rate conversion of real samples (liquid's multi-stage resampler).
class Resampler
{
public:
    Resampler(double fromRate, double toRate);
    ~Resampler();
    Resampler(const Resampler &) = delete;
    Resampler &operator=(const Resampler &) = delete;
    // False when the resampler could not be made (rates out of reach): process() then
    // appends nothing.
    bool ok() const;
    void process(const float *in, int n, std::vector<float> &out);   // appends to out

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// Power spectrum of real samples: a Hann-windowed FFT of kSize samples every kSize / 2.
class SpectrumAnalyzer
{
public:
    static constexpr int kSize = 2048;
    // Without an FFT plan (out of memory) the spectrum stays empty (all zero).
    explicit SpectrumAnalyzer(double rate);
    ~SpectrumAnalyzer();
    SpectrumAnalyzer(const SpectrumAnalyzer &) = delete;
    SpectrumAnalyzer &operator=(const SpectrumAnalyzer &) = delete;
    // Feeds one sample; true when a new frame is ready.
    bool push(float x);
    // Power per bin of the last frame and an average over the last frames.
    const std::vector<float> &power() const { return m_power; }
    const std::vector<float> &averaged() const { return m_average; }
    double binHz() const { return m_rate / kSize; }
    // Sum of averaged power over the bins whose centre lies within [lo, hi] Hz.
    double bandPower(double lo, double hi) const;
    // Power-weighted centre (Hz) of the averaged spectrum within [lo, hi].
    double centroid(double lo, double hi) const;
    // Noise power per bin: median of the averaged bins between lo and hi Hz.
    double noisePerBin(double lo, double hi) const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
    double m_rate;
    std::vector<float> m_power, m_average;
};

} // namespace zvk::modem::dsp
