/*
 * These tests pin down the macro set. Each macro has a caption, a text and two colour names.
 * writeMacroSet stores a set as kMacroFileLines CRLF-ended lines: caption/text pairs first, with
 * breaks encoded as "<BR>", then the colours. readMacroSet fills an existing set in place. It
 * overwrites only the entries it could read and reports whether the file was complete, how many
 * lines were read and any error. Sending is also covered: sustituyemacros expands variables in a
 * fixed order, applyMacroTags strips the control tags and returns them as flags, and
 * autoTimeSeconds turns the repeat-time text into seconds.
 */
#include "radio/macro_set.h"

#include "platform/text_file.h"
#include "support/source_paths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zvk::radio;

namespace {

// Builds a set where every field differs from macro to macro, with a non-ASCII caption and CRLF
// texts, so a swapped, shifted or mis-decoded line would show up in the round trip.
MacroSet sampleSet()
{
    MacroSet set;
    for (int i = 0; i < kMacroCount; ++i) {
        set.captions[i] = QStringLiteral("Botón %1").arg(i + 1);
        set.texts[i] = QStringLiteral("linea %1\r\nde <MIINDI>\r\n").arg(i + 1);
        set.backgrounds[i] = macroColourName(i);
        // The 15 - i index gives each foreground a different palette name from its own background.
        set.foregrounds[i] = macroColourName(15 - i);
    }
    set.texts[4].clear(); // an empty macro stays empty
    return set;
}

} // namespace

// Line breaks become "<BR>" in the file and come back, in any letter case.
TEST(MacroText, LineBreaksRoundTrip)
{
    struct Case {
        QString text, stored, readBack;
    };
    // Both CRLF and a bare LF encode as "<BR>". Text without a final break gains one, so "sin
    // salto" reads back as "sin salto\r\n". Only empty text stays without a break, and every
    // decoded break is CRLF.
    const Case cases[] = {
        {"CQ CQ\r\nde <MIINDI>\r\n", "CQ CQ<BR>de <MIINDI><BR>", "CQ CQ\r\nde <MIINDI>\r\n"},
        {"CQ CQ\nde <MIINDI>", "CQ CQ<BR>de <MIINDI><BR>", "CQ CQ\r\nde <MIINDI>\r\n"},
        {"sin salto", "sin salto<BR>", "sin salto\r\n"},
        {"", "", ""},
        {"\r\n\r\n", "<BR><BR>", "\r\n\r\n"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(encodeMacroText(c.text), c.stored) << c.text.toStdString();
        EXPECT_EQ(decodeMacroText(c.stored), c.readBack) << c.text.toStdString();
    }
    // The tag is matched in any letter case on reading.
    EXPECT_EQ(decodeMacroText("cq<br>test"), "cq\r\ntest");
    EXPECT_EQ(decodeMacroText("a<Br>b<bR>"), "a\r\nb\r\n");
}

TEST(MacroSetFile, WritesFortyEightLinesAndReadsThemBack)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("set.zvm");
    const MacroSet set = sampleSet();
    QString error;
    ASSERT_TRUE(writeMacroSet(path, set, &error)) << error.toStdString();

    const auto lines = zvk::textfile::readLines(path);
    ASSERT_TRUE(lines);
    ASSERT_EQ(lines->size(), kMacroFileLines);
    EXPECT_EQ(lines->at(0), "Botón 1");
    EXPECT_EQ(lines->at(3), "linea 2<BR>de <MIINDI><BR>");
    EXPECT_EQ(lines->at(9), "");
    EXPECT_EQ(lines->at(24), "clBlack");
    EXPECT_EQ(lines->at(47), "clNavy");
    // The last line is also CRLF-terminated.
    EXPECT_EQ(zvk::textfile::readBytes(path)->right(2), "\r\n");

    MacroSet back;
    const auto load = readMacroSet(path, back);
    EXPECT_TRUE(load.complete);
    EXPECT_EQ(load.linesRead, kMacroFileLines);
    EXPECT_EQ(back.captions, set.captions);
    EXPECT_EQ(back.texts, set.texts);
    EXPECT_EQ(back.backgrounds, set.backgrounds);
    EXPECT_EQ(back.foregrounds, set.foregrounds);
    // No file matching *zvk-tmp*, hidden ones included, is left in the folder after a successful
    // write.
    EXPECT_TRUE(QDir(dir.path()).entryList({"*zvk-tmp*"}, QDir::Files | QDir::Hidden).isEmpty());
}

