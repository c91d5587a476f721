/*
 * Translates the window's property writes and method calls into engine settings and commands, and
 * hands each engine event back to this object's thread as a signal. Each setter edits m_settings
 * and, when something changed or is always re-sent, calls apply(), which gives the engine the
 * whole settings at once. The transmit flags m_tx and m_reqRx are set here by calls and cleared by
 * the engine's txState events. Every sink callback goes through post, so its work runs later on
 * this object's thread, in the order the engine raised the events.
 */
#include "radio/modem/modem_control.h"

#include <QMetaObject>
#include <algorithm>

namespace zvk::modem {

ModemControl::ModemControl(std::unique_ptr<ModemEngine> engine, QObject *parent)
    : QObject(parent), m_engine(std::move(engine))
{
    // Registered so the frame types can travel as arguments of queued signal connections.
    qRegisterMetaType<zvk::modem::SpectrumFrame>();
    qRegisterMetaType<zvk::modem::WaveFrame>();
    // The sink is set before the first apply, so the engine has somewhere to report whatever
    // configure raises.
    m_engine->setSink(this);
    apply();
}

ModemControl::~ModemControl()
{
    // The engine stops (and its threads end) before this object goes.
    m_engine.reset();
}

template <typename F> void ModemControl::post(F &&f)
{
    // Always queued, even from this object's own thread, so a signal never fires inside the setter
    // or call that caused it.
    QMetaObject::invokeMethod(this, std::forward<F>(f), Qt::QueuedConnection);
}

void ModemControl::apply()
{
    m_engine->configure(m_settings);
}

bool ModemControl::canTransmit() const
{
    // Transmitting needs all three: the modem switched on, a mode of a known family, and a device
    // to play through.
    return m_settings.active && familyOf(m_settings.mode) != Family::Unsupported && m_engine->canPlay();
}

void ModemControl::setBActive(bool on)
{
    if (on == m_settings.active)
        return;
    m_settings.active = on;
    if (!on)
        m_reqRx = false;
    apply();
    // The mode is kept and applied; the error only tells the window it cannot transmit.
    if (on && familyOf(m_settings.mode) == Family::Unsupported)
        post([this] { emit OnError(ErrUnsupportedMode); });
}

void ModemControl::setBNET(bool on)
{
    m_settings.net = on;
    apply();
}

void ModemControl::setBTX(bool on)
{
    if (on) {
        // Refused silently: no flag changes and nothing is keyed.
        if (!canTransmit())
            return;
        m_tx = true;
        m_reqRx = false;
        m_engine->startTx();
    } else if (m_tx) {
        m_engine->abortTx();
        m_tx = false;
        m_reqRx = false;
    }
}

void ModemControl::setBReqRX(bool on)
{
    // Clearing bReqRX, or setting it while not transmitting, does nothing; once set it stays until
    // the transmission ends.
    if (!on || !m_tx)
        return;
    m_reqRx = true;
    m_engine->requestRx();
}

void ModemControl::setWCollectType(int type)
{
    m_settings.collectType = std::clamp(type, 0, 2);
    apply();
}

void ModemControl::setWModGain(int gain)
{
    gain = std::clamp(gain, 0, 32767);
    if (gain == m_settings.modGain)
        return;
    m_settings.modGain = gain;
    apply();
}

void ModemControl::setWMode(int mode)
{
    m_settings.mode = mode;
    // An unknown mode keeps the old speed; a known mode with a speed it lacks gets that mode's
    // default instead.
    if (familyOf(mode) == Family::Unsupported) {
        if (m_tx)
            setBTX(false);
        post([this] { emit OnError(ErrUnsupportedMode); });
    } else if (!isSupported(mode, m_settings.speed)) {
        m_settings.speed = defaultSpeed(mode);
    }
    apply();
}

void ModemControl::setWCharset(int charset)
{
    if (charset == m_settings.charset)
        return;
    m_settings.charset = charset;
    apply();
}

void ModemControl::setDblSpeed(double speed)
{
    // With an unknown mode every speed is stored unchecked, since there is no table to check it
    // against.
    if (familyOf(m_settings.mode) != Family::Unsupported && !isSupported(m_settings.mode, speed)) {
        post([this] { emit OnError(ErrUnsupportedSpeed); });
        return;
    }
    m_settings.speed = speed;
    apply();
}

void ModemControl::setBAFC(bool on)
{
    m_settings.afc = on;
    apply();
}

void ModemControl::setWSQLevel(int level)
{
    m_settings.squelch = std::clamp(level, 0, 32767);
    apply();
}

void ModemControl::setWRxFreq(int hz)
{
    // Kept within 100..3800 Hz, e.g. 50 becomes 100.
    m_settings.rxFreq = std::clamp(hz, 100, 3800);
    apply();
}

void ModemControl::setWTxFreq(int hz)
{
    m_settings.txFreq = std::clamp(hz, 100, 3800);
    apply();
}

void ModemControl::setWSoundRate(int rate)
{
    if (!isSupportedSoundRate(rate) || rate == m_settings.soundRate)
        return;
    m_settings.soundRate = rate;
    apply();
}

void ModemControl::SendText(const QString &text)
{
    QString sendable;
    for (QChar c : text)
        if (m_engine->canSend(c))
            sendable.append(c);
    if (!sendable.isEmpty())
        m_engine->queueText(sendable);
}

void ModemControl::SendTone()
{
    if (!canTransmit())
        return;
    m_tx = true;
    m_reqRx = false;
    m_engine->sendTone();
}

void ModemControl::AddNotchFreq(int hz)
{
    // Only frequencies strictly between 0 and half of kModemRate are taken, each at most once.
    if (hz <= 0 || hz >= kModemRate / 2 || m_settings.notches.contains(hz))
        return;
    m_settings.notches.append(hz);
    apply();
}

void ModemControl::DeleteNotch(int index)
{
    // Any other index outside the list changes nothing and skips apply.
    if (index == -1)
        m_settings.notches.clear();
    else if (index >= 0 && index < m_settings.notches.size())
        m_settings.notches.removeAt(index);
    else
        return;
    apply();
}

bool ModemControl::CanSend(const QString &text) const
{
    // An empty text gives true.
    return std::all_of(text.begin(), text.end(), [this](QChar c) { return m_engine->canSend(c); });
}

// --- engine events, handed to this object's thread ---

void ModemControl::txCharRequest()
{
    // The engine is answered even when bTX is already false, so it is never left waiting; the
    // answer comes after the signal, so text a slot queues with SendText is there by then.
    post([this] {
        if (m_tx)
            emit OnGetTxChar();
        m_engine->txCharAnswered();
    });
}

void ModemControl::ptt(bool keyed)
{
    post([this, keyed] { emit OnPTT(keyed ? 1 : 0); });
}

void ModemControl::txState(int state)
{
    post([this, state] {
        if (state == TxReceive) {
            m_tx = false;
            m_reqRx = false;
        } else {
            m_tx = true;
        }
        // Updated in the same queue as the characters, so rxChar sees the transmit state that held
        // when each character arrived.
        m_engineTx = state != TxReceive;
        emit OnTxState(state);
    });
}

void ModemControl::rxChar(QChar ch)
{
    post([this, ch] {
        // The engine's own transmit state, in order with its characters: an echo is what
        // comes while it transmits.
        if (!m_lineEmpty && m_lineEcho != m_engineTx)
            emit OnRxChar(0, QStringLiteral("\r"), '\r');
        const bool lineEnd = ch == QLatin1Char('\r') || ch == QLatin1Char('\n');
        if (lineEnd || m_lineEcho != m_engineTx)
            m_lineEmpty = true;
        // A backspace alone does not count as text on the line.
        if (!lineEnd && ch != QChar(8))
            m_lineEmpty = false;
        m_lineEcho = m_engineTx;
        emit OnRxChar(0, QString(ch), ch.unicode());
    });
}

void ModemControl::rxCarrier(int hz)
{
    post([this, hz] { emit OnRxCarrier(0, hz); });
}

void ModemControl::signalToNoise(int wSN)
{
    // Only stored for the wSN property; no signal is emitted.
    post([this, wSN] { m_sn = wSN; });
}

void ModemControl::spectrum(const SpectrumFrame &frame)
{
    post([this, frame] { emit OnDrawFFT(frame); });
}

void ModemControl::wave(const WaveFrame &frame)
{
    post([this, frame] {
        // With collectType 0 the wave frames are dropped.
        if (m_settings.collectType != 0)
            emit OnDrawWave(frame);
    });
}

void ModemControl::error(int code)
{
    post([this, code] { emit OnError(code); });
}

} // namespace zvk::modem
