// The main window's label and log-printing entries, clicked in their shown menus.
#include "printing/windows/label_document_window.h"
#include "printing/windows/label_queue_window.h"
#include "printing/windows/log_print_window.h"
#include "printing/windows/page_preview.h"
#include "printing/windows/printing_menus.h"
#include "support/printing_fixtures.h"
#include "support/main_window_fixture.h"
#include "support/source_paths.h"

#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace zvk;

namespace {

// The printing menus are attached to a plain main window whose menus, actions and windows are
// built here and handed in.
class PrintingMenusTest : public MainWindowFixture<QMainWindow>
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        folder->prepare(zvktest::sourceData());
        // The second contact, DL1ABC, has a card received, which shows as "TNX" in the queue.
        log = zvktest::testLog({{.call = "EA1AAA"}, {.call = "DL1ABC", .qslRec = "Y"}, {.call = "G4XYZ"}});
        main = std::make_unique<QMainWindow>();
        procesar = main->menuBar()->addMenu("&Procesar Log");
        imprimir = procesar->addAction("Imprimir &Log");
        herramientas = main->menuBar()->addMenu("&Herramientas");
        etiquetas = herramientas->addAction("&Etiquetas");
        gridMenu = new QMenu(main.get());
        enviar = gridMenu->addAction(QString::fromUtf8("Enviar a Cola de &Impresión"));
        labelMenu = new QMenu(main.get());
        // All three windows are children of main and go with it. The document window is built but
        // is not handed to PrintingMenus.
        queue = new TForm28(main.get());
        document = new TForm29(main.get());
        logPrint = new TForm18(main.get());
        // The reads are lambdas over the fixture's fields, so setting `selected` in a test changes
        // the row that is queued.
        printing::OpenLogReads reads;
        reads.logGrid = [this] { return log.get(); };
        reads.selectedRow = [this] { return selected; };
        reads.logCall = [] { return QStringLiteral("EA4ZVK"); };
        reads.logName = [] { return QStringLiteral("Diario"); };
        printing::MainWindowMenus given;
        given.enviarACola = enviar;
        given.etiquetas = etiquetas;
        given.procesarLog = procesar;
        given.labelMenu = labelMenu;
        given.imprimirLog = imprimir;
        menus = new printing::PrintingMenus(reads, given, queue, logPrint, main.get());
        showMain();
    }

    std::unique_ptr<StringGrid> log;
    // Log row 1 is the first contact. Row 4 is the entry row after the three contacts.
    int selected = 1;
    QMenu *procesar = nullptr, *herramientas = nullptr, *gridMenu = nullptr, *labelMenu = nullptr;
    QAction *imprimir = nullptr, *etiquetas = nullptr, *enviar = nullptr;
    TForm28 *queue = nullptr;
    TForm29 *document = nullptr;
    TForm18 *logPrint = nullptr;
    printing::PrintingMenus *menus = nullptr;
};

} // namespace

TEST_F(PrintingMenusTest, EntriesFillAndShowTheQueue)
{
    // The "Etiquetas" action gets Etiquetas1 as its submenu, and the QSL generation entry starts
    // hidden.
    ASSERT_TRUE(menus->Etiquetas1);
    EXPECT_EQ(etiquetas->menu(), menus->Etiquetas1);
    EXPECT_FALSE(menus->GeneraretiquetasdeQSL1->isVisible());
    ASSERT_EQ(labelMenu->actions().size(), 3);

    // Row 2 queues DL1ABC. The station field takes the log's call, EA4ZVK.
    selected = 2;
    choose(gridMenu, enviar);
    EXPECT_TRUE(queue->isVisible());
    EXPECT_EQ(queue->Edit2->text(), QStringLiteral("EA4ZVK"));
    EXPECT_EQ(labels::entryCount(queue->queue()), 1);
    EXPECT_EQ(queue->queue().cell(labels::qcol::Para, 0), QStringLiteral("DL1ABC"));
    EXPECT_EQ(queue->queue().cell(labels::qcol::QSL, 0), QStringLiteral("TNX"));

    selected = 4; // the entry row: an entry with empty fields
    choose(gridMenu, enviar);
    EXPECT_EQ(labels::entryCount(queue->queue()), 2);
    // Queuing the entry row adds an entry whose Para cell is empty.
    EXPECT_EQ(queue->queue().cell(labels::qcol::Para, 1), QString());

    choose(menus->Etiquetas1, menus->EtiquetartodoelLibroActual1);
    // Labelling the whole book replaces the queue rather than adding to it: the two entries become
    // three.
    EXPECT_EQ(labels::entryCount(queue->queue()), 3);

    choose(labelMenu, menus->LimiparColadeImpresin1);
    EXPECT_EQ(queue->queue().rowCount(), 1);
    // Clearing from this menu asks nothing, unlike the window's own clear button.
    EXPECT_TRUE(prompter.messages.isEmpty()); // no question

    queue->hide();
    // The station field is changed while hidden. Opening the queue from the menu shows it again
    // and refills the field with the log's call.
    queue->Edit2->setText("OTRO");
    choose(labelMenu, menus->AbrirColadeImpresin1);
    EXPECT_TRUE(queue->isVisible());
    EXPECT_EQ(queue->Edit2->text(), QStringLiteral("EA4ZVK"));
    choose(labelMenu, menus->Etiquetartodoellibroactual2);
    EXPECT_EQ(labels::entryCount(queue->queue()), 3);
}

TEST_F(PrintingMenusTest, PrintLogShowsThePrintout)
{
    bool shown = false;
    zvktest::whenShown(logPrint, [&] {
        shown = logPrint->isVisible();
        // Three contacts fit on one page, so there is a single tab.
        EXPECT_EQ(logPrint->PageNavigator->count(), 1);
        logPrint->accept();
    });
    choose(procesar, imprimir);
    EXPECT_TRUE(shown);
    const QStringList text = zvktest::unrtfLines(folder->file("lista.rtf"));
    // The lines are 6 before the contacts plus 3 contact lines, with the book's owner and name in
    // the first two.
    ASSERT_EQ(text.size(), 9);
    EXPECT_EQ(text[0], QStringLiteral("Libro de Guardia de EA4ZVK"));
    EXPECT_EQ(text[1], QStringLiteral("Referencia: Diario"));
}
