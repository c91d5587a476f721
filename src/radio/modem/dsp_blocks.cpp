/*
 * Implements the modem's small filters and analysers: FIR tap design with a moving-average
 * fallback, a decimating FIR on a mirrored circular buffer, a symbol clock that slides its
 * sampling point towards a smoothed peak, a biquad notch, a liquid-dsp resampler that passes
 * samples straight through at ratio one, and an FFTW power spectrum with a running average and
 * band queries. Each block keeps its own state between calls, and reset(), where a block has one,
 * returns that state to its start. The SpectrumAnalyzer queries read only the averaged spectrum,
 * which each completed frame updates.
 */
#include "radio/modem/dsp_blocks.h"

#include <fftw3.h>
#include <liquid/liquid.h>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace zvk::modem::dsp {

std::vector<float> lowPass(int length, double cutoffHz, double rate)
{
    // The length is forced odd and at least 3, so the filter has a centre tap: 64 becomes 65, 65
    // stays 65, and 1 becomes 3.
    length = std::max(3, length | 1);
    std::vector<float> h(static_cast<size_t>(length));
    // The cutoff is normalised to the sample rate and kept below Nyquist, so a cutoff above half
    // the rate still yields a design.
    const float fc = float(std::clamp(cutoffHz / rate, 0.001, 0.49));
    float sum = 0;
    if (liquid_firdes_kaiser(unsigned(length), fc, 60.f, 0.f, h.data()) == LIQUID_OK)
        sum = std::accumulate(h.begin(), h.end(), 0.f);
    // A failed design, or taps whose sum is not a positive finite number, falls back to equal
    // taps, which is the moving average.
    if (!std::isfinite(sum) || sum <= 0) {
        std::fill(h.begin(), h.end(), 1.f);
        sum = float(length);
    }
    // Dividing by the tap sum gives a DC gain of exactly one.
    for (float &v : h)
        v /= sum;
    return h;
}

// The buffer holds two copies of the history so push() can read a contiguous window. A factor
// below 1 is raised to 1, which means no decimation.
Decimator::Decimator(std::vector<float> taps, int factor)
    : m_taps(std::move(taps)), m_buffer(m_taps.size() * 2), m_factor(std::max(1, factor))
{
}

bool Decimator::push(cfloat x, cfloat &out)
{
    const size_t n = m_taps.size();
    // Each sample is written at pos and at pos + n, so the n samples starting at the new m_pos
    // always form an unbroken window from oldest to newest.
    m_buffer[m_pos] = x;
    m_buffer[m_pos + n] = x;
    m_pos = (m_pos + 1) % n;
    // The sample is always stored, but the filter is evaluated only on every factor-th call. With
    // factor 4, three calls return false and the fourth returns a sample.
    if (++m_count < m_factor)
        return false;
    m_count = 0;
    // Oldest sample at m_pos, newest at m_pos + n - 1.
    const cfloat *w = m_buffer.data() + m_pos;
    float re = 0, im = 0;
    for (size_t i = 0; i < n; ++i) {
        re += w[i].real() * m_taps[i];
        im += w[i].imag() * m_taps[i];
    }
    out = cfloat(re, im);
    return true;
}

void Decimator::reset()
{
    std::fill(m_buffer.begin(), m_buffer.end(), cfloat(0));
    m_pos = 0;
    m_count = 0;
}

