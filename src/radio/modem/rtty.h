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
    void decide(float d, const CharFn &onChar);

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
    // Character framing.
    bool m_inChar = false;
    double m_start = 0;   // time of the start edge
    int m_next = 0;       // next bit to read (0 start, 1..5 data, 6 stop)
    uint8_t m_code = 0;
    long m_time = 0;
    float m_prev = 0;
    float m_level = 0;   // recent peak of the two tones' sum, decaying
    baudot::Decoder m_baudot;
    std::vector<float> m_sync = std::vector<float>(64, 0.f);
    size_t m_syncPos = 0;
};

} // namespace zvk::modem
