// The log printout: the filling rule, its lines and formats, pages, and lista.rtf read
// back by unrtf.
#include "platform/text_file.h"
#include "printing/log_printout.h"
#include "printing/rich_text.h"
#include "support/printing_fixtures.h"
#include "support/run_tool.h"
#include "support/temp_folder.h"

#include <QPdfWriter>
#include <QTextBlock>
#include <QTextDocument>
#include <gtest/gtest.h>
#include <map>

using namespace zvk;
using namespace zvk::printing;
using zvktest::TestContact;

namespace {
// A log of 150 contacts EA000XX to EA149XX: a printout of several pages.
auto logOf150()
{
    std::vector<TestContact> contacts;
    for (int i = 0; i < 150; ++i)
        contacts.push_back({.call = QStringLiteral("EA%1XX").arg(i, 3, 10, QChar(u'0'))});
    return zvktest::testLog(contacts);
}
} // namespace

// rellena pads with spaces to width + 1 characters and never shortens: "EA4ABC" at 20 gets 15
// spaces to reach 21, and "ABCDEF" at 5 is already 6 and stays. Width counts characters, not UTF-8
// bytes, so the five-letter "Ñandú" at 6 gets two spaces.
TEST(Rellena, FillsToWidthPlusOneAndNeverCuts)
{
    struct Case
    {
        const char *text;
        int width;
        const char *out;
    };
    const Case cases[] = {
        {"EA4ABC", 20, "EA4ABC               "}, // 21 characters
        {"", 5, "      "},
        {"ABCDE", 5, "ABCDE "},
        {"ABCDEF", 5, "ABCDEF"},
        {"EA4ABC/P/QRP/MOBILE/X", 20, "EA4ABC/P/QRP/MOBILE/X"},
        {"Ñandú", 6, "Ñandú  "},
    };
    for (const Case &c : cases)
        EXPECT_EQ(rellena(QString::fromUtf8(c.text), c.width), QString::fromUtf8(c.out)) << c.text;
}

// Six heading lines (title, reference, export line, rule, column titles, rule) then one line per
// contact. Columns are rellena fields, so a 21-character call fills its own and the date follows
// with no space; the second contact's mode, RST and operator come from testLog's defaults.
TEST(LogPrintout, HeadingTitleAndContactLines)
{
    const auto log = zvktest::testLog({
        {.call = "EA4ABC", .mode = "CW", .rst = "599", .op = "EA4OP"},
        {.call = "EA4ABC/P/QRP/MOBILE/X", .date = "2024/12/31", .time = "23:59", .band = "160M"},
    });
    // The arguments after the log are the station, the reference and the export time, printed as
    // given.
    const auto lines = logPrintoutLines(*log, "EA4ZVK", "Diario", "05/03/24 14:07:00");
    ASSERT_EQ(lines.size(), 8);
    const QString rule(88, u'-');
    const QStringList expected = {
        "Libro de Guardia de EA4ZVK",
        "Referencia: Diario",
        "Exportado : 05/03/24 14:07:00 por ZVK Desktop",
        rule,
        "INDICAT.             FECHA        UTC      MODO       BANDA      RST   OPERADOR        ",
        rule,
        "EA4ABC               2024/03/05   14:07    CW         20M        599   EA4OP           ",
        "EA4ABC/P/QRP/MOBILE/X2024/12/31   23:59    SSB        160M       59    EA4OP           ",
    };
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(lines[i].text, expected[i]) << i;
    // Only the title is 13-point bold; every other line is 10-point, the reference and export
    // lines gray and the rest black.
    EXPECT_EQ(lines[0].pointSize, 13);
    EXPECT_TRUE(lines[0].bold);
    for (int i = 1; i < 8; ++i) {
        EXPECT_EQ(lines[i].pointSize, 10) << i;
        EXPECT_FALSE(lines[i].bold) << i;
        EXPECT_EQ(lines[i].color, i < 3 ? QColor(88, 88, 88) : QColor(Qt::black)) << i;
    }
}

TEST(LogPrintout, FollowsTheGridOrderAndLeavesOutTheEntryRow)
{
    auto log = zvktest::testLog({{.call = "B"}, {.call = "A"}});
    // A log with no contacts still prints the six heading lines.
    EXPECT_EQ(logPrintoutLines(*zvktest::testLog({}), "X", "Y", "Z").size(), 6);
    // Sorting rows 1 to 2 on the call column puts A first; the printout follows that order, and
    // its 8 lines show the entry row left out.
    log->sortRows(1, 2, [](const auto &a, const auto &b) { return a[1] < b[1]; });
    const auto lines = logPrintoutLines(*log, "X", "Y", "Z");
    ASSERT_EQ(lines.size(), 8);
    EXPECT_TRUE(lines[6].text.startsWith("A "));
    EXPECT_TRUE(lines[7].text.startsWith("B "));
}

