#pragma once
// RTTY: Baudot (US figures) at 45.45, 75 or 110 baud, 170 Hz shift, one start bit, five
// data bits (first bit sent = bit 0 of the code), 1.5 stop bits. The marker is the centre
// between the two tones; on the upper sideband the mark is the higher audio tone, on the
// lower the lower.
// Transmit is phase-continuous; idle is the letters shift, so receivers stay in step.
#include "radio/modem/baudot.h"
#include "radio/modem/dsp_blocks.h"

#include <QChar>
#include <deque>
#include <functional>

namespace zvk::modem {

inline constexpr double kRttyShift = 170.0;

class RttyModulator
{
public:
    void configure(double baud, bool lsb);
    void reset();
    void pushCode(uint8_t code);
    void preamble();
    void idle() { pushCode(baudot::kLetters); }
    void postamble();
    int render(float *out, int n, double hz, float amplitude, const std::function<void()> &feed);

private:
    struct Element
    {
        int tone;        // 1 mark, 0 space, -1 silence (fade out)
        double length;   // in bits
    };
    double m_baud = 45.45;
    bool m_lsb = false;
    std::deque<Element> m_elements;
    Element m_current{1, 0};
    double m_left = 0;   // bits left of the current element
    double m_phase = 0;
    float m_envelope = 0;
};

// Received with a filter matched to one bit on each tone (the tone mixed to 0 Hz and summed
// over a bit), the difference of the two envelopes as a soft bit. Characters are framed on
// a history of those soft bits: a mark-to-space crossing is a candidate start, whose
// timing is then fitted to the whole character (start, five data bits and stop); a
// candidate that shows no start or no stop bit is dropped and the search goes on from just
// after it, so a false start in noise costs no real character.
class RttyDemodulator
{
public:
    using CharFn = std::function<void(QChar)>;
    void configure(double baud, bool lsb);
    void reset();
    double carrier() const { return m_carrier; }
    void setCarrier(double hz);
    void process(const float *x, int n, const CharFn &onChar);
    const std::vector<float> &sync() const { return m_sync; }

private:
    void frame(const CharFn &onChar);
    float soft(double t) const;   // interpolated soft bit at time t (samples)

    static constexpr int kFactor = 4;   // 2000 samples a second after the filter
    double m_baud = 45.45;
    bool m_lsb = false;
    double m_carrier = 1500;
    dsp::Oscillator m_osc;
    dsp::Decimator m_decimator;
    dsp::Oscillator m_markOsc, m_spaceOsc;
    std::vector<dsp::cfloat> m_markHist, m_spaceHist;
    dsp::cfloat m_markSum = 0, m_spaceSum = 0;
    size_t m_histPos = 0;
    double m_bitLength = 44;   // samples a bit after the filter
    float m_level = 0;         // recent peak of the two tones' sum, decaying
    // Soft bits by time (samples after the filter), the last kHistory of them.
    std::vector<float> m_soft;
    long m_time = 0;       // time of the next sample
    long m_scan = 1;       // next time to look at for a start
    baudot::Decoder m_baudot;
    std::vector<float> m_sync = std::vector<float>(64, 0.f);
    size_t m_syncPos = 0;
};

} // namespace zvk::modem
