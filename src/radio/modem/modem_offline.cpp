/*
 * Runs the modem without a sound card, on whole buffers of samples. transmit drives a DspModem by
 * hand and collects what produceTx renders; receive feeds samples through one and gathers the text
 * and carrier reports that a Recorder collects. Each call builds its own DspModem and Recorder, so
 * calls share no state. Around these are WAV encoding, parsing and file access, resampling, and
 * test helpers that add band-limited noise at a given S/N and count the errors in received text by
 * edit distance.
 */
#include "radio/modem/modem_offline.h"

#include "platform/error_texts.h"
#include "radio/modem/dsp_blocks.h"
#include "radio/modem/dsp_modem.h"

#include <QFile>
#include <QSaveFile>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <random>

namespace zvk::modem::offline {
namespace {

// Records what the modem reports.
struct Recorder : ModemEngineSink
{
    // Set by the modem's request for a character; the transmit loop polls and clears it.
    bool requested = false;
    // True once the modem reports it is back to receiving, which ends the transmit loop.
    bool done = false;
    RxResult result;
    void txCharRequest() override { requested = true; }
    void ptt(bool) override {}
    void txState(int state) override { done = state == TxReceive; }
    void rxChar(QChar ch) override { result.text += ch; }
    void rxCarrier(int hz) override { result.carriers.append(hz); }
    void signalToNoise(int) override {}
    void spectrum(const SpectrumFrame &) override {}
    void wave(const WaveFrame &) override {}
    void error(int) override {}
};

// Receive and transmit share the rounded frequency, e.g. 1500.4 Hz becomes 1500; squelch 0 keeps
// the receiver always open.
ModemSettings settingsFor(int mode, double speed, double hz)
{
    ModemSettings s;
    s.active = true;
    s.mode = mode;
    s.speed = speed;
    s.rxFreq = s.txFreq = int(std::lround(hz));
    s.net = false;
    s.squelch = 0;
    return s;
}

} // namespace

int modeByName(const QString &name)
{
    // Names are matched without regard to case; QPSK, RTTY and MFSK get their upper-sideband
    // variants, and an unknown name gives -1.
    const QString n = name.toLower();
    if (n == QLatin1String("bpsk"))
        return ModeBpsk;
    if (n == QLatin1String("qpsk"))
        return ModeQpskUsb;
    if (n == QLatin1String("rtty"))
        return ModeRttyUsb;
    if (n == QLatin1String("mfsk"))
        return ModeMfskUsb;
    if (n == QLatin1String("gmsk"))
        return ModeGmskExperiment;
    if (n == QLatin1String("fsk"))
        return ModeFskExperiment;
    if (n == QLatin1String("fsk-w"))
        return ModeFskWideExperiment;
    if (n == QLatin1String("bpsk-mbcs"))
        return ModeBpskExperiment;
    return -1;
}

QVector<float> transmit(int mode, double speed, double hz, const QString &text, int gain, int charset)
{
    Recorder rec;
    DspModem modem(&rec);
    ModemSettings s = settingsFor(mode, speed, hz);
    s.modGain = gain;
    s.charset = charset;
    modem.configure(s);
    // The whole text is queued before the start and receive is requested at once, so the modem
    // ends the transmission by itself once the text is out.
    modem.queueText(text);
    modem.startTx();
    modem.requestRx();
    QVector<float> out;
    const int chunk = 256;
    // A bound well above any text's length keeps a fault from looping for ever.
    const qsizetype limit = qsizetype(kModemRate) * (30 + qsizetype(text.size()) * 8);
    while (!rec.done && out.size() < limit) {
        const qsizetype at = out.size();
        out.resize(at + chunk);
        modem.produceTx(out.data() + at, chunk);
        // Answered with nothing new, since all the text is already queued; without the answer the
        // modem would wait.
        if (rec.requested) {
            rec.requested = false;
            modem.txCharAnswered();
        }
    }
    return out;
}

RxResult receive(int mode, double speed, double hz, const QVector<float> &samples, const RxOptions &options)
{
    Recorder rec;
    DspModem modem(&rec);
    ModemSettings s = settingsFor(mode, speed, hz);
    s.afc = options.afc;
    s.squelch = options.squelch;
    s.charset = options.charset;
    modem.configure(s);
    const int chunk = 256;
    // Fed in blocks of 256 samples, with a shorter last block: 600 samples go in as 256, 256 and
    // 88.
    for (qsizetype at = 0; at < samples.size(); at += chunk)
        modem.processRx(samples.constData() + at, int(std::min<qsizetype>(chunk, samples.size() - at)));
    // Trailing silence lets the last character through the filters.
    QVector<float> silence(kModemRate / 2, 0.f);
    modem.processRx(silence.constData(), int(silence.size()));
    rec.result.snrDb = modem.snrDb();
    return rec.result;
}

QVector<float> resample(const QVector<float> &samples, int fromRate, int toRate)
{
    // Equal rates return the input as it is; a resampler that cannot be set up gives an empty
    // result.
    if (fromRate == toRate)
        return samples;
    dsp::Resampler r(fromRate, toRate);
    if (!r.ok())
        return {};
    std::vector<float> out;
    r.process(samples.constData(), int(samples.size()), out);
    // Flush the filter's delay.
    std::vector<float> zeros(size_t(fromRate / 10), 0.f);
    r.process(zeros.data(), int(zeros.size()), out);
    return QVector<float>(out.begin(), out.end());
}

QByteArray encodeWav(const QVector<float> &samples, int rate)
{
    QByteArray data;
    data.reserve(44 + samples.size() * 2);
    auto u32 = [&data](quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        data.append(b, 4);
    };
    auto u16 = [&data](quint16 v) {
        char b[2];
        qToLittleEndian(v, b);
        data.append(b, 2);
    };
    // The header is the 44-byte PCM form: the RIFF size counts the 36 header bytes after it plus
    // the data; the byte rate is rate * 2 and each frame is 2 bytes of 16-bit mono.
    const quint32 bytes = quint32(samples.size() * 2);
    data.append("RIFF");
    u32(36 + bytes);
    data.append("WAVEfmt ");
    u32(16);
    u16(1);   // PCM
    u16(1);   // mono
    u32(quint32(rate));
    u32(quint32(rate) * 2);
    u16(2);
    u16(16);
    data.append("data");
    u32(bytes);
    for (float v : samples)
        u16(quint16(qint16(std::lround(std::clamp(v, -1.f, 1.f) * 32767.f))));
    return data;
}

bool writeWav(const QString &path, const QVector<float> &samples, int rate, QString *error)
{
    const QByteArray data = encodeWav(samples, rate);
    QSaveFile f(path);
    // QSaveFile replaces the target only on a successful commit, so a failed write leaves any
    // existing file as it was.
    if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size() || !f.commit()) {
        if (error)
            *error = fileErrorText(f);
        return false;
    }
    return true;
}

