/*
 * Joins DspModem to the sound card. An AudioWorker on its own thread owns Qt's capture and
 * playback objects. Captured frames are converted to float, resampled to the modem rate and passed
 * to processRx. Playback pulls transmit samples through Generator, which calls produceTx in 20 ms
 * blocks and resamples them to the card's rate; with no working playback, a QTimer calls produceTx
 * on the same schedule instead. SoundEngine queues start and stop onto the worker (stop waits for
 * it), forwards modem calls to DspModem, and relays DspModem's callbacks to the sink, passing each
 * error code on once.
 */
#include "radio/modem/sound_engine.h"

#include "radio/modem/dsp_blocks.h"
#include "radio/modem/dsp_modem.h"

#include <QAudioDevice>
#include <QAudioSink>
#include <QAudioSource>
#include <QMediaDevices>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <cstring>

namespace zvk::modem {

namespace {

// Block size for every produceTx call; the fallback timer's interval is derived from it as 1000 *
// kBlock / kModemRate milliseconds, in integer arithmetic.
constexpr int kBlock = kModemRate / 50;   // 20 ms

// The sound server's default capture or playback device as it stands now. Qt 6.4 reads
// the server's defaults once, when the process first asks, and never again, so a source
// plugged in (or chosen as the default) later would only be used after a restart; the
// server is asked each time the modem starts, and Qt's list (which it keeps up to date)
// gives the device of that name. Without pactl, or when the default is something Qt does
// not list (a monitor), Qt's own default stands.
QAudioDevice serverDefault(bool input)
{
    const QAudioDevice qtDefault = input ? QMediaDevices::defaultAudioInput() : QMediaDevices::defaultAudioOutput();
    // With no pactl on the path, no process is started at all.
    if (QStandardPaths::findExecutable(QStringLiteral("pactl")).isEmpty())
        return qtDefault;
    QProcess pactl;
    pactl.start(QStringLiteral("pactl"), {input ? QStringLiteral("get-default-source") : QStringLiteral("get-default-sink")});
    // Waits up to 2 s. On a timeout, crash or non-zero exit, the process is killed and given a
    // second to end, so it is not left running when the QProcess goes out of scope.
    if (!pactl.waitForFinished(2000) || pactl.exitStatus() != QProcess::NormalExit || pactl.exitCode() != 0) {
        pactl.kill();
        pactl.waitForFinished(1000);
        return qtDefault;
    }
    // pactl prints the name with a trailing newline; trimmed, it is compared byte for byte with
    // Qt's device ids.
    const QByteArray name = pactl.readAllStandardOutput().trimmed();
    for (const QAudioDevice &d : input ? QMediaDevices::audioInputs() : QMediaDevices::audioOutputs())
        if (d.id() == name)
            return d;
    return qtDefault;
}

// A device by description or id; the default for an empty name (the server's, asked anew,
// with askServer; Qt's otherwise, for the frequent checks that must not wait on a process).
QAudioDevice findDevice(bool input, const QString &name, bool askServer = true)
{
    if (name.isEmpty())
        return askServer ? serverDefault(input)
                         : input ? QMediaDevices::defaultAudioInput() : QMediaDevices::defaultAudioOutput();
    for (const QAudioDevice &d : input ? QMediaDevices::audioInputs() : QMediaDevices::audioOutputs())
        if (d.description() == name || QString::fromUtf8(d.id()) == name)
            return d;
    // A name that matches nothing gives a null device, which startCapture and startPlayback report
    // as missing and canPlay reads as false.
    return {};
}

// The format we ask for, or the card's own when it cannot do that.
QAudioFormat formatFor(const QAudioDevice &device, int rate)
{
    QAudioFormat f;
    f.setSampleRate(rate);
    f.setChannelCount(1);
    f.setSampleFormat(QAudioFormat::Int16);
    // Only mono Int16 at the requested rate is tried. The preferred format may differ in rate,
    // channels and sample format, which the resamplers and readSample and writeSample cope with.
    if (device.isFormatSupported(f))
        return f;
    return device.preferredFormat();
}

// Scales one sample to about -1..1 whatever its width; a sample format not listed reads as
// silence.
float readSample(const char *p, QAudioFormat::SampleFormat format)
{
    switch (format) {
    case QAudioFormat::UInt8:
        return (float(quint8(*p)) - 128.f) / 128.f;
    case QAudioFormat::Int16: {
        qint16 v;
        std::memcpy(&v, p, 2);
        return float(v) / 32768.f;
    }
    case QAudioFormat::Int32: {
        qint32 v;
        std::memcpy(&v, p, 4);
        return float(v) / 2147483648.f;
    }
    case QAudioFormat::Float: {
        float v;
        std::memcpy(&v, p, 4);
        return v;
    }
    default:
        return 0.f;
    }
}

void writeSample(char *p, QAudioFormat::SampleFormat format, float v)
{
    // Clamping first keeps the integer conversions in range; for UInt8, -1..1 becomes 1..255 (-127
    // + 128 and 127 + 128).
    v = std::clamp(v, -1.f, 1.f);
    switch (format) {
    case QAudioFormat::UInt8:
        *p = char(quint8(std::lround(v * 127.f + 128.f)));
        break;
    case QAudioFormat::Int16: {
        const qint16 s = qint16(std::lround(v * 32767.f));
        std::memcpy(p, &s, 2);
        break;
    }
    case QAudioFormat::Int32: {
        const qint32 s = qint32(std::lround(double(v) * 2147483647.0));
        std::memcpy(p, &s, 4);
        break;
    }
    case QAudioFormat::Float:
        std::memcpy(p, &v, 4);
        break;
    default:
        break;
    }
}

// What the playback pulls: the modem's transmit samples, resampled to the card's rate.
class Generator : public QIODevice
{
public:
    Generator(DspModem *dsp, const QAudioFormat &format)
        : m_dsp(dsp), m_format(format), m_resampler(kModemRate, format.sampleRate())
    {
        open(QIODevice::ReadOnly);
    }
    bool isSequential() const override { return true; }
    // Always reports plenty to read, so the sink keeps pulling; the samples are generated only
    // when readData asks.
    qint64 bytesAvailable() const override { return 1 << 20; }

protected:
    // Fills only whole frames. For example, stereo Int16 has 4 bytes a frame, so maxlen 4096 asks
    // for 1024 frames, and 20 ms blocks are generated and resampled until at least 1024 samples
    // wait in m_pending.
    qint64 readData(char *data, qint64 maxlen) override
    {
        const int frameBytes = m_format.bytesPerFrame();
        const qint64 frames = maxlen / frameBytes;
        float block[kBlock];
        while (qint64(m_pending.size()) < frames) {
            m_dsp->produceTx(block, kBlock);
            m_resampler.process(block, kBlock, m_pending);
        }
        const int channels = m_format.channelCount();
        const int width = m_format.bytesPerSample();
        // The mono signal is written to every channel of each frame.
        for (qint64 i = 0; i < frames; ++i)
            for (int c = 0; c < channels; ++c)
                writeSample(data + i * frameBytes + c * width, m_format.sampleFormat(), m_pending[size_t(i)]);
        // Resampled samples beyond this read stay queued for the next one, so the output stays
        // continuous across reads.
        m_pending.erase(m_pending.begin(), m_pending.begin() + frames);
        return frames * frameBytes;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    DspModem *m_dsp;
    QAudioFormat m_format;
    dsp::Resampler m_resampler;
    std::vector<float> m_pending;
};

} // namespace

// Lives on the audio thread: owns the Qt Multimedia objects.
class AudioWorker : public QObject
{
public:
    AudioWorker(DspModem *dsp, std::function<void(int)> report) : m_dsp(dsp), m_report(std::move(report)) {}
    ~AudioWorker() override { stop(); }

