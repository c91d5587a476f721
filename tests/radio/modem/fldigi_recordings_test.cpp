// Transmissions of another station: fldigi's own audio (its "TX generate" recordings, 8 kHz
// 16-bit mono) in every mode both programs have, decoded by our receiver, clean and through
// band noise. fldigi/cases.tsv names each file with its mode, speed, audio frequency and
// the text fldigi sent; bench/fldigi_peer.py makes them again (and checks the other
// direction), bench/fldigi_noise.py has fldigi decode the noisy copies.
#include "character_errors.h"
#include "radio/modem/modem_offline.h"
#include "support/qt_print.h"
#include "support/source_paths.h"

#include <QFile>
#include <QStringList>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace zvk::modem;
using zvktest::editDistance;

namespace {

const QString kFolder = zvktest::testsPath("/radio/modem/fldigi/");

struct Recording
{
    QString file, mode, text;
    double speed = 0, hz = 0;
};

std::vector<Recording> recordings()
{
    std::vector<Recording> out;
    QFile f(kFolder + QStringLiteral("cases.tsv"));
    if (!f.open(QIODevice::ReadOnly))
        return out;
    for (const QString &line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList c = line.split(QLatin1Char('\t'));
        if (c.size() == 5)
            out.push_back({c[0], c[1], c[4], c[2].toDouble(), c[3].toDouble()});
    }
    return out;
}

// The text with line breaks as blanks: blanks and line breaks at either end are no part of
// what was sent.
QString printable(const QString &received)
{
    QString text;
    for (QChar c : received)
        text += c.unicode() < 0x20 ? QChar(' ') : c;
    return text.simplified();
}

} // namespace

// Every recording reads as the text fldigi sent, with nothing before or after it: no
// framing codes (MFSK's STX and EOT), nothing made of the closing carrier or of the end of
// the signal (QPSK250 used to add an "e"), RTTY's punctuation in the US figures.
TEST(FldigiRecordings, EveryModeDecodesToTheTextAlone)
{
    const auto cases = recordings();
    ASSERT_GE(cases.size(), 20u) << "fldigi/cases.tsv is missing recordings";
    for (const Recording &r : cases) {
        QString error;
        const auto audio = offline::readWav(kFolder + r.file, &error);
        ASSERT_TRUE(audio.has_value()) << r.file.toStdString() << ": " << error.toStdString();
        EXPECT_EQ(audio->rate, 8000) << r.file.toStdString();
        const auto samples = offline::resample(audio->samples, audio->rate, kModemRate);
        const QString raw = offline::receive(offline::modeByName(r.mode), r.speed, r.hz, samples).text;
        for (QChar c : raw)
            EXPECT_TRUE(c.unicode() >= 0x20 || c == QLatin1Char('\r') || c == QLatin1Char('\n'))
                << r.file.toStdString() << ": control code " << int(c.unicode());
        EXPECT_EQ(printable(raw), r.text) << r.file.toStdString();
    }
}

// Deep in the noise: ten noisy copies of a recording (seeds 1 to 10, as `zvk-tool modem
// noise` writes them and bench/fldigi_noise.py plays them to fldigi), at a level where
// fldigi itself loses characters. Over all ten, our receiver may lose no more than fldigi
// did on the very same files (its best-stretch character errors, measured with fldigi
// 4.1.23): BPSK31 at -12 dB 7 (2.9 %), RTTY 45 at -8 dB 21 (8.8 %). MFSK16 is held at
// -15 dB to what fldigi lost at -12 dB, 22 (9.2 %; at -15 dB fldigi lost 105).
TEST(FldigiRecordings, ThroughBandNoiseWeLoseNoMoreCharactersThanFldigi)
{
    struct Level
    {
        const char *file;
        double snrDb;
        int fldigiErrors;
    };
    const Level levels[] = {{"bpsk31.wav", -12, 7}, {"rtty45.wav", -8, 21}, {"mfsk16.wav", -15, 22}};
    const auto cases = recordings();
    for (const Level &level : levels) {
        const auto r = std::find_if(cases.begin(), cases.end(), [&](const Recording &c) { return c.file == level.file; });
        ASSERT_NE(r, cases.end()) << level.file;
        const auto audio = offline::readWav(kFolder + r->file);
        ASSERT_TRUE(audio.has_value()) << level.file;
        int errors = 0;
        QStringList texts;
        for (quint32 seed = 1; seed <= 10; ++seed) {
            const auto noisy = offline::parseWav(
                offline::encodeWav(offline::withBandNoise(audio->samples, audio->rate, level.snrDb, seed), audio->rate));
            ASSERT_TRUE(noisy.has_value());
            const auto samples = offline::resample(noisy->samples, noisy->rate, kModemRate);
            const QString got = offline::receive(offline::modeByName(r->mode), r->speed, r->hz, samples).text;
            errors += offline::bestStretchErrors(r->text, got);
            texts << printable(got);
        }
        EXPECT_LE(errors, level.fldigiErrors) << level.file << " at " << level.snrDb << " dB:\n"
                                              << texts.join(QLatin1Char('\n')).toStdString();
    }
}

