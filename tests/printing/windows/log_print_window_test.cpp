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
class LogPrintWindow : public zvktest::WindowTest
{
};
} // namespace

TEST_F(LogPrintWindow, LogPrintoutShowsPagesAndPrints)
{
    std::vector<zvktest::TestContact> contacts;
    for (int i = 0; i < 120; ++i)
        contacts.push_back({.call = QStringLiteral("EA%1AB").arg(i)});
    const auto log = zvktest::testLog(contacts);
    TForm18 window;
    const QString pdf = temp.file("log.pdf");
    window.printerSetup = [&](QPrinter &p) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(pdf);
        return true;
    };
    bool ran = false;
    zvktest::whenShown(&window, [&] {
        ran = true;
        EXPECT_TRUE(window.isVisible());
        EXPECT_EQ(window.windowTitle(), QStringLiteral("Impimir Log"));
        ASSERT_EQ(window.PageNavigator->count(), 3);
        EXPECT_EQ(window.PageNavigator->tabText(2), QStringLiteral("3"));
        QTest::mouseClick(window.PageNavigator, Qt::LeftButton, {}, window.PageNavigator->tabRect(2).center());
        EXPECT_EQ(window.PrintPreview->currentPage(), 3);
        QTest::mouseClick(window.Button1, Qt::LeftButton);
        window.accept();
    });
    EXPECT_TRUE(window.ImprimirLog(*log, "EA4ZVK", "Diario"));
    EXPECT_TRUE(ran);

    const QStringList text = zvktest::unrtfLines(folder->file("lista.rtf"));
    ASSERT_EQ(text.size(), 126);
    EXPECT_EQ(text[0], QStringLiteral("Libro de Guardia de EA4ZVK"));
    EXPECT_TRUE(text[125].startsWith(QStringLiteral("EA119AB ")));
    int pages = 0, lines = 0;
    for (const auto &w : zvktest::pdfWords(pdf)) {
        pages = std::max(pages, w.page + 1);
        lines += w.text.endsWith(QStringLiteral("AB")) ? 1 : 0;
    }
    EXPECT_EQ(pages, 3);
    EXPECT_EQ(lines, 120);
}

TEST_F(LogPrintWindow, UnwritableListaRtfIsReportedAndTheWindowStaysHidden)
{
    QDir().mkpath(folder->file("lista.rtf")); // a folder where the file should go
    TForm18 window;
    bool shown = false;
    QTimer::singleShot(0, &window, [&] {
        shown = window.isVisible();
        window.reject();
    });
    const auto log = zvktest::testLog({{.call = "EA1A"}});
    EXPECT_FALSE(window.ImprimirLog(*log, "EA4ZVK", "Diario"));
    EXPECT_FALSE(shown);
    ASSERT_FALSE(prompter.messages.isEmpty());
    EXPECT_TRUE(prompter.messages.last().contains(QStringLiteral("lista.rtf")));
}