bool SymbolClock::push(float measure)
{
    // A negative clock lengthens this symbol: these samples are skipped without touching the
    // slots.
    if (m_clock < 0) {
        ++m_clock;
        return false;
    }
    const int n = int(m_slots.size());
    float &slot = m_slots[size_t(m_clock)];
    // Exponential average per position. With share 0.1, a slot at 0 that sees 1.0 rises to 0.1.
    slot += m_share * (measure - slot);
    if (++m_clock < n)
        return false;
    m_clock = 0;
    const int peak = int(std::max_element(m_slots.begin(), m_slots.end()) - m_slots.begin());
    // Example with n = 8: a peak at slot 5 gives early 2, so the next symbol starts at 1 and is 7
    // samples long; a peak at slot 1 gives early 6, so one sample is waited. Early 0 leaves the
    // timing unchanged.
    const int early = n - 1 - peak;   // samples the peak lies before now
    if (early >= 1 && early < n / 2) {
        m_clock = 1;   // next symbol one sample shorter
        // The rotation moves the averages along with the one-sample shift in timing, so each slot
        // still holds the position it was measured at.
        std::rotate(m_slots.begin(), m_slots.end() - 1, m_slots.end());
    } else if (early >= n / 2) {
        m_clock = -1;  // next symbol one sample longer
        std::rotate(m_slots.begin(), m_slots.begin() + 1, m_slots.end());
    }
    return true;
}

void SymbolClock::reset()
{
    std::fill(m_slots.begin(), m_slots.end(), 0.f);
    m_clock = 0;
}

Notch::Notch(double hz, double rate)
{
    const double w0 = kTwoPi * hz / rate;
    // The bandwidth is hz / q, so q = hz / 30 keeps the notch about 30 Hz wide; below 30 Hz, q is
    // held at 1. At 1000 Hz, q is about 33.3.
    const double q = std::max(1.0, hz / 30.0);
    const double alpha = std::sin(w0) / (2 * q);
    const double a0 = 1 + alpha;
    b0 = float(1 / a0);
    b1 = float(-2 * std::cos(w0) / a0);
    b2 = float(1 / a0);
    a1 = float(-2 * std::cos(w0) / a0);
    a2 = float((1 - alpha) / a0);
}

float Notch::process(float x)
{
    const float y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    return y;
}

struct Resampler::Impl
{
    msresamp_rrrf q = nullptr;
    double ratio = 1;
    bool failed = false;
    std::vector<float> buffer;
};

Resampler::Resampler(double fromRate, double toRate) : d(std::make_unique<Impl>())
{
    d->ratio = toRate / fromRate;
    if (!(fromRate > 0) || !(toRate > 0) || !std::isfinite(d->ratio)) {
        d->failed = true;
        return;
    }
    // At a ratio of one no resampler is created, and process() copies the input through.
    if (std::abs(d->ratio - 1.0) > 1e-9) {
        d->q = msresamp_rrrf_create(float(d->ratio), 60.f);
        d->failed = d->q == nullptr;
    }
}

bool Resampler::ok() const
{
    return !d->failed;
}

Resampler::~Resampler()
{
    if (d->q)
        msresamp_rrrf_destroy(d->q);
}

void Resampler::process(const float *in, int n, std::vector<float> &out)
{
    if (n <= 0 || d->failed)
        return;
    if (!d->q) {
        out.insert(out.end(), in, in + n);
        return;
    }
    // The output buffer is sized at twice the expected count plus a margin. For n = 100 at ratio
    // 0.5 it holds 117 floats.
    d->buffer.resize(size_t(std::ceil(1 + 2 * d->ratio * n)) + 16);
    unsigned produced = 0;
    msresamp_rrrf_execute(d->q, const_cast<float *>(in), unsigned(n), d->buffer.data(), &produced);
    out.insert(out.end(), d->buffer.begin(), d->buffer.begin() + produced);
}

struct SpectrumAnalyzer::Impl
{
    std::vector<float> window;
    std::vector<float> input;     // circular history of kSize samples
    size_t pos = 0;
    int sinceFrame = 0;
    float *fftIn = nullptr;
    fftwf_complex *fftOut = nullptr;
    fftwf_plan plan = nullptr;
    int frames = 0;
};

