#pragma once
// The loopback engine: no sound card. Text handed over for transmission comes back as
// received text at the mode's character pace, with the carrier at the transmit marker,
// push-to-talk and transmit-state events in the same order as the sound-card modem, and a
// synthetic spectrum every 100 ms. Runs on the thread it was created on.
#include "radio/modem/modem_types.h"
#include "radio/modem/tx_handover.h"

#include <QObject>
#include <QTimer>
#include <random>

namespace zvk::modem {

class LoopbackEngine : public QObject, public ModemEngine
{
    Q_OBJECT
public:
    explicit LoopbackEngine(QObject *parent = nullptr);

    void setSink(ModemEngineSink *sink) override { m_sink = sink; }
    void configure(const ModemSettings &settings) override;
    void startTx() override;
    void requestRx() override;
    void abortTx() override;
    void sendTone() override;
    void queueText(const QString &text) override;
    void txCharAnswered() override;
    bool canSend(QChar ch) const override;

private:
    enum class State { Off, Receive, Transmit, Tone };
    void nextChar();
    void frame();
    void requestChar();
    void finish();

    ModemEngineSink *m_sink = nullptr;
    ModemSettings m_settings;
    State m_state = State::Off;
    TxHandover m_handover;
    QTimer m_charTimer;
    QTimer m_frameTimer;
    std::mt19937 m_random{1};
};

} // namespace zvk::modem
