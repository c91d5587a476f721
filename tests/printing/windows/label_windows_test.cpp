// The label queue and label document windows, driven through the shown windows: marks by
// double-click, the per-call list, the model list, the queue file, the logo, and
// "Preprocesar Cola" opening the label document, which generates and prints the pages.
#include "platform/string_grid_view.h"
#include "printing/windows/label_document_window.h"
#include "printing/windows/label_queue_window.h"
#include "printing/windows/page_preview.h"
#include "support/printing_fixtures.h"
#include "support/qt_print.h"
#include "support/text_whole.h"
#include "support/typing.h"
#include "support/window_fixture.h"
#include "support/source_paths.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace zvk;
using zvktest::TestContact;

namespace {

// Each test gets a fresh queue window and label document window, and a four-contact log. In that
// log, EA1AAA appears twice as written and once as "ea1aaa". This lets the per-call grouping,
// which ignores case, be told apart from the per-call filter, which does not.
class LabelWindows : public zvktest::WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // The program folder is prepared from the source data before any window is built, so the
        // windows find their label files when created.
        folder->prepare(zvktest::sourceData());
        // The log rows hold EA1AAA/OP1, DL1ABC/OP2 (card received, with a via), EA1AAA/OP3 in CW
        // and ea1aaa/OP4. The tests below check operators and counts against this order.
        log = zvktest::testLog({
            {.call = "EA1AAA", .op = "OP1"},
            {.call = "DL1ABC", .op = "OP2", .qslRec = "Y", .via = "DL0VIA"},
            {.call = "EA1AAA", .mode = "CW", .op = "OP3"},
            {.call = "ea1aaa", .op = "OP4"},
        });
        queue = new TForm28;
        document = new TForm29;
        // Wiring connects the queue to this document. The preprocessing test depends on it,
        // because clicking "Preprocesar Cola" must reach this document.
        printing::wireLabelWindows(queue, document);
        // The lambda reads `log` at each call rather than once. A test that replaces `log`, as the
        // preprocessing test does, is therefore seen by the queue.
        queue->logGrid = [this] { return log.get(); };
    }
    void TearDown() override
    {
        // Both windows are plain owned pointers from SetUp. They are deleted before the base
        // fixture tears down.
        delete document;
        delete queue;
        WindowTest::TearDown();
    }

    // A double-click as the mouse gives it: press, release, press and double-click,
    // release.
    void doubleClickRow(StringGridView *view, int row)
    {
        // The click lands at the centre of the cell in column 1 of the given row, using the view's
        // own geometry.
        const QRect r = view->visualRect(view->model()->index(row, 1));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, r.center());
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, r.center());
    }

    // The log grid is owned here. The queue only borrows it through logGrid.
    std::unique_ptr<StringGrid> log;
    TForm28 *queue = nullptr;
    TForm29 *document = nullptr;
};

// Collects column c from top to bottom, including any trailing empty row. The queue ends in one,
// so its expected lists end in "". Note that cell takes the column before the row.
QStringList column(const StringGrid &g, int c)
{
    QStringList out;
    for (int r = 0; r < g.rowCount(); ++r)
        out << g.cell(c, r);
    return out;
}

} // namespace