    void start(const QString &input, const QString &output, int rate)
    {
        // A restart always tears down the previous objects before opening anything.
        stop();
        startCapture(findDevice(true, input), rate);
        startPlayback(findDevice(false, output), rate);
    }

    void stop()
    {
        if (m_source)
            m_source->stop();
        if (m_sink)
            m_sink->stop();
        // Every pointer is cleared after deletion, so stop can run repeatedly, as it does from the
        // destructor after SoundEngine has already stopped it.
        delete m_source;
        delete m_sink;
        delete m_generator;
        delete m_clock;
        m_source = nullptr;
        m_sink = nullptr;
        m_generator = nullptr;
        m_clock = nullptr;
        m_input = nullptr;
        m_inResampler.reset();
    }

private:
    void startCapture(const QAudioDevice &device, int rate)
    {
        if (device.isNull()) {
            m_report(ErrNoInputDevice);
            return;
        }
        m_inFormat = formatFor(device, rate);
        m_source = new QAudioSource(device, m_inFormat, this);
        // bytesForDuration takes microseconds: a 100 ms capture buffer.
        m_source->setBufferSize(m_inFormat.bytesForDuration(100000));
        m_input = m_source->start();
        // A failed start counts as busy, and the source is dropped so readInput finds no device
        // and returns.
        if (!m_input || m_source->error() != QAudio::NoError) {
            m_report(ErrInputDeviceBusy);
            delete m_source;
            m_source = nullptr;
            m_input = nullptr;
            return;
        }
        m_inResampler = std::make_unique<dsp::Resampler>(m_inFormat.sampleRate(), kModemRate);
        connect(m_input, &QIODevice::readyRead, this, [this] { readInput(); });
        // Errors after a good start, such as the card being unplugged, are also reported as busy;
        // SoundEngine::error drops repeats.
        connect(m_source, &QAudioSource::stateChanged, this, [this](QAudio::State) {
            if (m_source && m_source->error() != QAudio::NoError)
                m_report(ErrInputDeviceBusy);
        });
    }

