/*
 * Echoes text handed over for transmission back to the sink as received text, paced by a character
 * timer, while a 100 ms frame timer sends synthetic spectrum and wave frames. A small state
 * machine (Off, Receive, Transmit, Tone) decides which calls act. startTx keys push-to-talk and
 * starts the character timer, and requestChar asks the sink for text through the TxHandover.
 * nextChar takes one character per tick and hands it back through rxChar. finish is the single way
 * back: it stops both the timer and the handover, drops push-to-talk and reports TxReceive.
 */
#include "radio/modem/loopback_engine.h"


#include <cmath>

namespace zvk::modem {

LoopbackEngine::LoopbackEngine(QObject *parent) : QObject(parent)
{
    connect(&m_charTimer, &QTimer::timeout, this, &LoopbackEngine::nextChar);
    connect(&m_frameTimer, &QTimer::timeout, this, &LoopbackEngine::frame);
    m_frameTimer.setInterval(100);
}

void LoopbackEngine::configure(const ModemSettings &settings)
{
    m_settings = settings;
    const double cps = charactersPerSecond(settings.mode, settings.speed);
    // Milliseconds per character, with the rate floored at 0.5 so the interval never exceeds 2000
    // ms; for example 31.25 characters a second gives lround(32) = 32 ms.
    m_charTimer.setInterval(std::max(1, int(std::lround(1000.0 / std::max(cps, 0.5)))));
    if (!settings.active) {
        // Ending a transmission or tone first drops push-to-talk and reports TxReceive before the
        // engine goes Off.
        if (m_state == State::Transmit || m_state == State::Tone)
            finish();
        m_frameTimer.stop();
        m_state = State::Off;
        return;
    }
    if (m_state == State::Off)
        m_state = State::Receive;
    // An unsupported mode ends any transmission or tone that is running.
    if (familyOf(settings.mode) == Family::Unsupported && m_state != State::Receive)
        finish();
    if (!m_frameTimer.isActive())
        m_frameTimer.start();
}

void LoopbackEngine::startTx()
{
    if (m_state == State::Off || !m_sink)
        return;
    if (m_state == State::Transmit) {
        // A second startTx while transmitting only withdraws a pending return to receive.
        if (m_handover.returnRequested()) {
            m_handover.cancelReturn();
            m_sink->txState(TxTransmit);
        }
        return;
    }
    // Push-to-talk is raised only from Receive, because in Tone it is already on.
    if (m_state == State::Receive)
        m_sink->ptt(true);
    m_state = State::Transmit;
    m_handover.start();
    m_sink->txState(TxTransmit);
    m_sink->rxCarrier(m_settings.net ? m_settings.rxFreq : m_settings.txFreq);
    m_charTimer.start();
    requestChar();
}

void LoopbackEngine::requestRx()
{
    // A tone ends at once. A transmission only asks the handover to return after the queued text,
    // and the sink is told only if the handover accepts the request.
    if (m_state == State::Tone)
        finish();
    else if (m_state == State::Transmit && m_handover.requestReturn())
        m_sink->txState(TxReturnRequested);
}

void LoopbackEngine::abortTx()
{
    if (m_state == State::Transmit || m_state == State::Tone)
        finish();
}

void LoopbackEngine::sendTone()
{
    if (m_state == State::Off || m_state == State::Tone || !m_sink)
        return;
    if (m_state == State::Receive)
        m_sink->ptt(true);
    m_charTimer.stop();
    m_handover.stop();
    m_state = State::Tone;
    m_sink->txState(TxTone);
}

void LoopbackEngine::queueText(const QString &text)
{
    m_handover.add(text);
}

void LoopbackEngine::txCharAnswered()
{
    m_handover.answered();
    if (m_state == State::Transmit && m_handover.finished())
        finish();
}

bool LoopbackEngine::canSend(QChar ch) const
{
    return modem::canSend(m_settings.mode, ch, m_settings.charset);
}

void LoopbackEngine::requestChar()
{
    if (m_handover.ask())
        m_sink->txCharRequest();
}

void LoopbackEngine::nextChar()
{
    if (m_state != State::Transmit)
        return;
    const auto c = m_handover.take();
    // No character ready: either the handover is done and the transmission ends, or the sink is
    // asked again.
    if (!c) {
        if (m_handover.finished())
            finish();
        else
            requestChar();
        return;
    }
    // RTTY text is echoed in upper case.
    m_sink->rxChar(familyOf(m_settings.mode) == Family::Rtty ? c->toUpper() : *c);
    if (m_handover.empty())
        requestChar();
}

void LoopbackEngine::finish()
{
    m_charTimer.stop();
    m_handover.stop();
    m_state = m_settings.active ? State::Receive : State::Off;
    m_sink->ptt(false);
    m_sink->txState(TxReceive);
}

void LoopbackEngine::frame()
{
    if (!m_sink)
        return;
    SpectrumFrame f;
    f.binHz = 7.8125f;
    f.db.resize(512);
    std::normal_distribution<float> noise(-90.f, 2.f);
    const bool sending = m_state == State::Transmit || m_state == State::Tone;
    const double centre = m_settings.net ? m_settings.rxFreq : m_settings.txFreq;
    // A tone is drawn 4 Hz either side of the centre, any other mode half its bandwidth either
    // side. A bin is lit when its centre lies within half a bin of that span; for example, with
    // centre 1500 Hz, bin 192 (exactly 1500 Hz) is lit.
    const double half = m_state == State::Tone ? 4.0 : signalBandwidth(m_settings.mode, m_settings.speed) / 2;
    for (int i = 0; i < f.db.size(); ++i) {
        const double hz = i * f.binHz;
        f.db[i] = noise(m_random);
        if (sending && std::abs(hz - centre) <= half + f.binHz / 2)
            f.db[i] = -20.f;
    }
    f.level = sending ? 0.5f : 0.01f;
    f.squelch = m_settings.squelch;
    f.sn = sending ? 37 : 26;
    m_sink->signalToNoise(f.sn);
    m_sink->spectrum(f);
    // A waveform frame is sent only when collectType is non-zero.
    if (m_settings.collectType != 0) {
        WaveFrame w;
        w.samples.resize(128);
        for (int i = 0; i < w.samples.size(); ++i)
            w.samples[i] = sending ? float(std::sin(i * 0.3)) : 0.f;
        m_sink->wave(w);
    }
}

} // namespace zvk::modem