TEST_F(LabelWindows, MarksAndTheListFollowTheOperator)
{
    // Queuing the whole log gives one entry per contact, four here, plus the empty last row.
    queue->labelWholeLog(*log);
    queue->setStationCall("EA4ZVK");
    queue->showQueue();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(queue));
    // Column 0 is the mark: every queued entry starts as "SI", and the last row stays empty.
    EXPECT_EQ(column(queue->queue(), 0), (QStringList{"SI", "SI", "SI", "SI", ""}));
    EXPECT_EQ(column(queue->queue(), labels::qcol::Estacion), (QStringList{"OP1", "OP2", "OP3", "OP4", ""}));
    // Dates, calls and the rest show whole, under titles as wide as their columns.
    EXPECT_EQ(zvktest::cutCells(queue->StringGrid1), QStringList());
    // Each column title must be a label exactly as wide as its grid column. If several labels
    // carry the same text, the last one found is used.
    for (const char *title : {"Fecha", "Para"}) {
        const QLabel *l = nullptr;
        for (const QLabel *c : queue->findChildren<QLabel *>())
            if (c->text() == QLatin1String(title))
                l = c;
        ASSERT_TRUE(l) << title;
        const int c = QString::fromLatin1(title) == u"Fecha" ? labels::qcol::Fecha : labels::qcol::Para;
        EXPECT_EQ(l->width(), queue->StringGrid1->columnWidth(c)) << title;
    }
    // One row per call, letter case ignored.
    const StringGrid &perCall = *queue->StringGrid3->grid();
    // EA1AAA, EA1AAA (CW) and ea1aaa fold into one row with a count of 3, and DL1ABC has 1. The
    // rows come out in alphabetical order.
    EXPECT_EQ(column(perCall, 0), (QStringList{"DL1ABC", "EA1AAA"}));
    EXPECT_EQ(column(perCall, 1), (QStringList{"1", "3"}));

    // Double-clicking an entry's row toggles its mark. Row 1 goes from SI to NO, and a second
    // double-click brings it back to SI.
    doubleClickRow(queue->StringGrid1, 1);
    EXPECT_EQ(queue->queue().cell(0, 1), QStringLiteral("NO"));
    doubleClickRow(queue->StringGrid1, 1);
    EXPECT_EQ(queue->queue().cell(0, 1), QStringLiteral("SI"));

    // The two radio buttons set every mark at once: RadioButton2 sets them all to NO and
    // RadioButton1 sets them all to SI.
    QTest::mouseClick(queue->RadioButton2, Qt::LeftButton);
    EXPECT_EQ(column(queue->queue(), 0), (QStringList{"NO", "NO", "NO", "NO", ""}));
    QTest::mouseClick(queue->RadioButton1, Qt::LeftButton);
    EXPECT_EQ(column(queue->queue(), 0), (QStringList{"SI", "SI", "SI", "SI", ""}));

    // The per-call filter takes the log's rows spelled exactly as the chosen call.
    doubleClickRow(queue->StringGrid3, 1);
    // Per-call row 1 is EA1AAA. Only OP1 and OP3 are spelled that way, so OP4's "ea1aaa" is left
    // out even though the per-call list counted it.
    EXPECT_EQ(column(queue->queue(), labels::qcol::Estacion), (QStringList{"OP1", "OP3", ""}));
    // Button2 restores all four entries. Row 1 is DL1ABC, the contact with qslRec "Y", and its
    // station cell comes back empty.
    QTest::mouseClick(queue->Button2, Qt::LeftButton);
    // "Mostrar Todos" fills the station only where the card is still wanted.
    EXPECT_EQ(column(queue->queue(), labels::qcol::Estacion), (QStringList{"OP1", "", "OP3", "OP4", ""}));

    queue->Edit1->clear();
    // Typing 50 characters leaves 40, so the field caps its length at 40.
    QTest::keyClicks(queue->Edit1, QString(50, u'x'));
    EXPECT_EQ(queue->Edit1->text().size(), 40);
    queue->Edit2->clear();
    // Lowercase typing comes out uppercase in the station field.
    QTest::keyClicks(queue->Edit2, "ea4zvk");
    EXPECT_EQ(queue->Edit2->text(), QStringLiteral("EA4ZVK"));
}

// Long calls (portable, with a prefix, via a manager) show whole in the queue and in the
// per-call list, queued before the window opened or while it is open.
TEST_F(LabelWindows, LongCallsShowWholeInTheQueueAndThePerCallList)
{
    // One call carries both a prefix and a /QRP suffix, and the other has a long via. These are
    // the widest texts the columns must fit.
    const auto longLog = zvktest::testLog({
        {.call = "EA8/DL1ABCD/QRP", .op = "OP1"},
        {.call = "W1AW", .op = "OP2", .via = "LY/EA4ABC/P"},
    });
    // Log rows 1 and 2 hold the two contacts. One is queued before the window is shown and one
    // after, so both ways of resizing the columns are exercised.
    queue->appendContact(*longLog, 1);
    queue->showQueue();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(queue));
    queue->appendContact(*longLog, 2);
    // Pending events are handled before any width is measured.
    QApplication::processEvents();
    ASSERT_EQ(queue->StringGrid3->grid()->cell(0, 0), QStringLiteral("EA8/DL1ABCD/QRP"));
    EXPECT_EQ(zvktest::cutCells(queue->StringGrid1), QStringList());
    EXPECT_EQ(zvktest::cutCells(queue->StringGrid3), QStringList());
    const QFontMetrics fm = queue->StringGrid3->fontMetrics();
    // Each column must be at least the text's advance plus 6 pixels. For example, a call 100
    // pixels wide needs a column of 106 or more.
    EXPECT_GE(queue->StringGrid3->columnWidth(0), fm.horizontalAdvance(QStringLiteral("EA8/DL1ABCD/QRP")) + 6);
    EXPECT_GE(queue->StringGrid1->columnWidth(labels::qcol::Via), fm.horizontalAdvance(QStringLiteral("LY/EA4ABC/P")) + 6);
}