    void startPlayback(const QAudioDevice &device, int rate)
    {
        if (!device.isNull()) {
            const QAudioFormat format = formatFor(device, rate);
            m_sink = new QAudioSink(device, format, this);
            // A 150 ms playback buffer.
            m_sink->setBufferSize(format.bytesForDuration(150000));
            m_generator = new Generator(m_dsp, format);
            m_sink->start(m_generator);
            if (m_sink->error() == QAudio::NoError) {
                // Keep the transmitter keyed until what the card holds has gone out.
                m_dsp->setTailSamples(int(qint64(kModemRate) * format.durationForBytes(m_sink->bufferSize()) / 1000000));
                connect(m_sink, &QAudioSink::stateChanged, this, [this](QAudio::State) {
                    // Underruns are not treated as a device failure.
                    if (m_sink && m_sink->error() != QAudio::NoError && m_sink->error() != QAudio::UnderrunError)
                        m_report(ErrOutputDeviceBusy);
                });
                return;
            }
            m_report(ErrOutputDeviceBusy);
            delete m_sink;
            delete m_generator;
            m_sink = nullptr;
            m_generator = nullptr;
        } else {
            m_report(ErrNoOutputDevice);
        }
        // No playback: a clock paces transmission all the same.
        m_dsp->setTailSamples(0);
        m_clock = new QTimer(this);
        m_clock->setInterval(1000 * kBlock / kModemRate);
        connect(m_clock, &QTimer::timeout, this, [this] {
            float block[kBlock];
            m_dsp->produceTx(block, kBlock);
        });
        m_clock->start();
    }

    void readInput()
    {
        if (!m_input)
            return;
        const QByteArray bytes = m_input->readAll();
        const int frameBytes = m_inFormat.bytesPerFrame();
        // Only whole frames are converted; the resampler then turns the card's rate into
        // kModemRate.
        const qsizetype frames = bytes.size() / frameBytes;
        m_samples.resize(size_t(frames));
        for (qsizetype i = 0; i < frames; ++i)
            m_samples[size_t(i)] = dsp::finiteOrSilence(
                readSample(bytes.constData() + i * frameBytes, m_inFormat.sampleFormat()));
        m_resampled.clear();
        m_inResampler->process(m_samples.data(), int(frames), m_resampled);
        m_dsp->processRx(m_resampled.data(), int(m_resampled.size()));
    }