std::optional<Audio> parseWav(const QByteArray &all, QString *error)
{
    auto fail = [error](const QString &why) -> std::optional<Audio> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    if (all.size() < 12 || !all.startsWith("RIFF") || all.mid(8, 4) != "WAVE")
        return fail(QStringLiteral("not a WAV file"));
    int format = 0, channels = 0, bits = 0;
    qint64 rate = 0;
    bool haveFormat = false;
    QByteArrayView data;
    qsizetype at = 12;
    // Chunks are walked from offset 12, each an 8-byte id-and-size header before its body; a later
    // fmt or data chunk replaces an earlier one.
    while (at + 8 <= all.size()) {
        const QByteArray id = all.mid(at, 4);
        const qsizetype size = qFromLittleEndian<quint32>(all.constData() + at + 4);
        const qsizetype body = at + 8;
        // A size that claims more than the file holds is cut to what is there: a size of 1000 with
        // 600 bytes left reads 600.
        const qsizetype avail = std::min(size, all.size() - body);
        if (id == "fmt " && avail >= 16) {
            haveFormat = true;
            format = qFromLittleEndian<quint16>(all.constData() + body);
            channels = qFromLittleEndian<quint16>(all.constData() + body + 2);
            rate = qFromLittleEndian<quint32>(all.constData() + body + 4);
            bits = qFromLittleEndian<quint16>(all.constData() + body + 14);
            if (format == 0xFFFE && avail >= 26)   // extensible: the sub-format's first word
                format = qFromLittleEndian<quint16>(all.constData() + body + 24);
        } else if (id == "data") {
            data = QByteArrayView(all.constData() + body, avail);
        }
        // Bodies of odd size carry a pad byte: with size 7 the next chunk starts 8 bytes after the
        // body.
        at = body + size + (size & 1);
    }
    // A data chunk of length zero counts as missing.
    if (!haveFormat || data.isEmpty())
        return fail(QStringLiteral("WAV file without format or data"));
    if (rate < kMinWavRate || rate > kMaxWavRate)
        return fail(QStringLiteral("unsupported WAV sample rate %1 Hz (%2 to %3 Hz are read)")
                        .arg(rate)
                        .arg(kMinWavRate)
                        .arg(kMaxWavRate));
    if (channels < 1 || channels > kMaxWavChannels)
        return fail(QStringLiteral("unsupported WAV channel count %1 (1 to %2 are read)").arg(channels).arg(kMaxWavChannels));
    const bool pcm = format == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
    const bool flt = format == 3 && bits == 32;
    if (!pcm && !flt)
        return fail(QStringLiteral("unsupported WAV sample format %1 with %2-bit samples (PCM 8, 16, 24, 32 "
                                   "or 32-bit float are read)")
                        .arg(format)
                        .arg(bits));
    const int width = bits / 8;
    // A partial frame at the end is dropped: 10 bytes of 16-bit stereo are 2 frames of 4 bytes
    // with 2 bytes left over.
    const qsizetype frames = data.size() / (width * channels);
    Audio audio;
    audio.rate = int(rate);
    audio.samples.resize(frames);
    const char *p = data.data();
    // The channels are averaged into one; 8-bit samples are unsigned around 128, and 24-bit ones
    // take their sign from the top byte through qint8.
    for (qsizetype i = 0; i < frames; ++i) {
        float sum = 0;
        for (int c = 0; c < channels; ++c, p += width) {
            float v = 0;
            if (flt)
                v = qFromLittleEndian<float>(p);
            else if (bits == 8)
                v = (float(quint8(*p)) - 128.f) / 128.f;
            else if (bits == 16)
                v = float(qFromLittleEndian<qint16>(p)) / 32768.f;
            else if (bits == 24)
                v = float((qint32(quint8(p[0])) | qint32(quint8(p[1])) << 8 | qint32(qint8(p[2])) << 16)) / 8388608.f;
            else
                v = float(qFromLittleEndian<qint32>(p)) / 2147483648.f;
            sum += dsp::finiteOrSilence(v);
        }
        audio.samples[i] = dsp::finiteOrSilence(sum / float(channels));
    }
    return audio;
}