TEST_F(LabelWindows, ModelListSetsTheModelAndStartMaximum)
{
    queue->showQueue();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(queue));
    // With the first label model, the start position can go up to 23.
    EXPECT_EQ(queue->SpinEdit1->maximum(), 23);
    // The start is set to 7 so that the reset to 1 on a model change is visible.
    queue->SpinEdit1->setValue(7);
    queue->ComboBox1->setFocus();
    // Three Down presses select model 3. Its width is 1050, the start maximum drops to 15, and the
    // start value goes back to 1.
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(queue->ComboBox1, Qt::Key_Down);
    EXPECT_EQ(queue->ComboBox1->currentIndex(), 3);
    EXPECT_EQ(TForm28::modeloetiqueta().ancho, 1050);
    EXPECT_EQ(queue->SpinEdit1->maximum(), 15);
    EXPECT_EQ(queue->SpinEdit1->value(), 1);
    // Four more presses reach model 7, which allows a start of up to 8 and holds one contact per
    // label.
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(queue->ComboBox1, Qt::Key_Down);
    EXPECT_EQ(queue->SpinEdit1->maximum(), 8);
    EXPECT_EQ(TForm28::modeloetiqueta().qsos, 1);
    // modeloetiqueta() is read through the class, not through this window. The handler is also
    // called directly so that the next test starts from model 0 again.
    queue->ComboBox1->setCurrentIndex(0);
    queue->ComboBox1Change(0);
}

TEST_F(LabelWindows, QueueFileIsSavedAskedBeforeOverwritingAndReopened)
{
    queue->labelWholeLog(*log);
    queue->showQueue();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(queue));
    // The name is given without an extension. Saving adds ".cie", as the check below shows.
    const QString file = temp.file("cola");
    // The prompter's queued file answers the save dialog that SpeedButton2 opens.
    prompter.files.push_back(file);
    QTest::mouseClick(queue->SpeedButton2, Qt::LeftButton);
    ASSERT_TRUE(QFileInfo::exists(file + ".cie"));

    prompter.files.push_back(file + ".cie");
    // Saving onto an existing file asks before overwriting. Answering No keeps the file as it was,
    // with four entries, even though a fifth entry is added next.
    prompter.yesNoAnswers.push_back(false);
    queue->appendContact(*log, 1);
    QTest::mouseClick(queue->SpeedButton2, Qt::LeftButton);
    EXPECT_TRUE(prompter.messages.contains(QString::fromUtf8("¿Sobreinscribir archivo?...")));

    // Clearing asks first; No keeps the queue.
    prompter.yesNoAnswers.push_back(false);
    QTest::mouseClick(queue->SpeedButton3, Qt::LeftButton);
    // Declining the clear question keeps all five entries.
    EXPECT_EQ(labels::entryCount(queue->queue()), 5);
    prompter.yesNoAnswers.push_back(true);
    QTest::mouseClick(queue->SpeedButton3, Qt::LeftButton);
    // After Yes, only the empty last row remains, and the per-call list is emptied as well.
    EXPECT_EQ(queue->queue().rowCount(), 1);
    EXPECT_EQ(queue->StringGrid3->grid()->cell(0, 0), QString());

    // Opening the file brings the four entries back, and the per-call filter then works
    // on the file's rows.
    prompter.files.push_back(file + ".cie");
    QTest::mouseClick(queue->SpeedButton1, Qt::LeftButton);
    EXPECT_TRUE(queue->colaabierta);
    // Four entries come back, not five, because the overwrite was refused and the file still holds
    // the first save. Opening also sets colaabierta.
    EXPECT_EQ(labels::entryCount(queue->queue()), 4);
    doubleClickRow(queue->StringGrid3, 0); // DL1ABC
    // The filter works on the rows read from the file: DL1ABC is kept, followed by the empty last
    // row.
    EXPECT_EQ(column(queue->queue(), 1), (QStringList{"DL1ABC", ""}));
    QTest::mouseClick(queue->Button2, Qt::LeftButton);
    EXPECT_EQ(labels::entryCount(queue->queue()), 4);

    // A damaged file is reported and changes nothing.
    temp.write("rota.cie", "10\r\nx\r\n");
    prompter.files.push_back(temp.file("rota.cie"));
    // The damaged file's error message names it, and the four entries already loaded stay.
    QTest::mouseClick(queue->SpeedButton1, Qt::LeftButton);
    EXPECT_TRUE(prompter.messages.last().contains(QStringLiteral("rota.cie")));
    EXPECT_EQ(labels::entryCount(queue->queue()), 4);
    // Closing the window clears colaabierta.
    queue->close();
    EXPECT_FALSE(queue->colaabierta);
}

