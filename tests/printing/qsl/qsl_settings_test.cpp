// The overprint settings file printqsl.prt: layout, switch rule, round trips and damage.
#include "printing/qsl/qsl_settings.h"

#include "platform/text_file.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

using namespace zvk::qsl;

namespace {

// Builds settings in which every value differs from its default and from the others, so each line
// written from them can be recognised by its text alone.
QslSettings sample()
{
    QslSettings s;
    // Fixed field f gets vertical 10+f and horizontal 100+f, and is shown only for even f. Field 0
    // writes "10", "100", "-1", field 1 writes "11", "101", "0", and field 11 has vertical "21",
    // which the short-file test finds again.
    for (int f = 0; f < kFixedCount; ++f)
        s.fixed[size_t(f)] = FieldPlace{QString::number(10 + f), QString::number(100 + f), f % 2 == 0};
    // The checker's three values land apart in the file: the vertical at index 36, and the
    // horizontal and the switch at indices 50 and 51.
    s.checker = FieldPlace{QStringLiteral("5"), QStringLiteral("6"), true};
    s.custom[0] = FieldPlace{QStringLiteral("31"), QStringLiteral("32"), true};
    s.custom[1] = FieldPlace{QStringLiteral("41"), QStringLiteral("42"), false};
    s.custom[2] = FieldPlace{QStringLiteral("51"), QStringLiteral("52"), true};
    // Non-ASCII custom texts check that the file's code page carries these characters out and
    // back.
    s.customText = {QStringLiteral("País"), QStringLiteral("Dirección 2"), QStringLiteral("73 de ñ")};
    s.picture = QStringLiteral("/tmp/tarjeta.jpg");
    s.ownCallSize = QStringLiteral("14");
    s.otherSize = QStringLiteral("9");
    s.fontIndex = 2;
    s.bold = true;
    s.note1Text = QStringLiteral("Nota uno");
    s.note1Width = QStringLiteral("150");
    s.note1Size = QStringLiteral("7");
    s.note2Text = QStringLiteral("Nota dos");
    s.note2Width = QStringLiteral("250");
    s.note2Size = QStringLiteral("11");
    s.offsetY = QStringLiteral("-3");
    s.offsetX = QStringLiteral("4");
    s.cardSize = 1;
    s.paraSize = QStringLiteral("12");
    // Zero differs from the default colour index 2 that a short file falls back to.
    s.colorIndex = 0;
    return s;
}

// Indices 37 and 38 hold only dots, and their two run lengths tell which writer made the file.
// Only the closing writer given the window flag adds indices 69-73: the eQSL switch, the
// designer's x and y, and the canvas's x and y.
TEST(PrtFile, ButtonWritersGive69LinesWithTheirDotsAndTheCloseGives74)
{
    const struct
    {
        Writer w;
        int d1, d2;
    } cases[] = {{Writer::Guardar, 26, 27}, {Writer::Cerrar, 23, 23}, {Writer::Seleccionar, 21, 24},
                 {Writer::Imprimir, 28, 28}, {Writer::CierreDisenador, 23, 23}};
    for (const auto &c : cases) {
        const QStringList l = toLines(sample(), c.w, false);
        ASSERT_EQ(l.size(), kButtonLines);
        // QString(n, '.') builds a run of n dots, so the Guardar case expects 26 dots, then 27.
        EXPECT_EQ(l[37], QString(c.d1, u'.'));
        EXPECT_EQ(l[38], QString(c.d2, u'.'));
    }
    QslSettings s = sample();
    s.eqsl = true;
    s.designerPos = QPoint(11, 12);
    s.canvasPos = QPoint(-13, 14);
    const QStringList l = toLines(s, Writer::CierreDisenador, true);
    ASSERT_EQ(l.size(), kCloseLines);
    EXPECT_EQ(l.mid(69), (QStringList{"-1", "11", "12", "-13", "14"}));
}

TEST(PrtFile, LinesHoldTheirValuesAndCustomFieldTwoIsHorizontalFirst)
{
    const QStringList l = toLines(sample(), Writer::Guardar, false);
    EXPECT_EQ(l.mid(0, 3), (QStringList{"10", "100", "-1"}));
    EXPECT_EQ(l.mid(3, 3), (QStringList{"11", "101", "0"}));
    EXPECT_EQ(l[36], "5");
    EXPECT_EQ(l.mid(39, 5), (QStringList{"/tmp/tarjeta.jpg", "14", "9", "2", "-1"}));
    EXPECT_EQ(l.mid(44, 6), (QStringList{"Nota uno", "150", "7", "Nota dos", "250", "11"}));
    EXPECT_EQ(l.mid(50, 2), (QStringList{"6", "-1"}));
    EXPECT_EQ(l.mid(52, 4), (QStringList{QStringLiteral("País"), "31", "32", "-1"}));
    // Custom field 2 writes its horizontal place before its vertical one and its text after them.
    // Fields 1 and 3 write their text first, so this field gives "42" before "41".
    EXPECT_EQ(l.mid(56, 4), (QStringList{"42", "41", QStringLiteral("Dirección 2"), "0"}));
    EXPECT_EQ(l.mid(60, 4), (QStringList{QStringLiteral("73 de ñ"), "51", "52", "-1"}));
    EXPECT_EQ(l.mid(64, 5), (QStringList{"-3", "4", "1", "12", "0"}));

    // Swapping lines 56 and 57 swaps the field's place.
    QStringList swapped = l;
    swapped.swapItemsAt(56, 57);
    // The reader takes index 56 as the horizontal place, so after the swap "41" reads back as
    // horizontal and "42" as vertical.
    const ReadResult r = readLines(swapped);
    EXPECT_EQ(r.settings.custom[1].horizontal, "41");
    EXPECT_EQ(r.settings.custom[1].vertical, "42");
}

TEST(PrtFile, RoundTripThroughTheFileInTheCodePage)
{
    zvktest::TempFolder dir;
    const QString path = dir.file(QStringLiteral("printqsl.prt"));
    QslSettings s = sample();
    s.eqsl = true;
    s.designerPos = QPoint(20, 30);
    s.canvasPos = QPoint(40, 50);
    // The closing writer with the window flag writes all 74 lines, including the window places and
    // the eQSL switch.
    ASSERT_TRUE(writeFile(path, s, Writer::CierreDisenador, true));
    const QByteArray bytes = dir.read(QStringLiteral("printqsl.prt"));
    // The custom text must appear as its code-page bytes followed by CRLF, not as UTF-8.
    EXPECT_TRUE(bytes.contains("Pa\xEDs\r\n"));
    // 74 CRLFs for 74 lines means the last line is terminated too.
    EXPECT_EQ(bytes.count("\r\n"), kCloseLines);
    const ReadResult r = readFile(path);
    EXPECT_FALSE(r.damaged()) << r.problem(path).toStdString();
    EXPECT_TRUE(r.hasWindowState);
    // Equality covers the window places and the eQSL mode, so all 74 values came back.
    EXPECT_EQ(r.settings, s);

    // A 69-line file restores everything but the window places and the eQSL mode.
    ASSERT_TRUE(writeFile(path, s, Writer::Guardar, false));
    const ReadResult r69 = readFile(path);
    EXPECT_FALSE(r69.damaged());
    EXPECT_FALSE(r69.hasWindowState);
    QslSettings expected = s;
    expected.eqsl = false;
    expected.designerPos.reset();
    expected.canvasPos.reset();
    EXPECT_EQ(r69.settings, expected);
}

// -1, 1 and 7 all read as on, not only -1, and true/false match in any letter case. An empty line,
// another word or a decimal gives no value, which the reader counts as damage.
TEST(PrtFile, SwitchRule)
{
    const struct
    {
        const char *text;
        std::optional<bool> value;
    } cases[] = {{"-1", true}, {"1", true}, {"7", true}, {"True", true}, {"TRUE", true}, {"0", false},
                 {"false", false}, {"False", false}, {"", std::nullopt}, {"si", std::nullopt}, {"1.0", std::nullopt}};
    for (const auto &c : cases)
        EXPECT_EQ(readSwitch(QString::fromLatin1(c.text)), c.value) << c.text;
}

// Three damaged lines and two tolerated ones. Index 37, a dot line, accepts any text, and an empty
// size falls back to its default without being reported.
TEST(PrtFile, DamagedLinesTakeTheirDefaultsAndAreNamed)
{
    QStringList l = toLines(sample(), Writer::Guardar, false);
    l[0] = QStringLiteral("abc");   // position not a number
    l[2] = QStringLiteral("quizá"); // switch
    l[42] = QStringLiteral("7");    // font index out of range
    l[37] = QStringLiteral("anything at all");
    l[40] = QString();              // empty size: default, not damage
    const ReadResult r = readLines(l);
    // Damaged lines are kept as zero-based indices in file order, while problem() prints them
    // one-based, so 0, 2, 42 appear as "1, 3, 43".
    EXPECT_EQ(r.damagedLines, (std::vector<int>{0, 2, 42}));
    EXPECT_EQ(r.settings.fixed[0].vertical, "0");
    EXPECT_EQ(r.settings.fixed[0].horizontal, "100");
    // A damaged switch falls back to hidden, although the sample showed this field.
    EXPECT_FALSE(r.settings.fixed[0].shown);
    EXPECT_EQ(r.settings.fontIndex, 0);
    EXPECT_EQ(r.settings.ownCallSize, "8");
    EXPECT_EQ(r.settings.colorIndex, 0); // a sound line after the damage is still read
    const QString msg = r.problem(QStringLiteral("/x/printqsl.prt"));
    EXPECT_TRUE(msg.contains(QStringLiteral("/x/printqsl.prt")));
    EXPECT_TRUE(msg.contains(QStringLiteral("1, 3, 43")));
}

// Positions accept -10000 through 10000, the size at index 40 accepts up to 1000, and index 67
// keeps -1. Values past these limits, up to the int limits, count as damage and take the default.
TEST(PrtFile, NumbersBeyondWhatACardHoldsAreDamage)
{
    struct Case
    {
        int line;
        const char *value;
        bool damaged;
    };
    const Case cases[] = {
        {0, "2147483647", true},   {1, "-2147483648", true}, {0, "10001", true},  {0, "10000", false},
        {0, "-10000", false},      {40, "30000000", true},   {40, "1001", true},  {40, "1000", false},
        {67, "-1", false},         {46, "2147483647", true}, {45, "2147483647", true},
        {64, "-2147483648", true}, {65, "10000", false},     {57, "99999", true}, {36, "-99999", true},
    };
    zvktest::TempFolder dir;
    const QString path = dir.file(QStringLiteral("printqsl.prt"));
    for (const Case &c : cases) {
        QStringList l = toLines(sample(), Writer::CierreDisenador, true);
        l[c.line] = QString::fromLatin1(c.value);
        // Writing a real file instead of calling readLines also exercises readFile's reading of
        // CRLF lines.
        ASSERT_TRUE(zvk::textfile::writeAtomic(path, zvk::textfile::joinCrLf(l)));
        const ReadResult r = readFile(path);
        EXPECT_EQ(r.damaged(), c.damaged) << c.line << " " << c.value;
        // Writing the read settings back out and looking at the same index shows whether the value
        // was kept or replaced by its default.
        const QStringList back = toLines(r.settings, Writer::CierreDisenador, true);
        // A damaged line takes its default; a sound one is kept.
        EXPECT_EQ(back[c.line], c.damaged ? toLines(QslSettings(), Writer::CierreDisenador, true)[c.line]
                                          : QString::fromLatin1(c.value))
            << c.line << " " << c.value;
        if (c.damaged) {
            // The problem text must name the one-based line, so index 40 appears as "41".
            EXPECT_TRUE(r.problem(path).contains(QString::number(c.line + 1))) << c.line;
        }
    }
    // Window places beyond any screen leave the window state unread.
    QStringList l = toLines(sample(), Writer::CierreDisenador, true);
    // Index 70 is the designer's x. A value beyond any screen drops the whole window state, while
    // the rest of the file is still read.
    for (const char *beyond : {"2147483647", "-2147483648", "100001"}) {
        l[70] = QString::fromLatin1(beyond);
        EXPECT_FALSE(readLines(l).hasWindowState) << beyond;
    }
    // A negative place within range is accepted.
    l[70] = QStringLiteral("-40");
    EXPECT_TRUE(readLines(l).hasWindowState);
}

TEST(PrtFile, ShortFileKeepsWhatItHasAndDefaultsTheRest)
{
    // Keeping indices 0-39 cuts the file right after the picture path.
    const QStringList l = toLines(sample(), Writer::Guardar, false).mid(0, 40);
    const ReadResult r = readLines(l);
    EXPECT_TRUE(r.damaged());
    // The first missing index, 40, is the first one reported.
    EXPECT_EQ(r.damagedLines.front(), 40);
    EXPECT_EQ(r.settings.fixed[11].vertical, "21");
    EXPECT_EQ(r.settings.picture, "/tmp/tarjeta.jpg");
    EXPECT_EQ(r.settings.ownCallSize, "8");
    EXPECT_EQ(r.settings.colorIndex, 2);
    EXPECT_EQ(r.settings.customText[2], "Personalizado");

    const ReadResult none = readLines({});
    EXPECT_EQ(none.damagedLines.size(), 67u); // every line of 0-68 but the two dot lines
    // With no lines at all, every value equals the default.
    EXPECT_EQ(none.settings, QslSettings());
}

TEST(PrtFile, MissingFileIsUnreadableAndSaysWhich)
{
    zvktest::TempFolder dir;
    const QString path = dir.file(QStringLiteral("no.prt"));
    const ReadResult r = readFile(path);
    // readable is false for a file that could not be opened, which is separate from damage.
    EXPECT_FALSE(r.readable);
    EXPECT_TRUE(r.problem(path).contains(path));
}

} // namespace
