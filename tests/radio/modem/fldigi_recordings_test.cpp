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

// The printable text: fldigi frames an MFSK transmission with STX and EOT, and line breaks
// and blanks at either end are no part of what was sent.
QString printable(const QString &received)
{
    QString text;
    for (QChar c : received)
        text += c.unicode() < 0x20 ? QChar(' ') : c;
    return text.simplified();
}

} // namespace

TEST(FldigiRecordings, EveryModeDecodesWithAtMostAStrayCharacter)
{
    const auto cases = recordings();
    ASSERT_GE(cases.size(), 19u) << "fldigi/cases.tsv is missing recordings";
    for (const Recording &r : cases) {
        QString error;
        const auto audio = offline::readWav(kFolder + r.file, &error);
        ASSERT_TRUE(audio.has_value()) << r.file.toStdString() << ": " << error.toStdString();
        EXPECT_EQ(audio->rate, 8000) << r.file.toStdString();
        const auto samples = offline::resample(audio->samples, audio->rate, kModemRate);
        const QString got = printable(offline::receive(offline::modeByName(r.mode), r.speed, r.hz, samples).text);
        // At most one stray character: QPSK250 may add one as fldigi's closing carrier
        // starts (a wrong tone order, by contrast, loses most of the text).
        const double cer = 100.0 * editDistance(r.text, got) / double(r.text.size());
        EXPECT_LE(cer, 5.0) << r.file.toStdString() << " decoded as \"" << got.toStdString() << "\"";
    }
}