TEST_F(LabelWindows, LogoButtonStoresTheOperatorsLogo)
{
    queue->showQueue();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(queue));
    // The source image is a solid red 200×300 JPEG, so JPEG loss still leaves its centre well
    // above 200 in red.
    QImage photo(200, 300, QImage::Format_RGB32);
    photo.fill(Qt::red);
    ASSERT_TRUE(photo.save(temp.file("foto.jpg"), "JPEG"));
    prompter.files.push_back(temp.file("foto.jpg"));
    QTest::mouseClick(queue->Button1, Qt::LeftButton);
    QImage stored(folder->file("etiquetas/logos/personal.bmp"));
    ASSERT_FALSE(stored.isNull());
    // The stored logo is scaled to 40×64 whatever the size of the source.
    EXPECT_EQ(stored.size(), QSize(40, 64));
    EXPECT_GT(qRed(stored.pixel(20, 30)), 200);

    temp.write("mala.jpg", "no es una imagen");
    // A file that is not an image is reported by name, and the stored logo keeps its earlier
    // 40×64.
    prompter.files.push_back(temp.file("mala.jpg"));
    QTest::mouseClick(queue->Button1, Qt::LeftButton);
    EXPECT_TRUE(prompter.messages.last().contains(QStringLiteral("mala.jpg")));
    EXPECT_EQ(QImage(folder->file("etiquetas/logos/personal.bmp")).size(), QSize(40, 64));
}

TEST_F(LabelWindows, PreprocessingOpensTheDocumentWhichGeneratesAndPrints)
{
    // The 30 contacts are EA0XX to EA29XX, enough for more than one sheet.
    std::vector<TestContact> many;
    for (int i = 0; i < 30; ++i)
        many.push_back({.call = QStringLiteral("EA%1XX").arg(i)});
    // Replacing `log` is enough to change what the queue reads, because logGrid reads it at each
    // call.
    log = zvktest::testLog(many);
    queue->labelWholeLog(*log);
    queue->setStationCall("EA4ZVK");
    queue->showQueue();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(queue));
    const QString pdf = temp.file("etiquetas.pdf");
    QString jobTitle;
    // The print setup answers as if the dialog were accepted and sends the output to a PDF, so the
    // pages can be read back.
    document->printerSetup = [&](QPrinter &p) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(pdf);
        return true;
    };
    document->logCall = [] { return QStringLiteral("EA4ZVK"); };

    // `ran` is checked right after the queue's button is clicked. The test therefore expects that
    // click to return only once the document has been shown and closed.
    bool ran = false;
    zvktest::whenShown(document, [&] {
        ran = true;
        EXPECT_TRUE(document->isVisible());
        // Printing stays disabled until SpeedButton1 has generated the pages.
        EXPECT_FALSE(document->SpeedButton2->isEnabled());
        QTest::mouseClick(document->SpeedButton1, Qt::LeftButton);
        EXPECT_TRUE(document->SpeedButton2->isEnabled());
        // 30 labels at 24 a sheet give ceil(30/24) = 2 pages, so there are two tabs.
        ASSERT_EQ(document->TabSet1->count(), 2); // 30 labels, 24 a sheet
        EXPECT_EQ(document->TabSet1->tabText(1), QStringLiteral("2"));
        QTest::mouseClick(document->TabSet1, Qt::LeftButton, {}, document->TabSet1->tabRect(1).center());
        // Tab index 1 is labelled "2" and shows preview page 2, so pages count from 1.
        EXPECT_EQ(document->PrintPreview1->currentPage(), 2);
        QTest::mouseClick(document->SpeedButton2, Qt::LeftButton);
        document->reject();
    });
    QTest::mouseClick(queue->SpeedButton4, Qt::LeftButton);
    EXPECT_TRUE(ran);
    // The groups grid has 31 rows: one for each of the 30 labels plus one more.
    EXPECT_EQ(queue->groups().rowCount(), 31);
    EXPECT_EQ(queue->groups().cell(1, 1), QStringLiteral("29")); // the last entry first
    // Preprocessing shows the A4 paper reminder through the prompter.
    EXPECT_TRUE(prompter.messages.contains(QString::fromUtf8("Recuerda seleccionar el tamaño del papel A4 en tu impresora...")));
    // Closing empties the preview and its tabs.
    EXPECT_EQ(document->PrintPreview1->pageCount(), 0);
    EXPECT_EQ(document->TabSet1->count(), 0);

    // PDF pages count from 0 here, so the page total is the highest page index plus one.
    const auto words = zvktest::pdfWords(pdf);
    int pages = 0;
    QStringList calls;
    for (const auto &w : words) {
        pages = std::max(pages, w.page + 1);
        if (w.text.startsWith("EA") && w.text.endsWith("XX"))
            calls << w.text;
    }
    EXPECT_EQ(pages, 2);
    EXPECT_EQ(calls.size(), 30);
    // Labels are printed from the last contact to the first, so EA29XX comes first.
    EXPECT_EQ(calls.first(), QStringLiteral("EA29XX"));
}
