#pragma once
// The sound-card modem's signal processing, without any audio device: receive samples in,
// transmit samples out, both at kModemRate, events to a sink. Used by the sound engine on
// its audio thread, and directly by the offline helpers (files, tests, benchmarks).
//
// Receive: notches, a spectrum every 1024 samples (waterfall frames, the S/N figure, the
// squelch and the coarse AFC, which looks for the signal within 50 Hz of the marker), the
// mode's demodulator (PSK also tracks the carrier finely), characters passed on only while
// the squelch is open (control codes other than line breaks, tab and backspace never),
// the carrier reported when it moves by a hertz. MFSK's framing (CR STX CR, CR EOT CR) is
// no text: the opening one starts a new line when the last one holds something.
// Transmit: preamble, the queued text (asking for more with txCharRequest), idle while the
// window has nothing, postamble once return to receive is asked for and the last request
// found nothing, then `tail` samples of silence with the transmitter still keyed (so the
// audio still buffered by the sound card goes out), then PTT off.
#include "radio/modem/dsp_blocks.h"
#include "radio/modem/fsk.h"
#include "radio/modem/mbcs.h"
#include "radio/modem/mfsk.h"
#include "radio/modem/modem_types.h"
#include "radio/modem/psk.h"
#include "radio/modem/rtty.h"
#include "radio/modem/tx_handover.h"

#include <QString>
#include <mutex>
#include <optional>

namespace zvk::modem {

class DspModem
{
public:
    explicit DspModem(ModemEngineSink *sink);
    ~DspModem();

    // Control, from any thread.
    void configure(const ModemSettings &settings);
    void startTx();
    void requestRx();
    void abortTx();
    void sendTone();
    void queueText(const QString &text);
    void txCharAnswered();
    bool canSend(QChar ch) const;
    void setTailSamples(int samples);
    bool transmitting() const;
    double rxCarrier() const;
    double snrDb() const;

    // Audio, from the audio thread (or the caller's).
    void processRx(const float *x, int n);
    void produceTx(float *y, int n);

private:
    enum class TxPhase { Receive, Data, Postamble, Tail, Tone };
    Family family() const { return familyOf(m_settings.mode); }
    bool runnable() const;
    void setupMode();
    void setCarrier(double hz);
    double carrier() const;
    void updateTracking();
    void feed();
    void requestChar();
    void finish();
    void beginData();
    void frame(float peak);
    double searchCentre(double around) const;
    // Signal to noise (dB) of a signal of this mode with its marker at hz.
    double snrAt(double hz) const;
    int render(float *y, int n, double hz, float amplitude);
    bool fskFamily() const;
    void receiveMbcsBit(int bit);
    void show(QChar c);
    void receiveMfsk(QChar c);
    void flushHeld();

    ModemEngineSink *m_sink;
    mutable std::mutex m_mutex;
    ModemSettings m_settings;
    ModemSettings m_applied;
    bool m_first = true;

    TxPhase m_phase = TxPhase::Receive;
    TxHandover m_handover;
    int m_tail = 0;
    int m_tailLeft = 0;
    double m_tonePhase = 0;
    float m_toneEnvelope = 0;

    PskModulator m_pskTx;
    PskDemodulator m_pskRx;
    RttyModulator m_rttyTx;
    RttyDemodulator m_rttyRx;
    baudot::Encoder m_baudot;
    MfskModulator m_mfskTx;
    MfskDemodulator m_mfskRx;
    FskModulator m_fskTx;
    FskDemodulator m_fskRx;
    mbcs::Charset m_charset;
    mbcs::Decoder m_mbcsDecoder;

    std::vector<dsp::Notch> m_notches;
    dsp::SpectrumAnalyzer m_spectrum{kModemRate};
    std::vector<float> m_work;
    float m_peak = 0;
    double m_snrDb = -30;
    bool m_squelchOpen = false;
    int m_reportedCarrier = 0;
    std::optional<double> m_afcPending;   // a coarse AFC correction seen once, Hz
    bool m_afcAcquired = false;           // the AFC has made its first correction
    bool m_lineEmpty = true;   // the text passed on so far ends with a line break (or is none)
    QString m_held;            // MFSK: the start of what may be framing, held back
};

} // namespace zvk::modem