SpectrumAnalyzer::SpectrumAnalyzer(double rate) : d(std::make_unique<Impl>()), m_rate(rate)
{
    d->window.resize(kSize);
    for (int i = 0; i < kSize; ++i)
        d->window[size_t(i)] = float(0.5 - 0.5 * std::cos(kTwoPi * i / kSize));
    d->input.assign(kSize, 0.f);
    d->fftIn = fftwf_alloc_real(kSize);
    d->fftOut = fftwf_alloc_complex(kSize / 2 + 1);
    if (d->fftIn && d->fftOut)
        d->plan = fftwf_plan_dft_r2c_1d(kSize, d->fftIn, d->fftOut, FFTW_ESTIMATE);
    m_power.assign(kSize / 2 + 1, 0.f);
    m_average.assign(kSize / 2 + 1, 0.f);
}

SpectrumAnalyzer::~SpectrumAnalyzer()
{
    if (d->plan)
        fftwf_destroy_plan(d->plan);
    if (d->fftIn)
        fftwf_free(d->fftIn);
    if (d->fftOut)
        fftwf_free(d->fftOut);
}

bool SpectrumAnalyzer::push(float x)
{
    d->input[d->pos] = x;
    d->pos = (d->pos + 1) % kSize;
    // A frame follows every kSize / 2 new samples, so consecutive frames overlap by half.
    if (++d->sinceFrame < kSize / 2)
        return false;
    d->sinceFrame = 0;
    if (!d->plan)
        return false;
    for (int i = 0; i < kSize; ++i)
        d->fftIn[i] = d->input[(d->pos + size_t(i)) % kSize] * d->window[size_t(i)];
    fftwf_execute(d->plan);
    // Scaled so that a full-scale sine reads 0 dB in its bin.
    const float scale = 16.f / (float(kSize) * float(kSize));
    // The first four frames replace the average outright so it settles quickly; after that each
    // frame adds 40 %.
    const float keep = d->frames < 4 ? 0.f : 0.6f;
    for (size_t k = 0; k < m_power.size(); ++k) {
        const float p = (d->fftOut[k][0] * d->fftOut[k][0] + d->fftOut[k][1] * d->fftOut[k][1]) * scale;
        m_power[k] = p;
        m_average[k] = keep * m_average[k] + (1 - keep) * p;
    }
    ++d->frames;
    return true;
}

double SpectrumAnalyzer::bandPower(double lo, double hi) const
{
    const double bin = binHz();
    // Only bins whose centre lies inside the range count. With 4 Hz bins, lo 10 and hi 20 take
    // bins 3 to 5; an empty range sums to 0.
    const int a = std::max(0, int(std::ceil(lo / bin)));
    const int b = std::min(int(m_average.size()) - 1, int(std::floor(hi / bin)));
    double sum = 0;
    for (int k = a; k <= b; ++k)
        sum += m_average[size_t(k)];
    return sum;
}

double SpectrumAnalyzer::centroid(double lo, double hi) const
{
    const double bin = binHz();
    const int a = std::max(0, int(std::ceil(lo / bin)));
    const int b = std::min(int(m_average.size()) - 1, int(std::floor(hi / bin)));
    double sum = 0, moment = 0;
    for (int k = a; k <= b; ++k) {
        sum += m_average[size_t(k)];
        moment += m_average[size_t(k)] * k * bin;
    }
    // With no power in the range, the centroid falls back to the middle of the range.
    return sum > 0 ? moment / sum : (lo + hi) / 2;
}

double SpectrumAnalyzer::noisePerBin(double lo, double hi) const
{
    const double bin = binHz();
    // Bin 0 (DC) is never part of the noise estimate, and a range of fewer than two bins reports
    // 0.
    const int a = std::max(1, int(std::ceil(lo / bin)));
    const int b = std::min(int(m_average.size()) - 1, int(std::floor(hi / bin)));
    if (b <= a)
        return 0;
    std::vector<float> v(m_average.begin() + a, m_average.begin() + b + 1);
    // nth_element on a copy finds the median without sorting the whole range; for an even count it
    // takes the upper middle element.
    std::nth_element(v.begin(), v.begin() + long(v.size() / 2), v.end());
    return v[v.size() / 2];
}

} // namespace zvk::modem::dsp
