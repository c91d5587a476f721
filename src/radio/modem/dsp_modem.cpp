/*
 * Runs one modem per mode family under a single mutex: control calls from any thread change the
 * settings and the transmit phase, while processRx and produceTx carry the audio. Received samples
 * are cleaned and notched, then fed to the spectrum analyser. Its frames set the S/N, the squelch
 * and the coarse AFC, before the family's demodulator turns the samples into characters or bits
 * that reach the sink through show(). Transmit moves through the phases Data, Postamble and Tail
 * back to Receive, or into Tone. The modulators pull characters through feed(), which takes them
 * from the handover queue and echoes each one as it goes out.
 */
#include "radio/modem/dsp_modem.h"

#include "platform/codepage.h"
#include "radio/modem/varicode.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace zvk::modem {
namespace {
// Half-width in Hz both of the coarse AFC search around the receive marker and of the window the
// demodulators may track in.
constexpr double kAfcRange = 50.0;

// Received characters that go to the receive text: control codes other than line breaks,
// the tab and the backspace frame a transmission (MFSK's STX and EOT) or mean nothing here.
bool isText(QChar c)
{
    const char16_t u = c.unicode();
    // Printable characters except DEL pass, along with CR, LF, tab and backspace; all other
    // control codes are dropped.
    return (u >= 0x20 && u != 0x7F) || u == '\r' || u == '\n' || u == '\t' || u == 0x08;
}
} // namespace

DspModem::DspModem(ModemEngineSink *sink) : m_sink(sink)
{
    setupMode();
}

DspModem::~DspModem() = default;

bool DspModem::runnable() const
{
    // The modem works only when active, with a supported family, and with a mode and speed
    // combination the mode tables accept.
    return m_settings.active && family() != Family::Unsupported && isSupported(m_settings.mode, m_settings.speed);
}

void DspModem::setupMode()
{
    const double baud = m_settings.speed;
    const bool lsb = isLowerSideband(m_settings.mode);
    switch (family()) {
    case Family::Bpsk:
    case Family::Qpsk:
        // Both directions are configured together, so transmit and receive always use the same
        // baud and sideband.
        m_pskTx.configure(baud, family() == Family::Qpsk, lsb);
        m_pskRx.configure(baud, family() == Family::Qpsk, lsb);
        break;
    case Family::Rtty:
        m_rttyTx.configure(baud, lsb);
        m_rttyRx.configure(baud, lsb);
        break;
    case Family::Mfsk:
        m_mfskTx.configure(baud, lsb);
        m_mfskRx.configure(baud, lsb);
        break;
    case Family::Gmsk:
    case Family::Fsk:
    case Family::FskWide: {
        const FskKind kind = family() == Family::Gmsk ? FskKind::Gmsk
                             : family() == Family::Fsk ? FskKind::Narrow
                                                       : FskKind::Wide;
        m_fskTx.configure(kind, baud);
        m_fskRx.configure(kind, baud);
        break;
    }
    // This family runs plain BPSK on the upper sideband; its characters are coded by the bit sink
    // below, not by varicode.
    case Family::BpskMbcs:
        m_pskTx.configure(baud, false, false);
        m_pskRx.configure(baud, false, false);
        break;
    default:
        break;
    }
    // Only this family routes raw PSK bits to the multi-byte decoder; the empty sink turns that
    // routing off for every other mode.
    if (family() == Family::BpskMbcs)
        m_pskRx.setBitSink([this](int bit) { receiveMbcsBit(bit); });
    else
        m_pskRx.setBitSink({});
    m_charset = mbcs::Charset(m_settings.charset);
    m_mbcsDecoder.reset();
    m_held.clear();
    // A mode change drops any pending AFC correction and puts every demodulator back on the
    // marker; the next clear signal may then jump the carrier at once.
    setCarrier(m_settings.rxFreq);
    m_afcAcquired = false;
}

bool DspModem::fskFamily() const
{
    const Family f = family();
    return f == Family::Gmsk || f == Family::Fsk || f == Family::FskWide;
}