std::optional<Audio> readWav(const QString &path, QString *error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = fileErrorText(f);
        return std::nullopt;
    }
    return parseWav(f.readAll(), error);
}

namespace {

// Standard normal deviates by the Box-Muller transform on the twister's raw output (the
// standard library's distributions differ between implementations).
class Gaussian
{
public:
    explicit Gaussian(quint32 seed) : m_rng(seed) {}
    double next()
    {
        // Each transform yields two deviates; the second is kept and returned by the next call.
        if (m_haveSpare) {
            m_haveSpare = false;
            return m_spare;
        }
        // The half-step offset keeps u1 strictly above 0, so the logarithm stays finite: the
        // smallest u1 is 0.5 / 2^32.
        const double u1 = (double(m_rng()) + 0.5) / 4294967296.0;
        const double u2 = (double(m_rng()) + 0.5) / 4294967296.0;
        const double r = std::sqrt(-2.0 * std::log(u1));
        m_spare = r * std::sin(dsp::kTwoPi * u2);
        m_haveSpare = true;
        return r * std::cos(dsp::kTwoPi * u2);
    }

private:
    std::mt19937 m_rng;
    double m_spare = 0;
    bool m_haveSpare = false;
};

// Windowed-sinc (Blackman) band-pass taps from lo to hi Hz.
std::vector<double> bandPass(double lo, double hi, int rate)
{
    // At least 32 taps each side, more at high rates: 48000 Hz gives 750, so 1501 taps.
    const int half = std::max(32, rate / 64);
    std::vector<double> h(size_t(2 * half + 1));
    const double a = lo / rate, b = hi / rate;
    for (int i = -half; i <= half; ++i) {
        // The difference of two low-pass sincs at hi and lo; the centre tap is the limit 2 * (b -
        // a).
        const double sinc = i == 0 ? 2 * (b - a) : (std::sin(dsp::kTwoPi * b * i) - std::sin(dsp::kTwoPi * a * i)) / (M_PI * i);
        const double x = double(i + half) / (2 * half);
        // Blackman window over x from 0 to 1 across the taps.
        const double window = 0.42 - 0.5 * std::cos(dsp::kTwoPi * x) + 0.08 * std::cos(2 * dsp::kTwoPi * x);
        h[size_t(i + half)] = sinc * window;
    }
    return h;
}

} // namespace

