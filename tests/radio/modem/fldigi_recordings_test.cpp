// Transmissions of another station: fldigi's own audio (its "TX generate" recordings, 8 kHz
// 16-bit mono) in every mode both programs have, decoded by our receiver. fldigi/cases.tsv
// names each file with its mode, speed, audio frequency and the text fldigi sent;
// bench/fldigi_peer.py makes them again (and checks the other direction).
#include "character_errors.h"
#include "radio/modem/modem_offline.h"
#include "support/qt_print.h"
#include "support/source_paths.h"

#include <QFile>
#include <QStringList>
#include <gtest/gtest.h>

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