void DspModem::receiveMbcsBit(int bit)
{
    // Bits go to the decoder even while the squelch is closed, so it stays in step with the
    // stream; only the output is suppressed.
    const auto index = m_mbcsDecoder.push(bit);
    if (!index || !m_squelchOpen)
        return;
    for (QChar c : m_charset.textOf(*index))
        if (isText(c))
            show(c);
}

void DspModem::show(QChar c)
{
    m_sink->rxChar(c);
    // m_lineEmpty feeds the MFSK framing rule; a backspace leaves it unchanged.
    if (c == QLatin1Char('\r') || c == QLatin1Char('\n'))
        m_lineEmpty = true;
    else if (c != QChar(8))
        m_lineEmpty = false;
}

void DspModem::flushHeld()
{
    // std::exchange empties m_held before the characters are shown, so nothing is emitted twice.
    for (QChar c : std::exchange(m_held, QString()))
        if (isText(c))
            show(c);
}

void DspModem::receiveMfsk(QChar c)
{
    const bool framing = c == QChar(kStx) || c == QChar(kEot);
    if (c == QLatin1Char('\r')) {
        // m_held reaches two characters only as CR followed by STX or EOT, so this CR completes a
        // framing sequence and none of it is shown.
        if (m_held.size() == 2) {   // CR STX CR or CR EOT CR
            const bool opens = m_held.at(1) == QChar(kStx);
            m_held.clear();
            // Example: "A", CR, STX, CR shows "A" and then a single CR, because the line was not
            // empty; the same sequence right after a line break shows nothing more.
            if (opens && !m_lineEmpty)
                show(QLatin1Char('\r'));
            return;
        }
        // Any other CR may begin a framing sequence, so whatever was held is released and this CR
        // is held back.
        flushHeld();
        m_held = c;
        return;
    }
    // STX or EOT counts as framing only directly after a held CR; otherwise isText drops it as a
    // control code.
    if (framing && m_held == QStringLiteral("\r")) {
        m_held += c;
        return;
    }
    flushHeld();
    if (isText(c))
        show(c);
}

void DspModem::setCarrier(double hz)
{
    // Moving the carrier by hand discards a correction that is waiting for a second frame to
    // agree.
    m_afcPending.reset();
    m_pskRx.setCarrier(hz);
    m_rttyRx.setCarrier(hz);
    m_mfskRx.setCarrier(hz);
    m_fskRx.setCarrier(hz);
}

void DspModem::updateTracking()
{
    // Follow a signal only while there is one: noise alone would walk the carrier away.
    const dsp::Tracking tracking{m_settings.afc && m_snrDb > 3, m_settings.rxFreq - kAfcRange,
                                 m_settings.rxFreq + kAfcRange};
    m_pskRx.setTracking(tracking);
    m_mfskRx.setTracking(tracking);
    m_fskRx.setTracking(tracking);
}

double DspModem::carrier() const
{
    switch (family()) {
    case Family::Rtty:
        return m_rttyRx.carrier();
    case Family::Mfsk:
        return m_mfskRx.carrier();
    case Family::Gmsk:
    case Family::Fsk:
    case Family::FskWide:
        return m_fskRx.carrier();
    default:
        // PSK, QPSK and the multi-byte BPSK family all report the PSK demodulator's carrier.
        return m_pskRx.carrier();
    }
}

double DspModem::rxCarrier() const
{
    std::lock_guard lock(m_mutex);
    return carrier();
}

double DspModem::snrDb() const
{
    std::lock_guard lock(m_mutex);
    return m_snrDb;
}

void DspModem::configure(const ModemSettings &settings)
{
    std::lock_guard lock(m_mutex);
    const ModemSettings old = m_settings;
    m_settings = settings;
    // The first call always counts as a mode change, so the constructor's defaults are replaced in
    // full.
    const bool modeChanged = m_first || old.mode != settings.mode || old.speed != settings.speed;
    // Transmission stops when the new settings cannot run, or when the mode or speed changes under
    // it.
    if (m_phase != TxPhase::Receive && (!runnable() || modeChanged))
        finish();
    if (modeChanged) {
        setupMode();
    } else if (old.charset != settings.charset) {
        m_charset = mbcs::Charset(settings.charset);
        m_mbcsDecoder.reset();
    }
    else if (old.rxFreq != settings.rxFreq || (old.afc && !settings.afc))
        setCarrier(settings.rxFreq);
    updateTracking();
    // The notches are rebuilt only when their list changes, so the filter states survive other
    // setting changes.
    if (m_first || old.notches != settings.notches) {
        m_notches.clear();
        for (int hz : settings.notches)
            m_notches.emplace_back(hz, kModemRate);
    }
    m_first = false;
}

