// How deep into the noise the receiver copies: fldigi's own transmissions (the recordings in
// tests/radio/modem/fldigi) through band noise at two S/N levels a mode, each level with
// kSeeds noise seeds, decoded by our receiver. One figure a mode and level: the best-stretch
// character error rate over all its copies. `zvk-tool modem noise` writes the same copies
// as files; bench/fldigi_noise.py has fldigi decode them for its figures beside these.
//
//   modem_noise_bench [--verbose] [--seeds N] [--only NAME]
//       --verbose: every copy's text on stderr; --seeds: copies a level (10);
//       --only: one mode (bpsk31, rtty45, mfsk16)
#include "bench_util.h"

#include "radio/modem/modem_offline.h"
#include "support/source_paths.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>
#include <cstdio>
#include <algorithm>

using namespace zvk::modem;

namespace {

constexpr int kSeeds = 10;

struct Level
{
    const char *file;
    const char *name;
    double snrDb;
};

const Level kLevels[] = {
    {"bpsk31.wav", "bpsk31", -10}, {"bpsk31.wav", "bpsk31", -12}, {"rtty45.wav", "rtty45", -8},
    {"rtty45.wav", "rtty45", -10}, {"mfsk16.wav", "mfsk16", -12}, {"mfsk16.wav", "mfsk16", -15},
};

struct Recording
{
    QString mode, text;
    double speed = 0, hz = 0;
};

bool recordingOf(const QString &folder, const QString &file, Recording &r)
{
    QFile f(folder + QStringLiteral("cases.tsv"));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    for (const QString &line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList c = line.split(QLatin1Char('\t'));
        if (c.size() == 5 && c[0] == file) {
            r = {c[1], c[4], c[2].toDouble(), c[3].toDouble()};
            return true;
        }
    }
    return false;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    bool verbose = false;
    int seeds = kSeeds;
    QString only;
    const QStringList args = app.arguments();
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--verbose"))
            verbose = true;
        else if (args[i] == QLatin1String("--seeds") && i + 1 < args.size())
            seeds = std::max(1, args[++i].toInt());
        else if (args[i] == QLatin1String("--only") && i + 1 < args.size())
            only = args[++i];
    }
    const QString folder = zvktest::testsPath("/radio/modem/fldigi/");
    for (const Level &level : kLevels) {
        if (!only.isEmpty() && only != QLatin1String(level.name))
            continue;
        Recording r;
        QString error;
        const auto audio = offline::readWav(folder + QLatin1String(level.file), &error);
        if (!recordingOf(folder, QLatin1String(level.file), r) || !audio) {
            std::fprintf(stderr, "modem_noise_bench: cannot read %s\n", level.file);
            return 1;
        }
        long errors = 0, sent = 0;
        for (quint32 seed = 1; seed <= quint32(seeds); ++seed) {
            // Through the 16-bit file the tool writes, so fldigi hears exactly these samples.
            const auto noisy = offline::parseWav(
                offline::encodeWav(offline::withBandNoise(audio->samples, audio->rate, level.snrDb, seed), audio->rate));
            const auto samples = offline::resample(noisy->samples, noisy->rate, kModemRate);
            const QString got = offline::receive(offline::modeByName(r.mode), r.speed, r.hz, samples).text;
            const int e = offline::bestStretchErrors(r.text, got);
            errors += e;
            sent += r.text.size();
            if (verbose)
                std::fprintf(stderr, "%s %g dB seed %u: %d \"%s\"\n", level.name, level.snrDb, seed, e,
                             got.simplified().toUtf8().constData());
        }
        const std::string name = std::string("modem_noise_") + level.name + "_snr_m" +
                                 std::to_string(int(-level.snrDb)) + "_cer";
        zvkbench::report(name.c_str(), 100.0 * double(errors) / double(sent), "%");
    }
    return 0;
}
