#pragma once
// The sound-card modem: DspModem behind the modem layer, with capture and playback through
// Qt Multimedia on an audio thread of its own (the user-interface thread never waits on
// the sound card). The card runs at the chosen rate (8000, 11025, 12000 or 48000 Hz, or
// what the card offers instead) and is resampled to and from the modem's rate.
//
// A card that is missing or cannot be opened is reported once per engine through
// OnError (ErrNoInputDevice, ErrNoOutputDevice, ErrInputDeviceBusy, ErrOutputDeviceBusy);
// the modem goes on receiving without it, and without playback it never transmits
// (canPlay): a keyed transmitter with no audio would go on the air silent.
#include "radio/modem/modem_types.h"

#include <QObject>
#include <QSet>
#include <QThread>
#include <atomic>
#include <memory>
#include <mutex>

namespace zvk::modem {

class DspModem;
class AudioWorker;

class SoundEngine : public QObject, public ModemEngine, private ModemEngineSink
{
    Q_OBJECT
public:
    explicit SoundEngine(QObject *parent = nullptr);
    ~SoundEngine() override;

    // Devices by their description; an empty name is the system's default.
    void setDevices(const QString &input, const QString &output) override;
    static QStringList inputDevices();
    static QStringList outputDevices();

    void setSink(ModemEngineSink *sink) override { m_sink = sink; }
    void configure(const ModemSettings &settings) override;
    void startTx() override;
    void requestRx() override;
    void abortTx() override;
    void sendTone() override;
    void queueText(const QString &text) override;
    void txCharAnswered() override;
    bool canSend(QChar ch) const override;
    // False while the chosen playback card is missing or the last attempt to open it failed.
    bool canPlay() const override;

private:
    // ModemEngineSink: passes everything on, errors once per code.
    void txCharRequest() override;
    void ptt(bool keyed) override;
    void txState(int state) override;
    void rxChar(QChar ch) override;
    void rxCarrier(int hz) override;
    void signalToNoise(int wSN) override;
    void spectrum(const SpectrumFrame &frame) override;
    void wave(const WaveFrame &frame) override;
    void error(int code) override;

    void startAudio();
    void stopAudio();

    ModemEngineSink *m_sink = nullptr;
    std::unique_ptr<DspModem> m_dsp;
    QThread m_thread;
    AudioWorker *m_worker = nullptr;
    bool m_running = false;
    int m_rate = 0;
    QString m_input, m_output;
    std::atomic<bool> m_playbackFailed{false};
    std::mutex m_errorsMutex;
    QSet<int> m_reported;
};

} // namespace zvk::modem