bool DspModem::canSend(QChar ch) const
{
    std::lock_guard lock(m_mutex);
    return modem::canSend(m_settings.mode, ch, m_settings.charset);
}

void DspModem::setTailSamples(int samples)
{
    std::lock_guard lock(m_mutex);
    // A negative tail counts as none.
    m_tail = std::max(0, samples);
}

bool DspModem::transmitting() const
{
    std::lock_guard lock(m_mutex);
    return m_phase != TxPhase::Receive;
}

// --- transmit control ---

void DspModem::beginData()
{
    // MFSK text held back as possible framing is released before the echo of the transmitted text
    // starts.
    flushHeld();
    m_handover.start();
    // The Baudot encoder starts each transmission from a fresh state.
    m_baudot.reset();
    if (family() == Family::Rtty) {
        m_rttyTx.reset();
        m_rttyTx.preamble();
    } else if (family() == Family::Mfsk) {
        m_mfskTx.reset();
        m_mfskTx.preamble();
    } else if (fskFamily()) {
        m_fskTx.reset();
        m_fskTx.preamble();
    } else {
        m_pskTx.reset();
        m_pskTx.preamble();
    }
    m_phase = TxPhase::Data;
    m_sink->txState(TxTransmit);
    // Asks for the first character at once, so text can be ready by the time the preamble ends.
    requestChar();
}

void DspModem::startTx()
{
    std::lock_guard lock(m_mutex);
    if (!runnable())
        return;
    // From receive the transmitter is keyed first. From the tone it is already keyed. In Postamble
    // or Tail nothing happens.
    if (m_phase == TxPhase::Receive) {
        m_sink->ptt(true);
        beginData();
    } else if (m_phase == TxPhase::Tone) {
        beginData();
    } else if (m_phase == TxPhase::Data && m_handover.returnRequested()) {
        m_handover.cancelReturn();
        m_sink->txState(TxTransmit);
    }
}

void DspModem::requestRx()
{
    std::lock_guard lock(m_mutex);
    // The tone ends at once. Data ends only after the handover accepts the return, and the
    // postamble follows when feed() finds nothing left.
    if (m_phase == TxPhase::Tone) {
        finish();
    } else if (m_phase == TxPhase::Data && m_handover.requestReturn()) {
        m_sink->txState(TxReturnRequested);
    }
}

void DspModem::abortTx()
{
    std::lock_guard lock(m_mutex);
    if (m_phase != TxPhase::Receive)
        finish();
}

void DspModem::sendTone()
{
    std::lock_guard lock(m_mutex);
    if (!runnable() || m_phase == TxPhase::Tone)
        return;
    if (m_phase == TxPhase::Receive)
        m_sink->ptt(true);
    m_handover.stop();
    m_phase = TxPhase::Tone;
    // The envelope restarts at 0, so the tone fades in through the ramp in produceTx.
    m_toneEnvelope = 0;
    m_sink->txState(TxTone);
}

void DspModem::queueText(const QString &text)
{
    std::lock_guard lock(m_mutex);
    m_handover.add(text);
}

void DspModem::txCharAnswered()
{
    std::lock_guard lock(m_mutex);
    m_handover.answered();
}

void DspModem::requestChar()
{
    // The sink is asked only when the handover agrees, so repeated calls do not flood it with
    // requests.
    if (m_handover.ask())
        m_sink->txCharRequest();
}

void DspModem::finish()
{
    m_handover.stop();
    m_phase = TxPhase::Receive;
    // The demodulators are reset so that no state from before transmission decodes after it.
    m_pskRx.reset();
    m_rttyRx.reset();
    m_mfskRx.reset();
    m_fskRx.reset();
    m_mbcsDecoder.reset();
    m_sink->ptt(false);
    m_sink->txState(TxReceive);
}