TEST(LogPrintout, DocumentCarriesTheFormats)
{
    const auto log = zvktest::testLog({{.call = "EA4ABC"}});
    // Seven blocks: the six heading lines and one contact; the title's format is also gray and in
    // the Courier family.
    const auto doc = printoutDocument(logPrintoutLines(*log, "EA4ZVK", "Diario", "hoy"));
    ASSERT_EQ(doc->blockCount(), 7);
    const QTextCharFormat head = doc->begin().begin().fragment().charFormat();
    EXPECT_EQ(head.fontPointSize(), 13);
    EXPECT_EQ(head.fontWeight(), QFont::Bold);
    EXPECT_EQ(head.foreground().color(), QColor(88, 88, 88));
    EXPECT_EQ(head.fontFamilies().toStringList().value(0), QStringLiteral("Courier"));
}

TEST(LogPrintout, PagesHoldEveryLineOnceInsideTheMargins)
{
    zvktest::TempFolder t;
    const auto log = logOf150();
    // 150 contact lines are laid over several pages and written to a PDF whose words are read back
    // with page and box. Each word must sit inside 100 to 2870 layout units converted to points,
    // with half a point of slack, and the calls must come out once each in log order, so none is
    // lost or repeated at a page break.
    std::shared_ptr<QTextDocument> doc = printoutDocument(logPrintoutLines(*log, "EA4ZVK", "Diario", "hoy"));
    const PageDocument pages = layoutPrintout(doc);
    ASSERT_GE(pages.pageCount(), 2);
    ASSERT_TRUE(pages.writePdf(t.file("log.pdf"), "Logbook"));

    const auto words = zvktest::pdfWords(t.file("log.pdf"));
    QStringList calls;
    int lastPage = 0;
    for (const auto &w : words) {
        EXPECT_GE(w.xMin, zvktest::unitsToPoints(100) - 0.5) << w.text.toStdString();
        EXPECT_GE(w.yMin, zvktest::unitsToPoints(100) - 0.5) << w.text.toStdString();
        EXPECT_LE(w.yMax, zvktest::unitsToPoints(2870) + 0.5) << w.text.toStdString();
        if (w.text.startsWith("EA") && w.text.endsWith("XX"))
            calls << w.text;
        lastPage = std::max(lastPage, w.page);
    }
    // The last page holds text, so no blank page trails the printout.
    EXPECT_EQ(lastPage + 1, pages.pageCount());
    ASSERT_EQ(calls.size(), 150);
    for (int i = 0; i < 150; ++i)
        EXPECT_EQ(calls[i], QStringLiteral("EA%1XX").arg(i, 3, 10, QChar(u'0')));
    // The heading starts at the print area's top-left corner.
    EXPECT_EQ(words.front().text, QStringLiteral("Libro"));
    EXPECT_NEAR(words.front().xMin, zvktest::unitsToPoints(100), 1.0);
    EXPECT_EQ(words.front().page, 0);
}