// A short or missing file loads what it has, keeps the rest, and says it was incomplete.
TEST(MacroSetFile, ShortOrMissingFileKeepsTheRest)
{
    QTemporaryDir dir;
    MacroSet defaults;
    defaults.captions.fill("def");
    defaults.texts.fill("def\r\n");

    struct Case {
        int lines;
        bool withColours;
        bool complete;
    };
    // Each case is lines written, whether colours are read, and whether the load counts as
    // complete. Without colours, the 24 caption/text lines are enough. With colours, all 48 are
    // needed. For 5 lines, captions 0 to 2 (2i < 5) and texts 0 and 1 (2i + 1 < 5) are loaded, and
    // everything else keeps "def".
    const Case cases[] = {{0, true, false},  {5, true, false},   {23, false, false},
                          {24, false, true}, {24, true, false},  {48, true, true}};
    const QStringList full = macroSetLines(sampleSet());
    for (const auto &c : cases) {
        const QString path = dir.filePath(QStringLiteral("short%1.zvm").arg(c.lines));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Writes the first n lines of a full file. For 0 lines the file exists but is empty.
        f.write(zvk::textfile::joinCrLf(full.mid(0, c.lines)));
        f.close();
        MacroSet set = defaults;
        const auto load = readMacroSet(path, set, c.withColours);
        EXPECT_EQ(load.complete, c.complete) << c.lines;
        // An error message is set exactly when the load is incomplete.
        EXPECT_EQ(load.error.isEmpty(), c.complete) << c.lines;
        for (int i = 0; i < kMacroCount; ++i) {
            EXPECT_EQ(set.captions[i], 2 * i < c.lines ? full[2 * i] : "def") << c.lines;
            EXPECT_EQ(set.texts[i], 2 * i + 1 < c.lines ? decodeMacroText(full[2 * i + 1]) : "def\r\n")
                << c.lines;
        }
    }

    MacroSet set = defaults;
    // A missing file reads no lines, reports an error and leaves the defaults in place.
    const auto load = readMacroSet(dir.filePath("falta.zvm"), set);
    EXPECT_FALSE(load.complete);
    EXPECT_EQ(load.linesRead, 0);
    EXPECT_FALSE(load.error.isEmpty());
    EXPECT_EQ(set.captions, defaults.captions);
}