void DspModem::feed()
{
    // Called by the modulators through render() whenever they need more; outside Data it adds
    // nothing.
    if (m_phase != TxPhase::Data)
        return;
    const Family f = family();
    // Characters the mode cannot code are skipped, and at most one sent character is queued per
    // call.
    while (auto next = m_handover.take()) {
        QChar c = *next;
        bool sent = false;
        if (isMultiByte(f)) {
            if (const auto index = m_charset.indexOf(c)) {
                const auto code = mbcs::codeOf(*index);
                if (fskFamily())
                    m_fskTx.pushCode(code.bits, code.length);
                else
                    m_pskTx.pushCode(code.bits, code.length);
                sent = true;
            }
        } else if (f == Family::Rtty) {
            const auto codes = m_baudot.encode(c);
            for (uint8_t code : codes)
                m_rttyTx.pushCode(code);
            sent = !codes.isEmpty();
            // The echo is upper case, matching what Baudot can carry.
            c = c.toUpper();
        } else if (auto code = varicode::encode(c)) {
            if (f == Family::Mfsk)
                m_mfskTx.pushChar(uint8_t(cp1252::encode(QString(c)).at(0)));
            else
                m_pskTx.pushChar(*code);
            sent = true;
        }
        if (!sent)
            continue;
        show(c);   // the echo of what goes out
        // More text is asked for once the queue has run dry, while the current character is still
        // going out.
        if (m_handover.empty())
            requestChar();
        return;
    }
    // With nothing queued and a return requested, the postamble goes out; the modulator then
    // produces fewer samples than asked, which starts the tail.
    if (m_handover.finished()) {
        if (f == Family::Rtty)
            m_rttyTx.postamble();
        else if (f == Family::Mfsk)
            m_mfskTx.postamble();
        else if (fskFamily())
            m_fskTx.postamble();
        else
            m_pskTx.postamble();
        m_phase = TxPhase::Postamble;
        return;
    }
    // With nothing to send and no return asked for, the modulator idles and the sink is asked
    // again.
    requestChar();
    if (f == Family::Rtty)
        m_rttyTx.idle();
    else if (f == Family::Mfsk)
        m_mfskTx.idle();
    else if (fskFamily())
        m_fskTx.idle();
    else
        m_pskTx.idle();
}

int DspModem::render(float *y, int n, double hz, float amplitude)
{
    // The feeder lets each modulator pull characters exactly when its symbol stream needs them.
    const auto feeder = [this] { feed(); };
    if (family() == Family::Rtty)
        return m_rttyTx.render(y, n, hz, amplitude, feeder);
    if (family() == Family::Mfsk)
        return m_mfskTx.render(y, n, hz, amplitude, feeder);
    if (fskFamily())
        return m_fskTx.render(y, n, hz, amplitude, feeder);
    return m_pskTx.render(y, n, hz, amplitude, feeder);
}

void DspModem::produceTx(float *y, int n)
{
    std::lock_guard lock(m_mutex);
    // modGain is given on a 16-bit scale: 32767 means full amplitude.
    const float amplitude = float(m_settings.modGain) / 32767.f;
    // With net set, transmission follows the receive carrier, tracked offset included.
    const double hz = m_settings.net ? carrier() : double(m_settings.txFreq);
    int done = 0;
    if (m_phase == TxPhase::Tone) {
        // A linear fade-in over 5 ms of samples, which avoids a click at the start of the tone.
        const float ramp = 1.f / (0.005f * kModemRate);
        for (; done < n; ++done) {
            m_toneEnvelope = std::min(1.f, m_toneEnvelope + ramp);
            y[done] = amplitude * m_toneEnvelope * float(std::sin(m_tonePhase));
            // fmod keeps the phase within one turn, so it keeps its precision over a long tone.
            m_tonePhase = std::fmod(m_tonePhase + dsp::kTwoPi * hz / kModemRate, dsp::kTwoPi);
        }
        return;
    }
    if (m_phase == TxPhase::Data || m_phase == TxPhase::Postamble) {
        done = render(y, n, hz, amplitude);
        // A short render means the postamble has ended: the tail starts with the configured sample
        // count.
        if (done < n) {
            m_phase = TxPhase::Tail;
            m_tailLeft = m_tail;
        }
    }
    std::fill(y + done, y + n, 0.f);
    if (m_phase == TxPhase::Tail) {
        // The silence already written in this call counts towards the tail. A tail of 0 ends
        // transmission in the same call.
        m_tailLeft -= n - done;
        if (m_tailLeft <= 0)
            finish();
    }
}

