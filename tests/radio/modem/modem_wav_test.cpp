// Damaged and hostile WAV files through the offline reader and `zvk-tool modem rx`: refused
// with a clear message and exit 1 instead of a crash or a runaway allocation; a NaN or an
// infinity is silence and the rest of the file still decodes.
#include "radio/modem/modem_offline.h"
#include "support/qt_print.h"
#include "support/run_tool.h"
#include "support/temp_folder.h"
#include "support/wav_file.h"

#include <QFile>
#include <QtEndian>
#include <gtest/gtest.h>
#include <cmath>
#include <limits>

using namespace zvk::modem;
using zvktest::runTool;
using zvktest::wavFile;

namespace {

QByteArray floatSamples(const QVector<float> &x)
{
    QByteArray b(x.size() * 4, '\0');
    for (qsizetype i = 0; i < x.size(); ++i)
        qToLittleEndian(x[i], b.data() + 4 * i);
    return b;
}

} // namespace

TEST(WavHeaders, RatesChannelsAndFormatsTheReaderCannotTakeAreRefusedWithExitOne)
{
    zvktest::TempFolder dir;
    const QByteArray pcm(2000, '\0');
    struct Case
    {
        const char *name;
        QByteArray file;
        const char *says;
    };
    const Case cases[] = {
        {"rate 2e9", wavFile(1, 1, 2000000000u, 16, pcm), "sample rate"},
        {"rate 1 Hz", wavFile(1, 1, 1, 16, pcm), "sample rate"},
        {"rate 2^31", wavFile(1, 1, 0x80000000u, 16, pcm), "sample rate"},
        {"rate 0", wavFile(1, 1, 0, 16, pcm), "sample rate"},
        {"rate 999", wavFile(1, 1, 999, 16, pcm), "sample rate"},
        {"rate 384001", wavFile(1, 1, 384001, 16, pcm), "sample rate"},
        {"no channels", wavFile(1, 0, 8000, 16, pcm), "channel"},
        {"65535 channels", wavFile(1, 65535, 8000, 16, pcm), "channel"},
        {"12-bit", wavFile(1, 1, 8000, 12, pcm), "format"},
        {"64-bit float", wavFile(3, 1, 8000, 64, pcm), "format"},
        {"a-law", wavFile(6, 1, 8000, 8, pcm), "format"},
    };
    for (const auto &c : cases) {
        const QString path = dir.path() + "/bad.wav";
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.file);
        f.close();
        const auto r = runTool({"modem", "rx", "bpsk", "31.25", "1500", path});
        EXPECT_EQ(r.exitCode, 1) << c.name;
        EXPECT_TRUE(r.err.contains(QLatin1String(c.says))) << c.name << ": " << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty()) << c.name;
    }
    // The edges of what is read.
    for (quint32 rate : {1000u, 384000u}) {
        QString error;
        const auto audio = offline::parseWav(wavFile(1, 2, rate, 16, pcm), &error);
        ASSERT_TRUE(audio.has_value()) << rate << error.toStdString();
        EXPECT_EQ(audio->rate, int(rate));
        EXPECT_EQ(audio->samples.size(), 500);
    }
}

TEST(WavSamples, NonFiniteSamplesAreSilenceAndTheRestStillDecodes)
{
    const QString text = QStringLiteral("CQ DE EA4ZVK K ");
    QVector<float> x = offline::transmit(ModeBpsk, 31.25, 1500, text);
    // Before the signal and in its preamble: one NaN, one infinity of each sign.
    x[100] = std::numeric_limits<float>::quiet_NaN();
    x[2000] = std::numeric_limits<float>::infinity();
    x[4000] = -std::numeric_limits<float>::infinity();
    const auto audio = offline::parseWav(wavFile(3, 1, kModemRate, 32, floatSamples(x)));
    ASSERT_TRUE(audio.has_value());
    for (float v : audio->samples)
        ASSERT_TRUE(std::isfinite(v));
    EXPECT_EQ(audio->samples[100], 0.f);
    EXPECT_EQ(offline::receive(ModeBpsk, 31.25, 1500, audio->samples).text, text);

    // Straight into the modem too (the sound card's path): the same text comes through.
    EXPECT_EQ(offline::receive(ModeBpsk, 31.25, 1500, x).text, text);

    // And through the tool.
    zvktest::TempFolder dir;
    const QString path = dir.path() + "/nan.wav";
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(wavFile(3, 1, kModemRate, 32, floatSamples(x)));
    f.close();
    const auto r = runTool({"modem", "rx", "bpsk", "31.25", "1500", path});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out.trimmed(), text.trimmed());
}