TEST(MacroSetFile, WriteIntoMissingFolderReportsFailure)
{
    QTemporaryDir dir;
    // The missing parent folders are not created, so the write fails and explains why.
    const QString path = dir.filePath("sub/none/set.zvm");
    QString error;
    EXPECT_FALSE(writeMacroSet(path, sampleSet(), &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(MacroSetFile, ShippedDefaultSetIsComplete)
{
    MacroSet set;
    const auto load = readMacroSet(zvktest::sourceData("/pordefecto.zvm"), set);
    ASSERT_TRUE(load.complete) << load.error.toStdString();
    EXPECT_EQ(load.linesRead, kMacroFileLines);
    // Only the first shipped macro carries <AUTO>, which the loop checks for the rest.
    bool autoInMacroOne = set.texts[0].contains("<AUTO>");
    EXPECT_TRUE(autoInMacroOne);
    for (int i = 0; i < kMacroCount; ++i) {
        EXPECT_FALSE(set.captions[i].isEmpty()) << i;
        EXPECT_TRUE(set.texts[i].endsWith("\r\n")) << i;
        unsigned rgb = 0;
        EXPECT_TRUE(macroColourRgb(set.backgrounds[i], &rgb)) << i;
        EXPECT_TRUE(macroColourRgb(set.foregrounds[i], &rgb)) << i;
        if (i > 0) {
            EXPECT_FALSE(set.texts[i].contains("<AUTO>")) << i;
        }
    }
    // A non-ASCII word in a shipped text checks that the file's characters decode correctly.
    EXPECT_TRUE(set.texts[2].contains("señal"));
}

TEST(MacroColours, NamesIndicesAndValues)
{
    struct Case {
        QString text;
        int index;
        bool isColour;
        unsigned rgb;
    };
    // Only the sixteen standard names, in exact case, have an index. Anything else, hex forms
    // included, gives index 0. "$00BBGGRR" stores blue first, so "$000000FF" is 0xFF0000 (red).
    // Unknown names and bad hex are refused.
    const Case cases[] = {
        {"clBlack", 0, true, 0x000000},   {"clMaroon", 1, true, 0x800000},
        {"clSilver", 7, true, 0xC0C0C0},  {"clRed", 9, true, 0xFF0000},
        {"clWhite", 15, true, 0xFFFFFF},  {"$000000FF", 0, true, 0xFF0000},
        {"$00C08040", 0, true, 0x4080C0}, {"clred", 0, false, 0},
        {"", 0, false, 0},                {"$zz", 0, false, 0},
        {"clBtnFace", 0, false, 0},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(macroColourIndex(c.text), c.index) << c.text.toStdString();
        unsigned rgb = 0xDEAD;
        EXPECT_EQ(macroColourRgb(c.text, &rgb), c.isColour) << c.text.toStdString();
        if (c.isColour) {
            EXPECT_EQ(rgb, c.rgb) << c.text.toStdString();
        }
    }
    // All sixteen names map back to their index, and an out-of-range index falls back to
    // "clBlack".
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(macroColourIndex(macroColourName(i)), i);
    EXPECT_EQ(macroColourName(99), "clBlack");
    // Written back: the standard name when there is one, else "$00BBGGRR".
    EXPECT_EQ(macroColourText(0xFF0000), "clRed");
    // 0x4080C0 has no standard name, so its bytes are written reversed: C0, 80, 40.
    EXPECT_EQ(macroColourText(0x4080C0), "$00C08040");
    EXPECT_EQ(macroColourText(0x3399FF), "$00FF9933");
    unsigned rgb = 0;
    // Any value survives the trip to text and back.
    ASSERT_TRUE(macroColourRgb(macroColourText(0x123456), &rgb));
    EXPECT_EQ(rgb, 0x123456u);
}

TEST(MacroVariables, EveryVariableExpandsIgnoringCase)
{
    MacroValues v;
    v.ownCall = "EA1ABC";
    v.workedCall = "F4XYZ";
    v.signal = "-12";
    v.logName = "Diario";
    v.locator = "IN73";
    v.ownName = "Juan";
    v.frequency = "14070";
    v.band = "20M";
    // The leading space in the version is what separates it from the software name in the
    // "<SOFTWARE><VERSION>" case.
    v.version = " 1.2.3.4";
    // The date is written as day/month/year and the time as hh:mm:ss, each zero-padded: 5 March
    // 2024 07:08:09 gives "05/03/2024" and "07:08:09".
    v.now = QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9));
    v.workedName = "Pierre";
    v.contactNumber = 7;
    v.exchange = "59 012";

    struct Case {
        QString in, out;
    };
    // Control tags such as <TX>, <AUTO> and <RX> pass through expansion untouched, and a near-miss
    // such as "<MIIND>" is not a variable.
    const Case cases[] = {
        {"<MIINDI>", "EA1ABC"},
        {"<INDI> de <MIINDI>", "F4XYZ de EA1ABC"},
        {"<indi> <Indi>", "F4XYZ F4XYZ"},
        {"<SIGNAL>", "-12"},
        {"<REFERENCIA>", "Diario"},
        {"<LOCATOR>", "IN73"},
        {"<MINOMBRE>", "Juan"},
        {"<FRECUENCIA>", "14070"},
        {"<BANDA>", "20M"},
        {"<SOFTWARE><VERSION>", "ZVK Desktop 1.2.3.4"},
        {"<FECHA>", "05/03/2024"},
        {"<HORA>", "07:08:09"},
        {"<SUNOMBRE>", "Pierre"},
        {"<NUMERAL>", "7"},
        {"<INTER>", "59 012"},
        {"<TX>CQ <AUTO><RX>", "<TX>CQ <AUTO><RX>"},
        {"<MIIND>", "<MIIND>"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(sustituyemacros(c.in, v), c.out) << c.in.toStdString();

    // Each step works on the result of the one before: a value holding a later variable is
    // expanded by that later step, one holding an earlier variable is left as it is.
    MacroValues tricky;
    // <MIINDI> becomes "<INDI>", which the later <INDI> step turns into "X".
    tricky.ownCall = "<INDI>";
    tricky.workedCall = "X";
    EXPECT_EQ(sustituyemacros("<MIINDI>", tricky), "X");
    tricky.ownCall.clear();
    // <INTER> is expanded after <MIINDI>, so the "<MIINDI>" it inserts stays literal.
    tricky.exchange = "<MIINDI>";
    EXPECT_EQ(sustituyemacros("<INTER>", tricky), "<MIINDI>");

    // Empty sources give empty text.
    EXPECT_EQ(sustituyemacros("a<INDI>b<SUNOMBRE>c", MacroValues{}), "abc");
}

// Control tags count only in capitals, then go in every letter case.
TEST(MacroTags, TakenOutAndReported)
{
    struct Case {
        QString in;
        bool repeating;
        QString out;
        bool clear, arm, tx, rx;
    };
    // A tag is recognised only if it appears in capitals. Once recognised, every case variant is
    // removed. <AUTO> arms the repeat and requests receive only when repeating is set. Without it,
    // <AUTO> is still removed but raises no flag.
    const Case cases[] = {
        {"CQ<BR>", false, "CQ<BR>", false, false, false, false},
        {"<TX>CQ<RX>", false, "CQ", false, false, true, true},
        {"<TX>CQ", false, "CQ", false, false, true, false},
        {"CQ<RX>", false, "CQ", false, false, false, true},
        {"<tx>CQ", false, "<tx>CQ", false, false, false, false},
        {"<TX>a<tx>b<Tx>", false, "ab", false, false, true, false},
        {"<LIMPIA>hola<limpia>", false, "hola", true, false, false, false},
        {"<limpia>hola", false, "<limpia>hola", false, false, false, false},
        {"CQ <AUTO>", true, "CQ ", false, true, false, true},
        {"<TX>CQ <AUTO><auto>", true, "CQ ", false, true, true, true},
        {"CQ <auto>", true, "CQ <auto>", false, false, false, false},
        {"CQ <AUTO><auto>", false, "CQ ", false, false, false, false},
        {"<TX>CQ <AUTO>", false, "CQ ", false, false, true, false},
    };
    for (const auto &c : cases) {
        QString text = c.in;
        // The text is edited in place; the returned flags say which tags were found.
        const MacroTags tags = applyMacroTags(text, c.repeating);
        const std::string label = c.in.toStdString();
        EXPECT_EQ(text, c.out) << label;
        EXPECT_EQ(tags.clearContact, c.clear) << label;
        EXPECT_EQ(tags.armRepeat, c.arm) << label;
        EXPECT_EQ(tags.startTx, c.tx) << label;
        EXPECT_EQ(tags.requestRx, c.rx) << label;
    }
}

TEST(MacroAutoTime, HeldToOneToTwentySeconds)
{
    // Values are held to 1 to 20 seconds and outer blanks are ignored. Empty, non-numeric or
    // overflowing text gives 10, not a clamped value, so "99999999999" yields 10.
    const std::pair<QString, int> cases[] = {
        {"10", 10}, {"1", 1}, {"20", 20}, {"25", 20}, {"0", 1}, {"-5", 1},
        {"", 10},   {"abc", 10}, {" 7 ", 7}, {"99999999999", 10},
    };
    for (const auto &[text, seconds] : cases)
        EXPECT_EQ(autoTimeSeconds(text), seconds) << text.toStdString();
}