// --- receive ---

namespace {
// Clip level for input samples, far above full scale.
constexpr float kMaxInput = 1.0e4f;
}

void DspModem::processRx(const float *x, int n)
{
    std::lock_guard lock(m_mutex);
    m_work.resize(size_t(n));
    for (int i = 0; i < n; ++i) {
        // Far beyond full scale is clipped, so no power or filter sum can overflow.
        float v = std::clamp(dsp::finiteOrSilence(x[i]), -kMaxInput, kMaxInput);
        for (auto &notch : m_notches)
            v = notch.process(v);
        m_work[size_t(i)] = v;
        m_peak = std::max(m_peak, std::abs(v));
        // The spectrum runs even while transmitting, so the waterfall and S/N continue; each frame
        // gets the peak seen since the previous one.
        if (m_spectrum.push(v)) {
            frame(m_peak);
            m_peak = 0;
        }
    }
    // The demodulators run only while receiving.
    if (!runnable() || m_phase != TxPhase::Receive)
        return;
    const auto onChar = [this](QChar c) {
        if (m_squelchOpen && isText(c))
            show(c);
    };
    if (family() == Family::Rtty)
        m_rttyRx.process(m_work.data(), n, onChar);
    else if (family() == Family::Mfsk)
        m_mfskRx.process(m_work.data(), n, [this](QChar c) {
            // MFSK characters go through the framing filter rather than straight to show().
            if (m_squelchOpen)
                receiveMfsk(c);
        });
    else if (fskFamily())
        m_fskRx.process(m_work.data(), n, [this](int bit) { receiveMbcsBit(bit); });
    else
        m_pskRx.process(m_work.data(), n, onChar);
}

double DspModem::searchCentre(double around) const
{
    const double baud = m_settings.speed;
    // Half-width of the band that should hold the signal: 8.5 baud for MFSK's spread of tones,
    // 0.75 baud otherwise.
    const double w = family() == Family::Mfsk ? 8.5 * baud : 0.75 * baud;
    const bool rtty = family() == Family::Rtty;
    double best = around, bestPower = -1;
    // Scans in 1 Hz steps across ±50 Hz; for RTTY it sums the two bands at the mark and space
    // tones, half a shift either side of f.
    for (double f = around - kAfcRange; f <= around + kAfcRange; f += 1.0) {
        const double p = rtty ? m_spectrum.bandPower(f - kRttyShift / 2 - w, f - kRttyShift / 2 + w) +
                                    m_spectrum.bandPower(f + kRttyShift / 2 - w, f + kRttyShift / 2 + w)
                              : m_spectrum.bandPower(f - w, f + w);
        if (p > bestPower) {
            bestPower = p;
            best = f;
        }
    }
    // RTTY's centre is the mean of the two tones' centroids, which lies midway between them.
    if (rtty)
        return (m_spectrum.centroid(best - kRttyShift / 2 - w, best - kRttyShift / 2 + w) + kRttyShift / 2 +
                m_spectrum.centroid(best + kRttyShift / 2 - w, best + kRttyShift / 2 + w) - kRttyShift / 2) /
               2;
    return m_spectrum.centroid(best - w, best + w);
}