TEST(FldigiRecordings, ANoisyCopyIsTheSameForASeedAtTheAskedSignalToNoise)
{
    // Two seconds of a steady tone: the copy has a second of noise alone before it, whose
    // power shows the noise's against the tone's (power of both over power of noise - 1).
    const int rate = 8000;
    QVector<float> tone(2 * rate);
    for (qsizetype i = 0; i < tone.size(); ++i)
        tone[i] = 0.5f * float(std::sin(2 * M_PI * 1000.0 * double(i) / rate));
    const auto a = offline::withBandNoise(tone, rate, 0.0, 7);
    ASSERT_EQ(a.size(), tone.size() + 2 * rate);
    EXPECT_EQ(a, offline::withBandNoise(tone, rate, 0.0, 7));
    EXPECT_NE(a, offline::withBandNoise(tone, rate, 0.0, 8));
    const auto power = [&a](qsizetype from, qsizetype to) {
        double sum = 0;
        for (qsizetype i = from; i < to; ++i)
            sum += double(a[i]) * a[i];
        return sum / double(to - from);
    };
    const double noise = power(0, rate), both = power(rate, 3 * rate);
    EXPECT_NEAR(10 * std::log10(both / noise - 1), 0.0, 0.5);
    // Never near clipping at 16 bits, even far below the noise.
    for (float v : offline::withBandNoise(tone, rate, -20.0, 7))
        ASSERT_LT(std::abs(v), 0.9f);
    EXPECT_TRUE(offline::withBandNoise(QVector<float>(rate, 0.f), rate, 0.0, 7).isEmpty());
}

TEST(FldigiRecordings, BestStretchErrorsLeaveOutWhatCameBeforeAndAfter)
{
    struct Case
    {
        const char *received;
        int errors;
    };
    const Case table[] = {
        {"CQ DE EA4ZVK", 0},          {"xy e CQ DE EA4ZVK tt\n", 0}, {"\x02" "CQ\r\nDE  EA4ZVK\x04", 0},
        {"eeCQ DE EA4ZVJ e", 1},      {"CQ DE EA4K", 2},             {"", 12},
    };
    for (const Case &c : table)
        EXPECT_EQ(offline::bestStretchErrors(QStringLiteral("CQ DE EA4ZVK"), QString::fromLatin1(c.received)), c.errors)
            << c.received;
}

// Two of fldigi's MFSK transmissions one after the other: its framing (CR STX CR before,
// CR EOT CR after) is no text, and the second starts on a line of its own.
TEST(FldigiRecordings, MfskFramingGivesEachTransmissionItsLine)
{
    QString error;
    const auto audio = offline::readWav(kFolder + QStringLiteral("mfsk16.wav"), &error);
    ASSERT_TRUE(audio.has_value()) << error.toStdString();
    auto samples = offline::resample(audio->samples, audio->rate, kModemRate);
    samples += QVector<float>(kModemRate, 0.f);
    samples += samples;
    const QString text = offline::receive(ModeMfskUsb, 15.625, 1500, samples).text;
    EXPECT_EQ(text, QString("CQ CQ DE EA4ZVK EA4ZVK K\rCQ CQ DE EA4ZVK EA4ZVK K"));
}
