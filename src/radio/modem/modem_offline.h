#pragma once
// The modem without a sound card: text to samples, samples to text, and 16-bit mono WAV
// files, for the developer's tool, the tests and the benchmarks.
#include "radio/modem/modem_types.h"

#include <QByteArray>
#include <QString>
#include <QVector>
#include <optional>

namespace zvk::modem::offline {

// A mode by its short name: "bpsk", "qpsk", "rtty", "mfsk" (upper sideband), and the
// experimental "gmsk", "fsk", "fsk-w", "bpsk-mbcs"; -1 if none.
int modeByName(const QString &name);

// The whole transmission of `text` (preamble to postamble) at kModemRate.
// `charset`: the experimental modes' character set (Windows number).
QVector<float> transmit(int mode, double speed, double hz, const QString &text, int gain = 16384, int charset = 0);

struct RxOptions
{
    bool afc = true;
    int squelch = 0;
    int charset = 0;
};
struct RxResult
{
    QString text;
    QVector<int> carriers;   // every carrier report, in order
    double snrDb = 0;        // the last S/N estimate
};
// Decodes samples at kModemRate with the marker at `hz`.
RxResult receive(int mode, double speed, double hz, const QVector<float> &samples, const RxOptions &options = {});

// Empty when the resampler cannot be made for these rates.
QVector<float> resample(const QVector<float> &samples, int fromRate, int toRate);

struct Audio
{
    QVector<float> samples;   // mono, -1..1
    int rate = 0;
};
// 16-bit mono PCM; false (and `error`) when the file cannot be written.
bool writeWav(const QString &path, const QVector<float> &samples, int rate, QString *error = nullptr);
// The bytes writeWav() writes.
QByteArray encodeWav(const QVector<float> &samples, int rate);
// What the reader accepts: rates the modem resamples from, and a sane number of channels.
inline constexpr int kMinWavRate = 1000;
inline constexpr int kMaxWavRate = 384000;
inline constexpr int kMaxWavChannels = 8;
// PCM 8/16/24/32-bit or 32-bit float, 1,000 to 384,000 Hz, 1 to 8 channels mixed to mono;
// a non-finite sample reads as silence. Anything else is refused with the reason in `error`.
std::optional<Audio> readWav(const QString &path, QString *error = nullptr);
std::optional<Audio> parseWav(const QByteArray &bytes, QString *error = nullptr);

// Character errors of a received text against the sent one, as an operator reads it: control
// characters count as blanks and runs of blanks as one, and what came before and after the
// stretch that matches the sent text best is left out (a receiver prints noise before a
// signal starts and after it ends). The edit distance to that stretch.
int bestStretchErrors(const QString &sent, const QString &received);

// A copy of a recording through band noise, the same for the same seed on every machine:
// Gaussian noise (a Mersenne twister seeded with `seed`) through a 300 to 3,300 Hz band-pass,
// its power in those 3 kHz `snrDb` below the signal's (the mean power from the first to the
// last sample above 1 % of the peak), with `leadSeconds` of noise alone before the signal
// and after it; the whole scaled to -18 dB of full scale in RMS, so the noise never clips a
// 16-bit sample. Empty for an empty or silent recording.
QVector<float> withBandNoise(const QVector<float> &samples, int rate, double snrDb, quint32 seed,
                             double leadSeconds = 1.0);

} // namespace zvk::modem::offline