// pagesToPrint turns the dialog's 1-based choice into ascending 0-based indices within the page
// count: "1,4-5" added out of order gives 0, 3, 4; "4-9" of 5 pages keeps 3 and 4; a range or
// current page past the end gives none; a default PageChoice means all.
TEST(PrintedPages, TheDialogsChoiceDecidesThePages)
{
    const auto range = [](std::initializer_list<std::pair<int, int>> spans) {
        PageChoice c;
        c.range = PageChoice::Pages;
        for (const auto &[from, to] : spans)
            c.pages.addRange(from, to);
        return c;
    };
    PageChoice current;
    current.range = PageChoice::Current;
    current.current = 3;
    PageChoice beyond = current;
    beyond.current = 9;
    const struct
    {
        const char *what;
        PageChoice choice;
        std::vector<int> pages;
    } cases[] = {
        {"all", PageChoice(), {0, 1, 2, 3, 4}},
        {"2-3", range({{2, 3}}), {1, 2}},
        {"1,4-5", range({{4, 5}, {1, 1}}), {0, 3, 4}},
        {"4-9 of 5", range({{4, 9}}), {3, 4}},
        {"7-8 of 5", range({{7, 8}}), {}},
        {"current", current, {2}},
        {"current beyond", beyond, {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(pagesToPrint(c.choice, 5), c.pages) << c.what;
}

TEST(PrintedPages, OnlyTheChosenPagesReachThePdf)
{
    zvktest::TempFolder t;
    const auto log = logOf150();
    const PageDocument pages = layoutPrintout(printoutDocument(logPrintoutLines(*log, "EA4ZVK", "Diario", "hoy")));
    ASSERT_GE(pages.pageCount(), 3);
    // Paints only the chosen pages into a fresh PDF at the layout's units per inch and returns its
    // path.
    const auto callsOf = [&](const std::vector<int> &chosen) {
        QPdfWriter pdf(t.file("parte.pdf"));
        pdf.setResolution(kUnitsPerInch);
        EXPECT_TRUE(pages.paint(pdf, chosen));
        return t.file("parte.pdf");
    };
    // The whole printout's calls page by page, to compare with.
    ASSERT_TRUE(pages.writePdf(t.file("todo.pdf"), "Logbook"));
    std::map<int, QStringList> byPage;
    for (const auto &w : zvktest::pdfWords(t.file("todo.pdf")))
        byPage[w.page] << w.text;
    std::map<int, QStringList> printed;
    for (const auto &w : zvktest::pdfWords(callsOf({1, 2})))
        printed[w.page] << w.text;
    // Chosen pages 1 and 2 become pages 0 and 1 of the new PDF, word for word as in the full
    // printout.
    ASSERT_EQ(printed.size(), 2u);
    EXPECT_EQ(printed[0], byPage[1]);
    EXPECT_EQ(printed[1], byPage[2]);
    QPdfWriter none(t.file("nada.pdf"));
    // With no pages chosen, paint reports failure.
    EXPECT_FALSE(pages.paint(none, {}));
}

TEST(ListaRtf, UnrtfReadsTheSameLines)
{
    zvktest::TempFolder t;
    // The operator holds Ñ, braces and a backslash, characters RTF cannot carry unescaped.
    const auto log = zvktest::testLog({{.call = "EA4ABC", .op = "Ñoño {x} \\y"}, {.call = "DL1ÄÖ"}});
    const auto lines = logPrintoutLines(*log, "EA4ZVK", "Año nuevo", "hoy");
    const auto doc = printoutDocument(lines);
    ASSERT_TRUE(textfile::writeAtomic(t.file("lista.rtf"), writeRtf(*doc)));
    QStringList expected;
    // unrtf's lines are matched against each line's text with runs of spaces collapsed and ends
    // trimmed.
    for (const auto &l : lines)
        expected << l.text.simplified();
    EXPECT_EQ(zvktest::unrtfLines(t.file("lista.rtf")), expected);

    // Our own reader gives back the exact lines and formats.
    auto back = newTextDocument();
    // readRtf, unlike unrtf, must give back each line's exact spacing, point size, bold (any
    // weight from Bold up) and colour, one block per line.
    ASSERT_TRUE(readRtf(*textfile::readBytes(t.file("lista.rtf")), *back));
    ASSERT_EQ(back->blockCount(), lines.size());
    int i = 0;
    for (QTextBlock b = back->begin(); b.isValid(); b = b.next(), ++i) {
        EXPECT_EQ(b.text(), lines[i].text) << i;
        const QTextCharFormat f = b.begin().fragment().charFormat();
        EXPECT_EQ(f.fontPointSize(), lines[i].pointSize) << i;
        EXPECT_EQ(f.fontWeight() >= QFont::Bold, lines[i].bold) << i;
        EXPECT_EQ(f.foreground().color(), lines[i].color) << i;
    }
}

// print-log takes a log book and a PDF path; it exits with 1 while the PDF's folder is missing,
// and otherwise writes lista.rtf beside the PDF and prints the page count.
TEST(PrintLogTool, WritesThePdfAndListaRtf)
{
    zvktest::TempFolder t;
    std::vector<TestContact> contacts;
    for (int i = 0; i < 80; ++i)
        contacts.push_back({.call = QStringLiteral("EA%1AB").arg(i)});
    const QString zde = zvktest::writeTestLogBook(t.file("logs"), "Diario", "EA4ZVK", contacts);
    const auto r = zvktest::runTool({"print-log", zde, t.file("out/log.pdf")});
    EXPECT_EQ(r.exitCode, 1) << "the output folder does not exist";

    QDir().mkpath(t.file("out"));
    const auto ok = zvktest::runTool({"print-log", zde, t.file("out/log.pdf")});
    ASSERT_EQ(ok.exitCode, 0) << ok.err.toStdString();
    EXPECT_EQ(ok.out, QStringLiteral("pages=2\n"));
    const QStringList text = zvktest::unrtfLines(t.file("out/lista.rtf"));
    // 86 lines: six heading lines and 80 contacts in log order, the last being EA79AB, with spaces
    // collapsed by unrtf.
    ASSERT_EQ(text.size(), 86);
    EXPECT_EQ(text[0], QStringLiteral("Libro de Guardia de EA4ZVK"));
    EXPECT_EQ(text[1], QStringLiteral("Referencia: Diario"));
    EXPECT_TRUE(text[85].startsWith(QStringLiteral("EA79AB 2024/03/05 14:07 SSB 20M 59 EA4OP")));
}
