// Phrase files: the 14-line layout, round trips in the code page, short and missing files.
#include "radio/promotion/phrase_file.h"

#include "support/temp_folder.h"
#include "support/source_paths.h"

#include <gtest/gtest.h>

using namespace zvk::promotion;

namespace {

// Builds a set whose every phrase and caption differs by its index and carries letters outside
// ASCII, so a round trip shows both the line order and the code-page conversion. Each call returns
// a fresh, equal set, which lets the same function serve as the input and as the expected value.
PhraseSet sample()
{
    PhraseSet s;
    for (int i = 0; i < kPhrases; ++i) {
        s.phrases[size_t(i)] = QStringLiteral("FRASE %1 <CALL> AÑOS ¿QSL?").arg(i + 1);
        s.captions[size_t(i)] = QStringLiteral("Botón %1").arg(i + 1);
    }
    return s;
}

TEST(PhraseFile, RoundTripKeepsPhrasesAndCaptionsInTheirLines)
{
    zvktest::TempFolder dir;
    const QString path = dir.file(QStringLiteral("a.zvp"));
    ASSERT_TRUE(writePhraseFile(path, sample()));
    const QByteArray bytes = dir.read(QStringLiteral("a.zvp"));
    // Windows-1252, CR LF, phrases first then captions.
    EXPECT_TRUE(bytes.startsWith("FRASE 1 <CALL> A\xD1OS \xBFQSL?\r\nFRASE 2"));
    // Every one of the file lines ends in CR LF, the last one included, and no blank line is
    // added. The phrases are written first and the captions after them, as the two string checks
    // show.
    EXPECT_EQ(bytes.count("\r\n"), kPhraseFileLines);
    EXPECT_TRUE(bytes.endsWith("FRASE 7 <CALL> A\xD1OS \xBFQSL?\r\nBot\xF3n 1\r\nBot\xF3n 2\r\nBot\xF3n 3\r\n"
                               "Bot\xF3n 4\r\nBot\xF3n 5\r\nBot\xF3n 6\r\nBot\xF3n 7\r\n"));
    const PhraseFileResult r = readPhraseFile(path);
    // complete() is true only once all the file lines have been read back.
    EXPECT_TRUE(r.complete());
    EXPECT_EQ(r.linesRead, kPhraseFileLines);
    EXPECT_EQ(r.set.phrases, sample().phrases);
    EXPECT_EQ(r.set.captions, sample().captions);
    // A complete read gives an empty problem text. The shorter and missing cases below give text
    // that names the count or the path.
    EXPECT_TRUE(r.problem(path).isEmpty());
}

// The first case is an empty file, which reads as 0 lines. The second ends without a line break,
// and its unterminated last line still counts, giving 3. The third uses bare LF endings, which are
// accepted and give 9.
TEST(PhraseFile, ShortFileGivesWhatItHasAndSaysSo)
{
    zvktest::TempFolder dir;
    const struct
    {
        QByteArray bytes;
        int lines;
    } cases[] = {
        {"", 0},
        {"UNO\r\nDOS\r\nTRES", 3},
        {"1\n2\n3\n4\n5\n6\n7\nA\nB\n", 9},
    };
    for (const auto &c : cases) {
        dir.write(QStringLiteral("s.zvp"), c.bytes);
        const PhraseFileResult r = readPhraseFile(dir.file(QStringLiteral("s.zvp")));
        // readable only says that the file could be opened, so even an empty file is readable
        // while being incomplete.
        EXPECT_TRUE(r.readable);
        EXPECT_FALSE(r.complete());
        EXPECT_EQ(r.linesRead, c.lines);
        // The message gives the lines read out of the total. For example, the second case must
        // contain "3 de 14".
        EXPECT_TRUE(r.problem(QStringLiteral("s.zvp")).contains(QStringLiteral("%1 de 14").arg(c.lines)));
        // Each line the file lacks must stay empty. Index i maps to phrases[i] below kPhrases and
        // to captions[i - kPhrases] above it, so with 9 lines read, i = 9 checks captions[2].
        for (int i = c.lines; i < kPhraseFileLines; ++i)
            EXPECT_TRUE((i < kPhrases ? r.set.phrases[size_t(i)] : r.set.captions[size_t(i - kPhrases)]).isEmpty());
    }
    dir.write(QStringLiteral("s.zvp"), "1\n2\n3\n4\n5\n6\n7\nA\nB\n");
    const PhraseFileResult r = readPhraseFile(dir.file(QStringLiteral("s.zvp")));
    EXPECT_EQ(r.set.phrases[6], QStringLiteral("7"));
    EXPECT_EQ(r.set.captions[1], QStringLiteral("B"));
}

// A fifteenth line neither fails the read nor shifts anything. The fourteenth line, "G", stays the
// last caption.
TEST(PhraseFile, LinesAfterTheFourteenthAreIgnored)
{
    zvktest::TempFolder dir;
    dir.write(QStringLiteral("l.zvp"), "1\n2\n3\n4\n5\n6\n7\nA\nB\nC\nD\nE\nF\nG\nEXTRA\n");
    const PhraseFileResult r = readPhraseFile(dir.file(QStringLiteral("l.zvp")));
    EXPECT_TRUE(r.complete());
    EXPECT_EQ(r.set.captions[6], QStringLiteral("G"));
}

// The problem text includes the path passed to problem(), so the caller decides how the file is
// named to the user.
TEST(PhraseFile, MissingFileIsReportedWithItsName)
{
    zvktest::TempFolder dir;
    const QString path = dir.file(QStringLiteral("no.zvp"));
    const PhraseFileResult r = readPhraseFile(path);
    EXPECT_FALSE(r.readable);
    EXPECT_TRUE(r.problem(path).contains(path));
}

// The check reads the data file shipped with the sources. It fails if that file loses a line or
// changes these captions or phrases.
TEST(PhraseFile, ShippedSchoolFileIsComplete)
{
    const PhraseFileResult r = readPhraseFile(zvktest::sourceData("/escuela.zvp"));
    ASSERT_TRUE(r.complete());
    EXPECT_EQ(r.set.captions[0], QStringLiteral("CQ"));
    EXPECT_EQ(r.set.captions[6], QStringLiteral("Personal 3"));
    EXPECT_TRUE(r.set.phrases[1].contains(QStringLiteral("5-9")));
    EXPECT_EQ(r.set.phrases[5], QStringLiteral("<CALL> DE <MYCALL>"));
}

} // namespace
