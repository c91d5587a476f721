// Digital-modes modem commands (no sound card).
//
//   zvk-tool modem tx MODE BAUD AUDIO_HZ TEXT OUT.wav
//       Writes the whole transmission of TEXT (preamble to postamble) as a 16-bit mono WAV
//       at 11,025 Hz, carrier (RTTY: centre between mark and space) at AUDIO_HZ.
//   zvk-tool modem rx MODE BAUD AUDIO_HZ IN.wav
//       Prints the text decoded from the WAV file (any sample rate; resampled), marker at
//       AUDIO_HZ, AFC on, squelch open.
//   zvk-tool modem noise IN.wav SNR_DB SEED OUT.wav
//       Writes a copy of IN.wav (16-bit mono, IN's rate) through band noise: SNR_DB is the
//       signal's power over the noise's in 300 to 3,300 Hz, SEED (0 to 4294967295) picks
//       the noise, the same on every run; a second of noise alone before and after.
// MODE: bpsk, qpsk, rtty or mfsk (upper sideband: RTTY mark above space), or one of the
// experimental modes gmsk, fsk, fsk-w, bpsk-mbcs (text in the code page); BAUD one of the
// mode's speeds (MFSK: 3.9063, 7.8125, 10.767, 15.625, 21.533, 31.25, 32, 62.5).
#include "platform/numbers.h"
#include "radio/modem/modem_offline.h"
#include "tool_command.h"

using namespace zvktool;
using namespace zvk::modem;

namespace {

constexpr int kWavRate = 11025;

const QString kUsage = QStringLiteral("usage: zvk-tool modem tx MODE BAUD AUDIO_HZ TEXT OUT.wav | modem rx MODE BAUD "
                                      "AUDIO_HZ IN.wav | modem noise IN.wav SNR_DB SEED OUT.wav");

int noise(const QStringList &args)
{
    const auto snr = zvk::toReal(args[2]);
    bool seedOk = false;
    const quint32 seed = args[3].toUInt(&seedOk);
    if (!snr || !seedOk || *snr < -60 || *snr > 100) {
        err(kUsage);
        return 2;
    }
    QString error;
    const auto audio = offline::readWav(args[1], &error);
    if (!audio) {
        err(QStringLiteral("cannot read %1: %2").arg(args[1], error));
        return 1;
    }
    const auto noisy = offline::withBandNoise(audio->samples, audio->rate, *snr, seed);
    if (noisy.isEmpty()) {
        err(QStringLiteral("cannot read %1: no signal").arg(args[1]));
        return 1;
    }
    if (!offline::writeWav(args[4], noisy, audio->rate, &error)) {
        err(QStringLiteral("cannot write %1: %2").arg(args[4], error));
        return 1;
    }
    return 0;
}

int modem(const QStringList &args)
{
    const QString &usage = kUsage;
    if (args.value(0) == QLatin1String("noise") && args.size() == 5)
        return noise(args);
    const bool tx = args.value(0) == QLatin1String("tx"), rx = args.value(0) == QLatin1String("rx");
    if (!(tx && args.size() == 6) && !(rx && args.size() == 5)) {
        err(usage);
        return 2;
    }
    const int mode = offline::modeByName(args[1]);
    const auto baud = zvk::toReal(args[2]);
    const auto hz = zvk::toReal(args[3]);
    if (mode < 0 || !baud || !hz || *hz < 100 || *hz > 3800) {
        err(usage);
        return 2;
    }
    if (!isSupported(mode, *baud)) {
        err(QStringLiteral("unsupported: %1 at %2 baud").arg(args[1], args[2]));
        return 2;
    }
    QString error;
    if (tx) {
        const auto samples = offline::transmit(mode, *baud, *hz, args[4]);
        if (!offline::writeWav(args[5], offline::resample(samples, kModemRate, kWavRate), kWavRate, &error)) {
            err(QStringLiteral("cannot write %1: %2").arg(args[5], error));
            return 1;
        }
        return 0;
    }
    const auto audio = offline::readWav(args[4], &error);
    if (!audio) {
        err(QStringLiteral("cannot read %1: %2").arg(args[4], error));
        return 1;
    }
    const auto samples = offline::resample(audio->samples, audio->rate, kModemRate);
    if (samples.isEmpty() && !audio->samples.isEmpty()) {
        err(QStringLiteral("cannot read %1: cannot resample from %2 Hz").arg(args[4]).arg(audio->rate));
        return 1;
    }
    QString text = offline::receive(mode, *baud, *hz, samples).text;
    text.remove(QLatin1Char('\r'));
    out(text);
    return 0;
}

ZVK_TOOL_COMMAND("modem",
                 "tx MODE BAUD AUDIO_HZ TEXT OUT.wav | rx MODE BAUD AUDIO_HZ IN.wav | noise IN.wav SNR_DB SEED OUT.wav",
                 modem);

} // namespace