    DspModem *m_dsp;
    std::function<void(int)> m_report;
    QAudioSource *m_source = nullptr;
    QIODevice *m_input = nullptr;
    QAudioFormat m_inFormat;
    std::unique_ptr<dsp::Resampler> m_inResampler;
    std::vector<float> m_samples, m_resampled;
    QAudioSink *m_sink = nullptr;
    Generator *m_generator = nullptr;
    QTimer *m_clock = nullptr;
};

// DspModem reports to the engine's private sink interface, whose forwarders pass everything on to
// the sink set by setSink.
SoundEngine::SoundEngine(QObject *parent) : QObject(parent), m_dsp(std::make_unique<DspModem>(static_cast<ModemEngineSink *>(this)))
{
    m_worker = new AudioWorker(m_dsp.get(), [this](int code) { error(code); });
    // The worker runs on the audio thread and is deleted there once that thread's event loop
    // finishes.
    m_worker->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread.setObjectName(QStringLiteral("modem audio"));
    m_thread.start();
}

SoundEngine::~SoundEngine()
{
    // The devices are stopped (and the call waits for that) before the thread quits; wait then
    // makes sure the worker's deleteLater has run.
    stopAudio();
    m_thread.quit();
    m_thread.wait();
}

void SoundEngine::setDevices(const QString &input, const QString &output)
{
    m_input = input;
    m_output = output;
    // Only a running engine reopens its devices; otherwise the names are used at the next start.
    if (m_running) {
        stopAudio();
        startAudio();
    }
}

QStringList SoundEngine::inputDevices()
{
    QStringList names;
    for (const QAudioDevice &d : QMediaDevices::audioInputs())
        names << d.description();
    return names;
}

QStringList SoundEngine::outputDevices()
{
    QStringList names;
    for (const QAudioDevice &d : QMediaDevices::audioOutputs())
        names << d.description();
    return names;
}

void SoundEngine::startAudio()
{
    // Cleared before the attempt, so canPlay reflects only failures of this attempt.
    m_playbackFailed = false; // a new attempt: the worker reports what fails
    const QString in = m_input, out = m_output;
    const int rate = m_rate;
    // Queued without waiting, so the caller never blocks on opening devices or on pactl's
    // up-to-2-second reply.
    QMetaObject::invokeMethod(m_worker, [w = m_worker, in, out, rate] { w->start(in, out, rate); });
    m_running = true;
}

void SoundEngine::stopAudio()
{
    if (!m_running)
        return;
    // Blocking, so when this returns the Qt audio objects have been destroyed and no longer call
    // into DspModem.
    QMetaObject::invokeMethod(m_worker, [w = m_worker] { w->stop(); }, Qt::BlockingQueuedConnection);
    m_running = false;
}

void SoundEngine::configure(const ModemSettings &settings)
{
    m_dsp->configure(settings);
    // Unsupported rates fall back to 11025 Hz.
    const int rate = isSupportedSoundRate(settings.soundRate) ? settings.soundRate : 11025;
    // Reopens only when becoming active or when the rate changes; device changes come through
    // setDevices instead.
    if (settings.active && (!m_running || rate != m_rate)) {
        stopAudio();
        m_rate = rate;
        startAudio();
    } else if (!settings.active) {
        stopAudio();
    }
}

void SoundEngine::startTx() { m_dsp->startTx(); }
void SoundEngine::requestRx() { m_dsp->requestRx(); }
void SoundEngine::abortTx() { m_dsp->abortTx(); }
void SoundEngine::sendTone() { m_dsp->sendTone(); }
void SoundEngine::queueText(const QString &text) { m_dsp->queueText(text); }
void SoundEngine::txCharAnswered() { m_dsp->txCharAnswered(); }
bool SoundEngine::canSend(QChar ch) const { return m_dsp->canSend(ch); }

bool SoundEngine::canPlay() const
{
    if (m_playbackFailed)
        return false;
    // askServer is false, so no pactl process runs here; an empty name checks Qt's default output.
    return !findDevice(false, m_output, false).isNull();
}

// Each forwarder drops the call while no sink is set.
void SoundEngine::txCharRequest() { if (m_sink) m_sink->txCharRequest(); }
void SoundEngine::ptt(bool keyed) { if (m_sink) m_sink->ptt(keyed); }
void SoundEngine::txState(int state) { if (m_sink) m_sink->txState(state); }
void SoundEngine::rxChar(QChar ch) { if (m_sink) m_sink->rxChar(ch); }
void SoundEngine::rxCarrier(int hz) { if (m_sink) m_sink->rxCarrier(hz); }
void SoundEngine::signalToNoise(int wSN) { if (m_sink) m_sink->signalToNoise(wSN); }
void SoundEngine::spectrum(const SpectrumFrame &frame) { if (m_sink) m_sink->spectrum(frame); }
void SoundEngine::wave(const WaveFrame &frame) { if (m_sink) m_sink->wave(frame); }

void SoundEngine::error(int code)
{
    // Set on every playback failure, repeats included, so canPlay turns false after each failed
    // attempt. The mutex guards the set of reported codes, since reports come from the audio
    // thread through m_report.
    if (code == ErrNoOutputDevice || code == ErrOutputDeviceBusy)
        m_playbackFailed = true;
    {
        std::lock_guard lock(m_errorsMutex);
        if (m_reported.contains(code))
            return;
        m_reported.insert(code);
    }
    if (m_sink)
        m_sink->error(code);
}

} // namespace zvk::modem
