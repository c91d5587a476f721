// The rich-text reader and writer: text, escapes, code-page bytes, formats, and what
// Debian's unrtf reads from the same bytes.
#include "platform/text_file.h"
#include "printing/page_document.h"
#include "printing/rich_text.h"
#include "support/printing_fixtures.h"
#include "support/temp_folder.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <gtest/gtest.h>

using namespace zvk::printing;

// Checks that readRtf turns RTF bytes into a QTextDocument's text, block alignment and character
// formats, and that writeRtf produces bytes the reader and the external unrtf tool both read back.
// The text cases go through readRtf, whose plain text must match exactly, then are written to a
// temporary file whose unrtf lines must match too. Formats are checked by placing a QTextCursor
// after a given character and reading its charFormat. Malformed input must fail with a non-empty
// error message, except for text after the closing brace.
TEST(RtfReader, TextMatchesUnrtf)
{
    zvktest::TempFolder t;
    struct Case
    {
        const char *what;
        QByteArray rtf;
        const char *text; // paragraphs separated by '\n'
    };
    const Case cases[] = {
        {"paragraphs", "{\\rtf1\\ansi Uno\\par Dos\\par}", "Uno\nDos"},
        {"escapes", "{\\rtf1 a\\\\b \\{c\\} d}", "a\\b {c} d"},
        {"code-page bytes", "{\\rtf1\\ansi Espa\\'f1a \\'e1\\'c9}", "España áÉ"},
        {"unicode with fallback", "{\\rtf1 x\\u241?y\\uc2\\u233\\'3f\\'3fz}", "xñyéz"},
        {"tables and destinations skipped",
         "{\\rtf1{\\fonttbl{\\f0\\fswiss Arial;}}{\\colortbl;\\red1\\green2\\blue3;}{\\*\\generator Foo;}"
         "{\\info{\\title T}}Hola}",
         "Hola"},
        {"groups", "{\\rtf1 {\\b negrita} normal}", "negrita normal"},
        {"unknown words ignored", "{\\rtf1\\viewkind4\\uc1\\pard\\lang3082\\f0\\fs20 Texto\\par\r\n}", "Texto"},
    };
    for (const Case &c : cases) {
        auto doc = newTextDocument();
        QString err;
        ASSERT_TRUE(readRtf(c.rtf, *doc, &err)) << c.what << ": " << err.toStdString();
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(doc->toPlainText(), text) << c.what;
        if (QByteArray(c.what) == "unicode with fallback")
            continue; // unrtf writes no characters outside its code page
        // Every case writes to the same file name, so each write replaces the previous case's
        // bytes.
        t.write("c.rtf", c.rtf);
        QStringList lines = text.split(u'\n');
        // Each expected line is whitespace-collapsed before comparing, so only the words, not
        // their exact spacing, must match unrtf's output.
        for (QString &l : lines)
            l = l.simplified();
        EXPECT_EQ(zvktest::unrtfLines(t.file("c.rtf")), lines) << c.what;
    }
}