int bestStretchErrors(const QString &sent, const QString &received)
{
    QString text;
    // Control characters become spaces, and simplified() then merges runs of white space and trims
    // both ends; the sent text is compared as it is.
    for (QChar c : received)
        text += c.unicode() < 0x20 ? QChar(' ') : c;
    text = text.simplified();
    // Edit distance with the received text's start and end free.
    std::vector<int> prev(size_t(text.size()) + 1, 0), cur(prev.size());
    for (qsizetype i = 1; i <= sent.size(); ++i) {
        cur[0] = int(i);
        for (qsizetype j = 1; j <= text.size(); ++j)
            cur[size_t(j)] = std::min({prev[size_t(j)] + 1, cur[size_t(j) - 1] + 1,
                                       prev[size_t(j) - 1] + (sent[i - 1] == text[j - 1] ? 0 : 1)});
        std::swap(prev, cur);
    }
    // The smallest value in the last row lets the match end anywhere: "abc" against "xxabcyy"
    // gives 0.
    return *std::min_element(prev.begin(), prev.end());
}

QVector<float> withBandNoise(const QVector<float> &samples, int rate, double snrDb, quint32 seed, double leadSeconds)
{
    // Empty input, a rate of 0 or less, or input with no nonzero sample gives an empty result.
    if (samples.isEmpty() || rate <= 0)
        return {};
    double peak = 0;
    for (float v : samples)
        peak = std::max(peak, double(std::abs(v)));
    if (!(peak > 0))
        return {};
    // Signal power is measured only between the first and last samples above 1% of the peak, so
    // silence around the signal does not lower it; both loops stop at the peak sample.
    qsizetype first = 0, last = samples.size();
    while (std::abs(samples[first]) <= 0.01 * peak)
        ++first;
    while (std::abs(samples[last - 1]) <= 0.01 * peak)
        --last;
    double signalPower = 0;
    for (qsizetype i = first; i < last; ++i)
        signalPower += double(samples[i]) * samples[i];
    signalPower /= double(last - first);

    // The silence is added both before and after the signal: 0.5 seconds at 8000 Hz adds 4000
    // samples on each side.
    const qsizetype lead = qsizetype(std::max(0.0, leadSeconds) * rate);
    const qsizetype total = samples.size() + 2 * lead;
    // Noise from 300 Hz up to 3300 Hz, or to 0.45 of the rate when that is lower, e.g. 2700 Hz at
    // 6000 Hz.
    const std::vector<double> taps = bandPass(300, std::min(3300.0, 0.45 * rate), rate);
    const qsizetype span = qsizetype(taps.size());
    Gaussian gauss(seed);
    // The white noise is one filter length longer, so every output sample gets a full window of
    // input.
    std::vector<double> white(size_t(total + span));
    for (double &v : white)
        v = gauss.next();
    std::vector<double> noise(static_cast<size_t>(total));
    double noisePower = 0;
    for (qsizetype i = 0; i < total; ++i) {
        double acc = 0;
        for (qsizetype k = 0; k < span; ++k)
            acc += taps[size_t(k)] * white[size_t(i + k)];
        noise[size_t(i)] = acc;
        noisePower += acc * acc;
    }
    noisePower /= double(total);
    // Scaled so that signal power over noise power equals snrDb: at 0 dB the noise power matches
    // the signal's, and at 10 dB it is a tenth of it.
    const double noiseScale = std::sqrt(signalPower / std::pow(10.0, snrDb / 10) / noisePower);

    QVector<float> out(total);
    double outPower = 0;
    std::vector<double> mixed(static_cast<size_t>(total));
    for (qsizetype i = 0; i < total; ++i) {
        const qsizetype at = i - lead;
        const double s = at >= 0 && at < samples.size() ? double(samples[at]) : 0.0;
        mixed[size_t(i)] = s + noiseScale * noise[size_t(i)];
        outPower += mixed[size_t(i)] * mixed[size_t(i)];
    }
    // The mix is brought to an RMS of 0.125 whatever the input level, then clamped to [-1, 1].
    const double level = 0.125 / std::sqrt(outPower / double(total));
    for (qsizetype i = 0; i < total; ++i)
        out[i] = float(std::clamp(mixed[size_t(i)] * level, -1.0, 1.0));
    return out;
}

} // namespace zvk::modem::offline
