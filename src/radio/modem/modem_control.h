#pragma once
// The modem layer of the digital-modes window: one QObject with the properties, methods and
// events the window works with, over an engine (the loopback engine or the sound-card
// modem, see modem_types.h).
//
// Events are always delivered on the thread this object lives on (the user-interface
// thread), queued, in the order the engine raised them, never from inside a property
// write or method call:
//   start of a transmission:  OnPTT(1), OnTxState(1), then OnGetTxChar while it wants text
//   bReqRX while sending:      OnTxState(2) ... OnPTT(0), OnTxState(0) once the text is out
//   SendTone:                  OnPTT(1), OnTxState(4); ended by bReqRX or bTX := false
//   bTX := false:              OnPTT(0), OnTxState(0) at once (no postamble)
// OnGetTxChar asks for one character: answer it with SendText (one character); leaving it
// unanswered means "nothing more for now" and, once bReqRX is set, ends the transmission.
// Characters sent come back through OnRxChar while transmitting (the echo). The echo starts
// on a line of its own, and so does received text after it: a carriage return comes first
// when the line so far holds the other's text.
#include "radio/modem/modem_types.h"

#include <QObject>
#include <memory>

namespace zvk::modem {

class ModemControl : public QObject, private ModemEngineSink
{
    Q_OBJECT
    Q_PROPERTY(bool bActive READ bActive WRITE setBActive)
    Q_PROPERTY(bool bNET READ bNET WRITE setBNET)
    Q_PROPERTY(bool bTX READ bTX WRITE setBTX)
    Q_PROPERTY(bool bReqRX READ bReqRX WRITE setBReqRX)
    Q_PROPERTY(int wCollectType READ wCollectType WRITE setWCollectType)
    Q_PROPERTY(int wModGain READ wModGain WRITE setWModGain)
    Q_PROPERTY(int wMode READ wMode WRITE setWMode)
    Q_PROPERTY(double dblSpeed READ dblSpeed WRITE setDblSpeed)
    Q_PROPERTY(bool bAFC READ bAFC WRITE setBAFC)
    Q_PROPERTY(int wCharset READ wCharset WRITE setWCharset)
    Q_PROPERTY(int wSQLevel READ wSQLevel WRITE setWSQLevel)
    Q_PROPERTY(int wRxFreq READ wRxFreq WRITE setWRxFreq)
    Q_PROPERTY(int wTxFreq READ wTxFreq WRITE setWTxFreq)
    Q_PROPERTY(int wSoundRate READ wSoundRate WRITE setWSoundRate)
    Q_PROPERTY(int wSN READ wSN)
    Q_PROPERTY(int wDefaultCharset READ wDefaultCharset)
    Q_PROPERTY(quintptr dwHandle READ dwHandle)

public:
    // Takes ownership of the engine.
    explicit ModemControl(std::unique_ptr<ModemEngine> engine, QObject *parent = nullptr);
    ~ModemControl() override;

    bool bActive() const { return m_settings.active; }
    void setBActive(bool on);
    bool bNET() const { return m_settings.net; }
    void setBNET(bool on);
    // True from the moment a transmission (or the tone) is started until OnTxState(0).
    bool bTX() const { return m_tx; }
    void setBTX(bool on);
    bool bReqRX() const { return m_reqRx; }
    void setBReqRX(bool on);
    int wCollectType() const { return m_settings.collectType; }
    void setWCollectType(int type);
    int wModGain() const { return m_settings.modGain; }
    void setWModGain(int gain);
    int wMode() const { return m_settings.mode; }
    // A mode number outside the table is kept but reports ErrUnsupportedMode and never
    // transmits.
    // A speed that does not belong to the new mode falls back to the mode's default.
    void setWMode(int mode);
    double dblSpeed() const { return m_settings.speed; }
    // A speed the mode does not have reports ErrUnsupportedSpeed and is not taken.
    void setDblSpeed(double speed);
    bool bAFC() const { return m_settings.afc; }
    void setBAFC(bool on);
    // Character set (Windows number) of the experimental modes' text.
    int wCharset() const { return m_settings.charset; }
    void setWCharset(int charset);
    // Squelch on the S/N figure: hundredths of a dB, 0 = always open.
    int wSQLevel() const { return m_settings.squelch; }
    void setWSQLevel(int level);
    // Marker: receive carrier (PSK, MFSK) or centre between mark and space (RTTY), Hz.
    int wRxFreq() const { return m_settings.rxFreq; }
    void setWRxFreq(int hz);
    int wTxFreq() const { return m_settings.txFreq; }
    void setWTxFreq(int hz);
    // Sound-card sample rate: 8000, 11025, 12000 or 48000 Hz (others are not taken).
    int wSoundRate() const { return m_settings.soundRate; }
    void setWSoundRate(int rate);
    // Capture and playback devices by description; empty names the system's default.
    void setSoundDevices(const QString &input, const QString &output) { m_engine->setDevices(input, output); }
    // S/N: 26 + S/N in dB within the signal's bandwidth, kept within 0..37.
    int wSN() const { return m_sn; }
    int wDefaultCharset() const { return 0; }
    quintptr dwHandle() const { return reinterpret_cast<quintptr>(this); }
    const ModemSettings &settings() const { return m_settings; }
    QVector<int> notches() const { return m_settings.notches; }

    // Queues text for transmission (characters the mode cannot send are dropped).
    void SendText(const QString &text);
    void SendTone();
    void AddNotchFreq(int hz);
    // Index from 0; -1 deletes every notch.
    void DeleteNotch(int index);
    // Whether every character of the text can go out in the current mode.
    bool CanSend(const QString &text) const;
    // Whether there is a sound card to transmit through; without one bTX and SendTone are
    // refused (nothing is keyed).
    bool canPlay() const { return m_engine->canPlay(); }

signals:
    void OnGetTxChar();
    void OnPTT(int wTX);
    void OnTxState(int wState);
    void OnRxChar(int nIndex, const QString &strChar, int wChar);
    void OnRxCarrier(int nIndex, int wFreq);
    void OnDrawFFT(const zvk::modem::SpectrumFrame &frame);
    void OnDrawWave(const zvk::modem::WaveFrame &frame);
    void OnError(int nErrorCode);

private:
    // ModemEngineSink: each call is handed to this object's thread.
    void txCharRequest() override;
    void ptt(bool keyed) override;
    void txState(int state) override;
    void rxChar(QChar ch) override;
    void rxCarrier(int hz) override;
    void signalToNoise(int wSN) override;
    void spectrum(const SpectrumFrame &frame) override;
    void wave(const WaveFrame &frame) override;
    void error(int code) override;

    template <typename F> void post(F &&f);
    void apply();
    bool canTransmit() const;

    std::unique_ptr<ModemEngine> m_engine;
    ModemSettings m_settings;
    bool m_tx = false;
    bool m_reqRx = false;
    int m_sn = 0;
    bool m_engineTx = false;   // the engine's transmit state as its events have told
    bool m_lineEmpty = true;   // the receive text's last line, as far as OnRxChar has told
    bool m_lineEcho = false;   // whose text the line holds
};

} // namespace zvk::modem
