// The printing windows as the start-up creates them, inside the real main window: the
// grid's queue entry, the label menus and "Imprimir &Log" work on the open log book.
#include "core/logbook.h"
#include "core/windows/main_window.h"
#include "core/windows/window_factories.h"
#include "printing/windows/label_queue_window.h"
#include "printing/windows/log_print_window.h"
#include "printing/windows/register_windows.h"
#include "support/printing_fixtures.h"
#include "support/main_window_fixture.h"
#include "support/source_paths.h"

#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

using namespace zvk;

namespace {

// The real main window, with the printing windows made through the same factories that start-up
// uses.
class PrintingRegistration : public MainWindowFixture<TForm1>
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        folder->prepare(zvktest::sourceData());
        main = std::make_unique<TForm1>();
        // The main window is placed in the shared forms before its books are connected and before
        // any printing window is built.
        ctx.forms.Form1 = main.get();
        main->conectaLibros();
        WindowFactories factories;
        printing::registerWindows(factories);
        // Each of the four names must have a factory, and building one fills its slot in
        // ctx.forms, as the first test checks.
        for (const char *name : {"TForm18", "TForm24", "TForm28", "TForm29"}) {
            const WindowFactory *make = factories.find(QString::fromLatin1(name));
            ASSERT_TRUE(make) << name;
            (*make)(ctx.forms, WindowCreation{});
        }
        // A three-contact book named "Diario" for EA4ZVK is written to the logs folder and opened
        // as the current log.
        const QString zde = zvktest::writeTestLogBook(folder->logsDir(), "Diario", "EA4ZVK",
                                                      {{.call = "EA1AAA"}, {.call = "DL1ABC"}, {.call = "G4XYZ"}});
        ASSERT_TRUE(ctx.logBook().open(zde).log);
        showMain();
    }
};

} // namespace

TEST_F(PrintingRegistration, GridEntryQueuesTheSelectedContactOfTheOpenLog)
{
    ASSERT_TRUE(ctx.forms.Form28 && ctx.forms.Form29 && ctx.forms.Form18 && ctx.forms.Form24);
    // Row 2 of the open log is DL1ABC, the contact the grid's queue entry must send.
    ctx.logBook().selectRow(2);
    choose(main->PopupMenu1, main->EnviaraColadeImpresion1);
    TForm28 *queue = ctx.forms.Form28;
    EXPECT_TRUE(queue->isVisible());
    EXPECT_EQ(labels::entryCount(queue->queue()), 1);
    EXPECT_EQ(queue->queue().cell(labels::qcol::Para, 0), QStringLiteral("DL1ABC"));
    EXPECT_EQ(queue->Edit2->text(), QStringLiteral("EA4ZVK"));

    ASSERT_TRUE(main->Etiquetas1->menu());
    QMenu *etiquetas = main->Etiquetas1->menu();
    // The first action of the Etiquetas submenu labels the whole open book, giving its three
    // contacts.
    choose(etiquetas, etiquetas->actions().at(0)); // "&Etiquetar todo el Libro Actual"
    EXPECT_EQ(labels::entryCount(queue->queue()), 3);
    ASSERT_EQ(main->PopupMenu3->actions().size(), 3);
}

TEST_F(PrintingRegistration, OpenerRefusesWhatIsNeitherAWebAddressNorTheProgramsFile)
{
    // Shell text, a file URL, a javascript URL and a missing file in the program folder are all
    // refused.
    for (const QString &text : {QStringLiteral("rm -rf ~"), QStringLiteral("file:///etc/passwd"),
                                QStringLiteral("javascript:alert(1)"), folder->file("no-existe.rtf")})
        EXPECT_FALSE(TForm24::Open(text)) << text.toStdString();
}

TEST_F(PrintingRegistration, PrintLogPrintsTheOpenLog)
{
    bool shown = false;
    zvktest::whenShown(ctx.forms.Form18, [&] {
        shown = ctx.forms.Form18->isVisible();
        ctx.forms.Form18->accept();
    });
    choose(main->ProcesarLog1, main->ImprimirLog1);
    EXPECT_TRUE(shown);
    const QStringList text = zvktest::unrtfLines(folder->file("lista.rtf"));
    // The three contacts give 9 lines (6 + 3), and the first contact's line is index 6.
    ASSERT_EQ(text.size(), 9);
    EXPECT_EQ(text[0], QStringLiteral("Libro de Guardia de EA4ZVK"));
    EXPECT_EQ(text[1], QStringLiteral("Referencia: Diario"));
    EXPECT_TRUE(text[6].startsWith(QStringLiteral("EA1AAA ")));
}
