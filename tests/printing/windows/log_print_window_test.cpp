// The log printout window, shown modally by "Imprimir Log": page tabs, printing and
// lista.rtf in the program's folder.
#include "printing/windows/log_print_window.h"
#include "printing/windows/page_preview.h"
#include "support/printing_fixtures.h"
#include "support/typing.h"
#include "support/window_fixture.h"

#include <QDir>
#include <QPrinter>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace zvk;

namespace {
// Tests of the log printout window, each building its own window on the stack.
class LogPrintWindow : public zvktest::WindowTest
{
protected:
    // A log of 120 contacts EA0AB, EA1AB...: a printout of three pages.
    static auto threePageLog()
    {
        std::vector<zvktest::TestContact> contacts;
        // 120 contacts, EA0AB to EA119AB, one printed line each.
        for (int i = 0; i < 120; ++i)
            contacts.push_back({.call = QStringLiteral("EA%1AB").arg(i)});
        return zvktest::testLog(contacts);
    }
};
} // namespace

TEST_F(LogPrintWindow, LogPrintoutShowsPagesAndPrints)
{
    const auto log = threePageLog();
    TForm18 window;
    const QString pdf = temp.file("log.pdf");
    // The dialog answer is simulated: it is accepted and its output goes to a PDF in the test
    // folder.
    window.printerSetup = [&](QPrinter &p) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(pdf);
        return true;
    };
    bool ran = false;
    zvktest::whenShown(&window, [&] {
        ran = true;
        EXPECT_TRUE(window.isVisible());
        EXPECT_EQ(window.windowTitle(), QStringLiteral("Imprimir Log"));
        // Three pages give three tabs labelled from "1". Tab index 2 therefore reads "3" and shows
        // preview page 3.
        ASSERT_EQ(window.PageNavigator->count(), 3);
        EXPECT_EQ(window.PageNavigator->tabText(2), QStringLiteral("3"));
        QTest::mouseClick(window.PageNavigator, Qt::LeftButton, {}, window.PageNavigator->tabRect(2).center());
        EXPECT_EQ(window.PrintPreview->currentPage(), 3);
        QTest::mouseClick(window.Button1, Qt::LeftButton);
        window.accept();
    });
    // ImprimirLog shows the window and returns true once it is accepted. `ran` proves the shown
    // window was reached.
    EXPECT_TRUE(window.ImprimirLog(*log, "EA4ZVK", "Diario"));
    EXPECT_TRUE(ran);

    const QStringList text = zvktest::unrtfLines(folder->file("lista.rtf"));
    // lista.rtf holds 6 lines before the contacts plus one line per contact: 6 + 120 = 126. Its
    // last line, index 125, is EA119AB.
    ASSERT_EQ(text.size(), 126);
    EXPECT_EQ(text[0], QStringLiteral("Libro de Guardia de EA4ZVK"));
    EXPECT_TRUE(text[125].startsWith(QStringLiteral("EA119AB ")));
    int pages = 0, lines = 0;
    for (const auto &w : zvktest::pdfWords(pdf)) {
        pages = std::max(pages, w.page + 1);
        // Every word ending in "AB" counts as one printed contact, and 120 are expected across the
        // 3 pages.
        lines += w.text.endsWith(QStringLiteral("AB")) ? 1 : 0;
    }
    EXPECT_EQ(pages, 3);
    EXPECT_EQ(lines, 120);
}

TEST_F(LogPrintWindow, UnwritableListaRtfIsReportedAndTheWindowStaysHidden)
{
    // A directory named lista.rtf takes the file's place, so lista.rtf cannot be written.
    QDir().mkpath(folder->file("lista.rtf")); // a folder where the file should go
    TForm18 window;
    bool shown = false;
    // If the window were shown, this timer would record it and close it, so the call below would
    // not wait forever.
    QTimer::singleShot(0, &window, [&] {
        shown = window.isVisible();
        window.reject();
    });
    const auto log = zvktest::testLog({{.call = "EA1A"}});
    // The failure returns false before the window is shown, and the message names lista.rtf.
    EXPECT_FALSE(window.ImprimirLog(*log, "EA4ZVK", "Diario"));
    EXPECT_FALSE(shown);
    ASSERT_FALSE(prompter.messages.isEmpty());
    EXPECT_TRUE(prompter.messages.last().contains(QStringLiteral("lista.rtf")));
}

TEST_F(LogPrintWindow, PrintDialogsPageRangeAndCurrentPageAreHonoured)
{
    const auto log = threePageLog();
    TForm18 window;
    const QString pdf = temp.file("log.pdf");
    // What the dialog answers: pages 2 to 3, then the page shown.
    QPrinter::PrintRange range = QPrinter::PageRange;
    window.printerSetup = [&](QPrinter &p) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(pdf);
        p.setPrintRange(range);
        if (range == QPrinter::PageRange)
            p.setFromTo(2, 3);
        return true;
    };
    // The PDF is read again after each print, giving its page count and the first contact printed
    // in it.
    const auto pagesAndFirstCall = [&] {
        int pages = 0;
        QString first;
        for (const auto &w : zvktest::pdfWords(pdf)) {
            pages = std::max(pages, w.page + 1);
            if (first.isEmpty() && w.text.endsWith(QStringLiteral("AB")))
                first = w.text;
        }
        return std::pair{pages, first};
    };
    std::pair<int, QString> ranged, current;
    zvktest::whenShown(&window, [&] {
        ASSERT_EQ(window.PrintPreview->pageCount(), 3);
        QTest::mouseClick(window.Button1, Qt::LeftButton);
        ranged = pagesAndFirstCall();
        range = QPrinter::CurrentPage;
        // Tab index 2 makes page 3 the current page before the second print.
        QTest::mouseClick(window.PageNavigator, Qt::LeftButton, {}, window.PageNavigator->tabRect(2).center());
        QTest::mouseClick(window.Button1, Qt::LeftButton);
        current = pagesAndFirstCall();
        window.accept();
    });
    EXPECT_TRUE(window.ImprimirLog(*log, "EA4ZVK", "Diario"));
    // Page 1 holds the heading and the first contacts: the range starts further on.
    EXPECT_EQ(ranged.first, 2);
    EXPECT_NE(ranged.second, QStringLiteral("EA0AB"));
    EXPECT_FALSE(ranged.second.isEmpty());
    // The current-page print is a single page.
    EXPECT_EQ(current.first, 1);
    EXPECT_NE(current.second, ranged.second); // the third page, not the second
    EXPECT_FALSE(current.second.isEmpty());
}