TEST(RtfReader, FormatsFollowTheGroups)
{
    auto doc = newTextDocument();
    // \deff1 makes Courier New the font for A and C, and \fs28 is in half-points, giving 14 pt.
    // \cf1 picks the second colour-table entry (0,0,128), because the first entry before ';' is
    // empty.
    ASSERT_TRUE(readRtf("{\\rtf1\\deff1{\\fonttbl{\\f0 Arial;}{\\f1 Courier New;}}{\\colortbl ;\\red0\\green0\\blue128;}"
                        "\\pard\\qc\\fs28 A{\\b\\i\\ul\\cf1\\f0 B}C\\par\\pard\\qr\\plain D\\b0 E}",
                        *doc));
    ASSERT_EQ(doc->blockCount(), 2);
    EXPECT_EQ(doc->begin().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_EQ(doc->lastBlock().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    QTextCursor c(doc.get());
    c.setPosition(1); // after A
    EXPECT_EQ(c.charFormat().fontPointSize(), 14);
    EXPECT_EQ(c.charFormat().fontFamilies().toStringList().value(0), QStringLiteral("Courier New"));
    EXPECT_NE(c.charFormat().fontWeight(), QFont::Bold);
    c.setPosition(2); // after B
    EXPECT_EQ(c.charFormat().fontWeight(), QFont::Bold);
    EXPECT_TRUE(c.charFormat().fontItalic());
    EXPECT_TRUE(c.charFormat().fontUnderline());
    EXPECT_EQ(c.charFormat().foreground().color(), QColor(0, 0, 128));
    EXPECT_EQ(c.charFormat().fontFamilies().toStringList().value(0), QStringLiteral("Arial"));
    c.setPosition(3); // after C: the group's formats are gone
    EXPECT_NE(c.charFormat().fontWeight(), QFont::Bold);
    EXPECT_EQ(c.charFormat().fontPointSize(), 14);
    // The paragraph break takes position 3 and D sits at 4, so 5 is just after D. \plain drops the
    // 14 pt size for the default 12 pt, which is \fs24.
    c.setPosition(5); // after D: \plain
    EXPECT_EQ(c.charFormat().fontPointSize(), 12);
}

TEST(RtfReader, RefusesWhatIsNotSound)
{
    const struct
    {
        const char *what;
        QByteArray rtf;
    } cases[] = {
        {"not rtf", "Hola"},
        {"unclosed", "{\\rtf1 {\\b x}"},
        {"stray closing brace", "{\\rtf1 x}}"},
        {"empty", ""},
    };
    for (const auto &c : cases) {
        auto doc = newTextDocument();
        QString err;
        // Every case except the stray brace must fail and also fill err.
        const bool ok = readRtf(c.rtf, *doc, &err);
        if (QByteArray(c.what) == "stray closing brace") {
            EXPECT_TRUE(ok) << "text after the document's group is ignored";
            continue;
        }
        EXPECT_FALSE(ok) << c.what;
        EXPECT_FALSE(err.isEmpty()) << c.what;
    }
}

TEST(RtfWriter, WritesWhatTheReaderAndUnrtfReadBack)
{
    zvktest::TempFolder t;
    auto doc = newTextDocument();
    QTextCursor c(doc.get());
    QTextCharFormat big;
    big.setFontFamilies({"Courier"});
    big.setFontPointSize(13);
    big.setFontWeight(QFont::Bold);
    big.setForeground(QColor(88, 88, 88));
    // The text mixes characters RTF must escape (braces, backslash) with non-ASCII ones that code
    // page 1252 carries as single bytes.
    c.insertText("Año {1} \\ €", big);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    QTextCharFormat small;
    small.setFontFamilies({"Arial"});
    small.setFontPointSize(9);
    small.setFontItalic(true);
    // The block is inserted with the small format, so the second paragraph's run reads back as
    // italic Arial at 9 pt.
    c.insertBlock(centred, small);
    c.insertText("segunda línea", small);

    const QByteArray rtf = writeRtf(*doc);
    EXPECT_TRUE(rtf.startsWith("{\\rtf1\\ansi\\ansicpg1252"));
    // In code page 1252, ñ is byte 0xF1 and € is 0x80, written as \' hex escapes, while braces and
    // the backslash each gain a leading backslash.
    EXPECT_TRUE(rtf.contains("A\\'f1o \\{1\\} \\\\ \\'80"));
    auto back = newTextDocument();
    ASSERT_TRUE(readRtf(rtf, *back));
    EXPECT_EQ(back->toPlainText(), doc->toPlainText());
    const QTextCharFormat f = back->begin().begin().fragment().charFormat();
    EXPECT_EQ(f.fontPointSize(), 13);
    EXPECT_EQ(f.fontWeight(), QFont::Bold);
    EXPECT_EQ(f.foreground().color(), QColor(88, 88, 88));
    const QTextBlock second = back->lastBlock();
    EXPECT_EQ(second.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_TRUE(second.begin().fragment().charFormat().fontItalic());
    EXPECT_EQ(second.begin().fragment().charFormat().fontFamilies().toStringList().value(0), QStringLiteral("Arial"));

    // writeAtomic reports failure as false, which stops the test before unrtf runs.
    ASSERT_TRUE(zvk::textfile::writeAtomic(t.file("w.rtf"), rtf));
    const QStringList lines = zvktest::unrtfLines(t.file("w.rtf"));
    ASSERT_EQ(lines.size(), 2);
    // Only the text before the euro sign is compared in unrtf's first line.
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Año {1} \\")));
    EXPECT_EQ(lines[1], QStringLiteral("segunda línea"));
}