double DspModem::snrAt(double hz) const
{
    const double bw = signalBandwidth(m_settings.mode, m_settings.speed);
    // The noise floor is the median averaged bin over 200–3600 Hz, so a few strong signals barely
    // move it.
    const double noise = m_spectrum.noisePerBin(200, 3600);
    const double bins = std::max(1.0, bw / m_spectrum.binHz());
    const double total = m_spectrum.bandPower(hz - bw / 2, hz + bw / 2);
    const double signal = total - noise * bins;
    // Example: noise 1e-6 per bin over 10 bins and a band total of 1e-4 leave a signal of 9e-5, a
    // ratio of 9, about 9.5 dB. A zero noise floor reads 99 dB with any power and −30 dB without.
    const double db = noise <= 0 ? (total > 0 ? 99.0 : -30.0) : 10 * std::log10(std::max(signal, 1e-30) / (noise * bins));
    return std::clamp(db, -30.0, 99.0);
}

void DspModem::frame(float peak)
{
    const bool rtty = family() == Family::Rtty;
    const double binHz = m_spectrum.binHz();
    m_snrDb = snrAt(this->carrier());
    // The reported figure is the S/N rounded, clamped to −26..11 dB and shifted to 0..37.
    const int sn = int(std::clamp(std::lround(m_snrDb), -26L, 11L)) + 26;
    // The squelch setting is in hundredths of a dB (300 opens at 3 dB); zero or below keeps the
    // squelch always open.
    m_squelchOpen = m_settings.squelch <= 0 || m_snrDb * 100 >= m_settings.squelch;
    m_sink->signalToNoise(sn);
    updateTracking();

    if (runnable() && m_phase == TxPhase::Receive) {
        // MFSK and the FSK modes follow the signal in their demodulators.
        const bool coarse = m_settings.afc && family() != Family::Mfsk && !fskFamily();
        const double carrier = this->carrier();
        const double centre = coarse ? std::clamp(searchCentre(m_settings.rxFreq), m_settings.rxFreq - kAfcRange,
                                                  m_settings.rxFreq + kAfcRange)
                                     : carrier;
        // A signal is judged where it shows, not where the carrier now sits.
        const double found = coarse ? snrAt(centre) : -30.0;
        if (found > 3) {
            // A correction the fine tracking cannot make: the first one for a clear signal
            // after the operator has picked the frequency at once, others only when seen in
            // two frames running (in deep noise a single frame's centre wanders, and every
            // jump of the carrier costs the demodulator some symbols).
            const double jump = rtty ? 3.0 : 0.25 * m_settings.speed;
            const double agree = rtty ? 4.5 : 0.1 * m_settings.speed;
            // A signal already close to the carrier is left to fine tracking, and counts as
            // acquired.
            if (std::abs(centre - carrier) <= jump) {
                m_afcPending.reset();
                m_afcAcquired = true;
            } else if (!m_afcAcquired && found > 6) {
                setCarrier(centre);
                m_afcAcquired = true;
            } else if (m_afcPending && std::abs(centre - *m_afcPending) < agree) {
                // A second sighting that agrees moves the carrier to the mean of the two centres.
                setCarrier((centre + *m_afcPending) / 2);
                m_afcPending.reset();
            } else {
                m_afcPending = centre;
            }
        }
        const int hz = int(std::lround(this->carrier()));
        // The carrier is reported only for an audible, clear signal and only when its rounded
        // value changes.
        if (m_squelchOpen && m_snrDb > 3 && hz != m_reportedCarrier) {
            m_reportedCarrier = hz;
            m_sink->rxCarrier(hz);
        }
    }

    SpectrumFrame f;
    f.binHz = float(binHz);
    const auto &power = m_spectrum.power();
    f.db.resize(int(power.size()));
    for (size_t k = 0; k < power.size(); ++k)
        f.db[int(k)] = 10.f * std::log10(power[k] + 1e-12f);
    f.level = std::min(1.f, peak);
    f.squelch = m_settings.squelch;
    f.sn = sn;
    m_sink->spectrum(f);
    // Wave frames with the demodulator's sync samples are sent only when a collect type is set.
    if (m_settings.collectType != 0) {
        WaveFrame w;
        const auto &sync = rtty                       ? m_rttyRx.sync()
                           : family() == Family::Mfsk ? m_mfskRx.sync()
                           : fskFamily()              ? m_fskRx.sync()
                                                      : m_pskRx.sync();
        w.samples = QVector<float>(sync.begin(), sync.end());
        m_sink->wave(w);
    }
}

} // namespace zvk::modem
