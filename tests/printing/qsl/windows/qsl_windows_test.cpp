// The QSL card designer, canvas and mail settings, driven through the shown windows.
#include <algorithm>
#include "support/logbook_fixtures.h"
#include "support/logbook_setup.h"
#include "core/config_store.h"
#include "core/grid_file.h"
#include "core/log_columns.h"
#include "core/program_events.h"
#include "core/windows/main_window.h"
#include "app/startup_sequence.h"
#include "platform/text_file.h"
#include "printing/qsl/qsl_settings.h"
#include "printing/qsl/windows/mail_settings_window.h"
#include "printing/qsl/windows/qsl_canvas_window.h"
#include "printing/qsl/windows/qsl_designer_window.h"
#include "printing/qsl/windows/qsl_fields_note_window.h"
#include "printing/qsl/windows/qsl_wiring.h"
#include "../smtp_peer.h"
#include "support/window_fixture.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QImageReader>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionFrame>
#include <QTimer>

using namespace zvk::qsl;

namespace {

// Clicks a button where it takes clicks: a check box only on its box and text, which need
// not reach the middle of a box laid out wider than they are.
void click(QAbstractButton *b)
{
    // A plain button takes the click at its middle.
    QPoint at = b->rect().center();
    if (auto *box = qobject_cast<QCheckBox *>(b)) {
        QStyleOptionButton opt;
        opt.initFrom(box);
        // For a check box, the style's indicator rect gives a point that toggles it even when the
        // widget is laid out wider than its box and text.
        at = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &opt, box).center();
    }
    QTest::mouseClick(b, Qt::LeftButton, {}, at);
}

// Replaces an edit's text as the operator does: select all, type.
void retype(QLineEdit *e, const QString &text)
{
    // Focus comes first so the key events reach the edit. Delete on the full selection empties it,
    // then each character passes through the edit's key handling and validator as typed text
    // would, unlike setText().
    e->setFocus();
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Delete);
    QTest::keyClicks(e, text);
}

// One log row with kCount cells; columns not set here stay empty, including the sent mark columns.
std::vector<QString> contactRow()
{
    std::vector<QString> row(zvk::logcol::kCount);
    row[zvk::logcol::Numeral] = "00007";
    row[zvk::logcol::Distintivo] = "EA4XYZ";
    row[zvk::logcol::UTC] = "12:34";
    row[zvk::logcol::Fecha] = "2024/05/06";
    row[zvk::logcol::Banda] = "20M";
    row[zvk::logcol::Modo] = "SSB";
    row[zvk::logcol::Operador] = "Pepe";
    row[zvk::logcol::Nombre] = "Juan";
    row[zvk::logcol::Email] = "dx@example.org";
    return row;
}

// Window tests over the temporary folder holding printqsl.prt. The fixture's prompter answers file
// and yes/no questions from its queues and records every message.
class QslWindows : public zvktest::WindowTest
{
protected:
    // A designer and its canvas tied as the program ties them, over a fixed contact.
    struct Pair
    {
        TForm44 designer;
        TForm45 canvas;
        TForm52 info;
        // Ties the three windows as the program does. The canvas asks the designer for its current
        // settings each time it draws, so an edit in the designer shows on the card without any
        // further call.
        Pair()
        {
            designer.lienzo = &canvas;
            designer.info = &info;
            canvas.ajustes = [this] { return designer.ajustes(); };
            canvas.filaSeleccionada = [] { return contactRow(); };
            canvas.llamadaPropia = [] { return QStringLiteral("EA1OWN"); };
        }
        void show()
        {
            // Showing the designer also shows its canvas, as the next test checks.
            designer.show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&designer));
        }
    };
    QString prt() const { return temp.file("printqsl.prt"); }
};

// Label2 starts hidden under the default settings. Edit 3 is the vertical place and edit 4 the
// horizontal place of field 2, so "150" and "220" give pos (220, 150) as x, y.
TEST_F(QslWindows, DesignerShowsTheCanvasAndEveryEditMovesTheCard)
{
    Pair p;
    p.show();
    ASSERT_TRUE(p.canvas.isVisible());
    EXPECT_EQ(p.designer.windowTitle(), QStringLiteral("Configuración PrintQSL"));
    EXPECT_EQ(p.canvas.windowTitle(), QStringLiteral("Vista Previa PrintQSL"));
    EXPECT_FALSE(p.canvas.layout().element("Label2")->visible);

    retype(p.designer.edit(3), "150");
    retype(p.designer.edit(4), "220");
    click(p.designer.checkBox(2));
    const CardElement *para = p.canvas.layout().element("Label2");
    EXPECT_TRUE(para->visible);
    EXPECT_EQ(para->text, "EA4XYZ");
    EXPECT_EQ(para->pos, QPoint(220, 150));
    // The row "Operador" shows the worked operator's name.
    click(p.designer.checkBox(8));
    EXPECT_EQ(p.canvas.layout().element("Label8")->text, "Juan");

    // Arrow keys add and take one; Down can go below zero.
    QLineEdit *own = p.designer.edit(1);
    own->setFocus();
    QTest::keyClick(own, Qt::Key_Up);
    EXPECT_EQ(own->text(), "1");
    QTest::keyClick(own, Qt::Key_Down);
    QTest::keyClick(own, Qt::Key_Down);
    EXPECT_EQ(own->text(), "-1");
    // Letters are refused; an emptied position gets 0 back on leaving, a size 8.
    QTest::keyClicks(p.designer.edit(5), "ab");
    EXPECT_EQ(p.designer.edit(5)->text(), "0");
    retype(p.designer.edit(3), "");
    QTest::keyClick(p.designer.edit(3), Qt::Key_Tab);
    EXPECT_EQ(p.designer.edit(3)->text(), "0");
    // Edit 29 is a size, so emptying it restores 8 rather than 0.
    retype(p.designer.edit(29), "");
    QTest::keyClick(p.designer.edit(29), Qt::Key_Tab);
    EXPECT_EQ(p.designer.edit(29)->text(), "8");

    // Font, colour, card size.
    p.designer.ComboBox3->setCurrentIndex(0);
    EXPECT_EQ(p.canvas.layout().color, QColor(0, 0, 0));
    // Card size 1 draws a 554×369 card, and the canvas adds room for two button rows under it.
    p.designer.ComboBox2->setCurrentIndex(1);
    EXPECT_EQ(p.canvas.layout().cardPx, QSize(554, 369));
    EXPECT_EQ(p.canvas.height(), 369 + 2 * TForm45::kButtonHeight);

    // eQSL mode disables the card size, offsets and three buttons.
    click(p.designer.checkBox(18));
    EXPECT_FALSE(p.designer.ComboBox2->isEnabled());
    EXPECT_FALSE(p.designer.edit(44)->isEnabled());
    EXPECT_FALSE(p.designer.Button6->isEnabled());
    EXPECT_EQ(p.canvas.layout().cardPx.width(), 1024);
    click(p.designer.checkBox(18));
    EXPECT_TRUE(p.designer.Button6->isEnabled());
}

// Where a window's frame and client area stand on the screen, once the window system
// placed it.
bool inside(const QRect &area, QWidget *w)
{
    // frameGeometry includes the window manager's frame, so the whole window, frame included, must
    // lie within area.
    return area.contains(w->frameGeometry());
}

TEST_F(QslWindows, PlacesStayPutAcrossReopeningAndBothWindowsFitTheScreen)
{
    // availableGeometry leaves out panels and docks.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // The program's main window is up whenever the designer opens.
    QWidget main;
    main.setWindowTitle("ZVK Desktop");
    main.setGeometry(screen.left() + 100, screen.top() + 300, 300, 200);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    QPoint designerAt, canvasAt;
    {
        // The first time the window system places them; the operator moves both.
        Pair p;
        p.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&p.canvas));
        // The operator moves them once the window manager has framed them.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return p.designer.frameGeometry() != p.designer.geometry() && p.canvas.frameGeometry() != p.canvas.geometry();
        }, 10000));
        // (The designer may be as tall as a small screen: it goes to the top.)
        const QPoint d = screen.topLeft() + QPoint(37, 0), c = screen.topLeft() + QPoint(201, 83);
        p.designer.move(d);
        p.canvas.move(c);
        // move() places the frame's corner, and pos() reports it once the window manager has
        // applied it.
        ASSERT_TRUE(QTest::qWaitFor([&] { return p.designer.pos() == d && p.canvas.pos() == c; }, 10000))
            << p.designer.pos().x() << "," << p.designer.pos().y();
        // The client area's top-left corner is what the file stores, as the check on indices 70-73
        // shows.
        designerAt = p.designer.geometry().topLeft();
        canvasAt = p.canvas.geometry().topLeft();
        ASSERT_TRUE(inside(screen, &p.designer) && inside(screen, &p.canvas));
        // Closing the designer writes the 74-line file with both places.
        p.designer.close();
    }
    const auto lines = zvk::textfile::readLines(prt());
    ASSERT_TRUE(lines && lines->size() == kCloseLines);
    // Indices 70-71 hold the designer's client x and y, and 72-73 the canvas's.
    EXPECT_EQ(QPoint(lines->at(70).toInt(), lines->at(71).toInt()), designerAt);
    EXPECT_EQ(QPoint(lines->at(72).toInt(), lines->at(73).toInt()), canvasAt);

    // Every later opening, in a new session or the same one, finds them where they were.
    Pair again;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        Pair fresh;
        Pair &p = round == 0 ? fresh : again;
        p.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&p.canvas));
        EXPECT_TRUE(QTest::qWaitFor([&] { return p.designer.geometry().topLeft() == designerAt; }, 10000))
            << p.designer.geometry().x() << "," << p.designer.geometry().y() << " instead of " << designerAt.x() << ","
            << designerAt.y();
        EXPECT_TRUE(QTest::qWaitFor([&] { return p.canvas.geometry().topLeft() == canvasAt; }, 10000))
            << p.canvas.geometry().x() << "," << p.canvas.geometry().y();

        // Both fit the screen, and every button of the designer is on it; the fields
        // scroll where the screen is lower than the designer.
        // (checked once the window manager has framed the shown windows again)
        const QList<QPushButton *> buttons = {p.designer.Button1, p.designer.Button2, p.designer.Button3,
                                              p.designer.Button4, p.designer.Button5, p.designer.Button6};
        // A button counts as on screen when its rect, mapped to global coordinates, lies wholly
        // inside the available area.
        const auto onScreen = [&](QPushButton *b) { return screen.contains(QRect(b->mapToGlobal(QPoint(0, 0)), b->size())); };
        EXPECT_TRUE(QTest::qWaitFor([&] {
            return inside(screen, &p.designer) && inside(screen, &p.canvas) && std::all_of(buttons.begin(), buttons.end(), onScreen);
        }, 10000));
        EXPECT_TRUE(inside(screen, &p.designer));
        EXPECT_TRUE(inside(screen, &p.canvas));
        for (QPushButton *b : buttons) {
            EXPECT_TRUE(b->isVisible());
            EXPECT_TRUE(onScreen(b)) << b->text().toStdString();
        }
        // Button7 lies inside the Campos scroll area. Scrolling it into view must leave it within
        // the viewport, which is how the fields stay reachable on a low screen.
        p.designer.Campos->ensureWidgetVisible(p.designer.Button7);
        const QRect view(p.designer.Campos->viewport()->mapToGlobal(QPoint(0, 0)), p.designer.Campos->viewport()->size());
        EXPECT_TRUE(view.contains(QRect(p.designer.Button7->mapToGlobal(QPoint(0, 0)), p.designer.Button7->size())));
        p.designer.close();
    }

    // Places off every screen (a file from a larger desktop) bring both windows onto it.
    QslSettings far;
    // Places far off any screen, as a larger desktop could have written them.
    far.designerPos = QPoint(5000, 4000);
    far.canvasPos = QPoint(-900, -700);
    ASSERT_TRUE(writeFile(prt(), far, Writer::CierreDisenador, true));
    Pair p;
    p.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&p.canvas));
    EXPECT_TRUE(QTest::qWaitFor([&] { return inside(screen, &p.designer) && inside(screen, &p.canvas); }, 10000))
        << p.designer.frameGeometry().x() << "," << p.designer.frameGeometry().y() << " "
        << p.canvas.frameGeometry().x() << "," << p.canvas.frameGeometry().y();

    // The eQSL card (1024 pixels wide) is shown whole on a narrower screen, on it.
    click(p.designer.checkBox(18));
    EXPECT_EQ(p.canvas.layout().cardPx.width(), 1024);
    EXPECT_TRUE(QTest::qWaitFor([&] { return inside(screen, &p.canvas); }, 10000))
        << p.canvas.frameGeometry().width() << " wide at " << p.canvas.frameGeometry().x();
    click(p.designer.checkBox(18));
    p.designer.close();
}

// Edit 41 holds a custom field text. Left empty, it gets "Personalizado" on leaving; typed text
// appears on Label13 once check box 17 shows that label.
TEST_F(QslWindows, CustomFieldTextsResolveOnLeaving)
{
    Pair p;
    p.show();
    QLineEdit *text = p.designer.edit(41);
    retype(text, "");
    QTest::keyClick(text, Qt::Key_Tab);
    EXPECT_EQ(text->text(), "Personalizado");
    retype(text, "Libre");
    click(p.designer.checkBox(17));
    EXPECT_EQ(p.canvas.layout().element("Label13")->text, "Libre");
    EXPECT_TRUE(p.canvas.layout().element("Label13")->visible);
    // The other custom label keeps its default text.
    EXPECT_EQ(p.canvas.layout().element("Label12")->text, "Personalizado");
    // "?" shows the note modally.
    QTimer::singleShot(0, [] {
        auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->windowTitle(), "Info");
        d->accept();
    });
    click(p.designer.Button7);
}

TEST_F(QslWindows, ClosingWrites74LinesAndGuardarWrites69WithAnOptionalExport)
{
    {
        Pair p;
        p.show();
        retype(p.designer.edit(39), "77"); // custom field 2 vertical
        retype(p.designer.edit(38), "88"); // custom field 2 horizontal
        // The export path is given without an extension, and ".prt" is added, as the read of
        // copia.prt shows.
        prompter.files = {temp.file("copia")};
        // Button1 saves printqsl.prt in the 69-line form, then asks for an export path and writes
        // the same lines there.
        click(p.designer.Button1);
        EXPECT_EQ(zvk::textfile::readLines(prt())->size(), kButtonLines);
        const auto exported = zvk::textfile::readLines(temp.file("copia.prt"));
        ASSERT_TRUE(exported);
        EXPECT_EQ(exported->size(), kButtonLines);
        // Custom field 2 stores its horizontal place at index 56 and its vertical place at 57.
        EXPECT_EQ(exported->at(56), "88");
        EXPECT_EQ(exported->at(57), "77");

        // An existing export file is replaced only on Yes.
        retype(p.designer.edit(39), "99");
        prompter.files = {temp.file("copia.prt")};
        // No to replacing the existing export.
        prompter.yesNoAnswers = {false};
        click(p.designer.Button1);
        // The export keeps "77" while printqsl.prt has "99", so the main file is written whatever
        // the answer.
        EXPECT_EQ(zvk::textfile::readLines(temp.file("copia.prt"))->at(57), "77");
        EXPECT_EQ(zvk::textfile::readLines(prt())->at(57), "99");
        EXPECT_TRUE(prompter.messages.contains(QString::fromUtf8(TForm44::kOverwrite)));

        // Closing hides the canvas and rewrites the file in its 74-line form.
        p.designer.close();
        EXPECT_FALSE(p.canvas.isVisible());
        EXPECT_EQ(zvk::textfile::readLines(prt())->size(), kCloseLines);
    }
    // Shown again, it reads the file back.
    Pair again;
    again.show();
    // The new Pair reads printqsl.prt when it is shown.
    EXPECT_EQ(again.designer.edit(39)->text(), "99");
    EXPECT_EQ(again.designer.edit(38)->text(), "88");
}

TEST_F(QslWindows, DamagedSettingsFileIsNamedAndDefaultsAreUsed)
{
    temp.write("printqsl.prt", "12\r\nxyz\r\n-1\r\n");
    Pair p;
    p.show();
    ASSERT_FALSE(prompter.messages.isEmpty());
    EXPECT_TRUE(prompter.messages.first().contains(prt())) << prompter.messages.join('\n').toStdString();
    // Edits 1 and 2 are field 1's places and check box 1 its switch; edit 28 is a size left at its
    // default of 8.
    EXPECT_EQ(p.designer.edit(1)->text(), "12");
    EXPECT_EQ(p.designer.edit(2)->text(), "0");
    EXPECT_TRUE(p.designer.checkBox(1)->isChecked());
    EXPECT_EQ(p.designer.edit(28)->text(), "8");
    EXPECT_TRUE(p.canvas.isVisible());
}

TEST_F(QslWindows, SettingsFileThatCannotBeWrittenIsToldAndTheDesignerStillCloses)
{
    // A folder at the file's path, which can be neither read as the file nor written.
    QDir(temp.path()).mkdir("printqsl.prt"); // a folder where the file should be
    Pair p;
    p.show();
    ASSERT_FALSE(prompter.messages.isEmpty());
    // The message on showing names the path that could not be read.
    EXPECT_TRUE(prompter.messages.first().contains(prt()));
    p.designer.close();
    EXPECT_FALSE(p.designer.isVisible());
    EXPECT_FALSE(p.canvas.isVisible());
    // Closing still closes both windows and reports the failed save last.
    EXPECT_TRUE(prompter.messages.last().contains(QStringLiteral("No se han podido guardar"))) << prompter.messages.last().toStdString();
}

TEST_F(QslWindows, ImportTakesTheFileButNotTheWindowState)
{
    // An import file carrying window places and the eQSL mode turned on.
    QslSettings s;
    s.custom[1] = FieldPlace{"5", "6", true};
    s.eqsl = true;
    s.designerPos = QPoint(1, 1);
    s.canvasPos = QPoint(1, 1);
    ASSERT_TRUE(writeFile(temp.file("otro.prt"), s, Writer::CierreDisenador, true));
    Pair p;
    p.show();
    prompter.files = {temp.file("otro.prt")};
    // Button2 imports: the field places are taken, the eQSL mode stays off and the canvas stays
    // shown.
    click(p.designer.Button2);
    EXPECT_EQ(p.designer.edit(39)->text(), "5");
    EXPECT_EQ(p.designer.edit(38)->text(), "6");
    EXPECT_FALSE(p.designer.checkBox(18)->isChecked());
    EXPECT_TRUE(p.canvas.isVisible());
}

TEST_F(QslWindows, PrintingPutsOnlyTheCardTextsOnOnePage)
{
    // A loadable picture, so imagenVisible() can be seen to change around printing.
    QImage pic(200, 100, QImage::Format_RGB32);
    pic.fill(Qt::blue);
    pic.save(temp.file("tarjeta.png"));
    QslSettings s;
    s.picture = temp.file("tarjeta.png");
    // Para is shown at vertical 100 and horizontal 200, and Tnx is shown as well.
    s.fixed[Para] = FieldPlace{"100", "200", true};
    s.fixed[Tnx] = FieldPlace{"150", "50", true};
    ASSERT_TRUE(writeFile(prt(), s, Writer::Guardar, false));
    Pair p;
    p.show();
    EXPECT_TRUE(p.canvas.imagenVisible());
    const QString pdf = temp.file("card.pdf");
    // Replaces the printer dialog: PDF output to a file on a 150 × 100 mm page with no margins.
    // Returning true goes on to print.
    p.designer.configuraImpresora = [&](QPrinter &printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printer.setPageLayout(QPageLayout(QPageSize(QSizeF(150, 100), QPageSize::Millimeter), QPageLayout::Portrait,
                                          QMarginsF(0, 0, 0, 0)));
        return true;
    };
    // Button6 prints, and the paper reminder is the first message.
    click(p.designer.Button6);
    EXPECT_EQ(prompter.messages.first(), QString::fromUtf8(TForm44::kPaperReminder));
    // The picture is hidden after printing so that only the texts reach the paper.
    EXPECT_FALSE(p.canvas.imagenVisible()); // hidden until the mouse comes back
    QProcess info;
    info.start("pdfinfo", {pdf});
    info.waitForFinished(60000);
    EXPECT_TRUE(QString::fromUtf8(info.readAllStandardOutput()).contains(QRegularExpression("Pages:\\s+1\\n")));
    QProcess text;
    text.start("pdftotext", {"-layout", pdf, "-"});
    text.waitForFinished(60000);
    const QString t = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(t.contains("EA4XYZ"));
    EXPECT_TRUE(t.contains("TNX"));
    // Captions of the canvas's buttons must not reach the page.
    EXPECT_FALSE(t.contains("Guardar QSL Digital")); // never the window's buttons
    EXPECT_FALSE(t.contains("Enviar y Confirmar"));

    // The event is also sent directly, so Card receives a move whether or not the cursor move
    // produces one.
    QTest::mouseMove(p.canvas.Card, QPoint(10, 10));
    QMouseEvent move(QEvent::MouseMove, QPointF(12, 12), QPointF(12, 12), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(p.canvas.Card, &move);
    EXPECT_TRUE(p.canvas.imagenVisible());
}

TEST_F(QslWindows, CanvasSavesTheCardAsJpegAtItsOnScreenSize)
{
    Pair p;
    p.show();
    // A name without an extension: ".jpg" is added.
    prompter.files = {temp.file("qsl")};
    // SpeedButton1 saves the card as a picture file.
    click(p.canvas.SpeedButton1);
    QImageReader r(temp.file("qsl.jpg"));
    EXPECT_EQ(r.format(), "jpeg");
    // The saved picture has the on-screen size cardPx.
    EXPECT_EQ(r.size(), p.canvas.layout().cardPx);
    // An existing file is kept on No.
    const QByteArray before = temp.read("qsl.jpg");
    // Changes the card so that an overwrite would change the bytes.
    retype(p.designer.edit(3), "10");
    click(p.designer.checkBox(2));
    prompter.files = {temp.file("qsl.jpg")};
    // No keeps the existing file unchanged.
    prompter.yesNoAnswers = {false};
    click(p.canvas.SpeedButton1);
    EXPECT_EQ(temp.read("qsl.jpg"), before);
}

TEST_F(QslWindows, PictureThatCannotBeLoadedIsToldAndThePreviousKept)
{
    QImage pic(20, 10, QImage::Format_RGB32);
    pic.fill(Qt::green);
    pic.save(temp.file("ok.png"));
    QslSettings s;
    s.picture = temp.file("ok.png");
    ASSERT_TRUE(writeFile(prt(), s, Writer::Guardar, false));
    Pair p;
    p.show();
    // A good picture loads with no message.
    EXPECT_TRUE(p.canvas.tieneImagen());
    EXPECT_TRUE(prompter.messages.isEmpty());
    temp.write("roto.png", "not a picture");
    prompter.files = {temp.file("roto.png")};
    // Button4 chooses a picture. A file that is not a picture is reported with kNoImage and the
    // loaded picture stays, although the label shows the newly chosen path.
    click(p.designer.Button4);
    EXPECT_TRUE(prompter.messages.contains(QString::fromUtf8(TForm45::kNoImage)));
    EXPECT_TRUE(p.canvas.tieneImagen());
    EXPECT_EQ(p.designer.LabelSeleccionada->text(), temp.file("roto.png"));
}

// --- Mail settings and sending ----------------------------------------------------------

class MailWindows : public QslWindows
{
protected:
    // Creates the main window, then the canvas and mail settings window through
    // creaForm45/creaForm55, which register them in ctx.forms. The log holds contact 00007 in row
    // 1 and another contact in row 2, with row 1 selected.
    void SetUp() override
    {
        QslWindows::SetUp();
        main = std::make_unique<TForm1>();
        ctx.forms.Form1 = main.get();
        zvk::qsl::creaForm45(ctx.forms);
        zvk::qsl::creaForm55(ctx.forms);
        canvas = ctx.forms.Form45;
        settings = ctx.forms.Form55;
        zvktest::rewriteLog(main->logBook(), [&](zvk::StringGrid &g) {
            g.setRowCount(4);
            g.setRowCells(1, contactRow());
            std::vector<QString> other = contactRow();
            // The second row gets its own number and call in its first two cells.
            other[0] = "00008";
            other[1] = "DL1ABC";
            g.setRowCells(2, other);
        });
        // The selected row is the contact that the canvas draws and the mail goes to.
        main->logBook().selectRow(1);
        // rutazvd sends saves of the log into the temporary folder.
        main->rutazvd = temp.file("log.zvd");
        // The card shows the worked call (no designer is open here).
        canvas->ajustes = [this] { return cardSettings; };
        cardSettings.fixed[Para] = FieldPlace{"100", "100", true};
        canvas->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(canvas));
    }
    // The canvas and the settings window are deleted here, before the main window and before the
    // base teardown.
    void TearDown() override
    {
        delete canvas;
        delete settings;
        main.reset();
        QslWindows::TearDown();
    }
    // Stores a config key through the program's store, where the windows read it.
    void setKey(const char *k, const QString &v) { ctx.config->grabakey(QString::fromLatin1(k), v); }
    // The mail settings of the test server's one account.
    void useAccountOn(const zvktest::SmtpPeer &peer, const QString &password = QStringLiteral("s3cret"))
    {
        setKey("SMTP", "127.0.0.1");
        setKey("PuertoSMTP", QString::number(peer.port()));
        setKey("CorreoSMTP", "user@example.org");
        setKey("PasswordSMTP", password);
        setKey("SMTPCertificadoCA", peer.cert());
    }
    QString key(const char *k) { return ctx.config->leekey(QString::fromLatin1(k)); }
    // Clicks Send and waits up to a minute for envioTerminado. Returns true only for exactly one
    // signal whose first argument is true.
    bool send()
    {
        QSignalSpy done(canvas, &TForm45::envioTerminado);
        click(canvas->SpeedButton2);
        EXPECT_TRUE(done.wait(60000));
        return done.size() == 1 && done.first().first().toBool();
    }

    std::unique_ptr<TForm1> main;
    QslSettings cardSettings;
    TForm45 *canvas = nullptr;
    TForm55 *settings = nullptr;
};

TEST_F(MailWindows, SettingsWindowShowsAndStoresTheKeys)
{
    setKey("SMTP", "smtp.example.org");
    setKey("PuertoSMTP", "465");
    setKey("CorreoSMTP", "yo@example.org");
    setKey("PasswordSMTP", "secreto");
    setKey("RecibirCopiaSMTP", "1");
    // Correo1 opens the settings window modally, so the checks run from a single-shot inside its
    // event loop.
    QTimer::singleShot(0, [this] {
        EXPECT_EQ(settings->Edit1->text(), "smtp.example.org");
        EXPECT_EQ(settings->Edit4->text(), "secreto");
        EXPECT_EQ(settings->Edit4->echoMode(), QLineEdit::Password);
        EXPECT_TRUE(settings->CheckBox1->isChecked());
        EXPECT_FALSE(settings->CheckBox2->isChecked());
        // Typing four digits leaves three, "252".
        retype(settings->Edit2, "2525");
        EXPECT_EQ(settings->Edit2->text(), "252");
        // The address is lower-cased as it is typed.
        retype(settings->Edit3, "Otro@Example.ORG");
        EXPECT_EQ(settings->Edit3->text(), "otro@example.org");
        // Unticks the copy option, then SpeedButton1 stores every key.
        click(settings->CheckBox1);
        click(settings->SpeedButton1);
    });
    main->Correo1->trigger();
    EXPECT_EQ(key("PuertoSMTP"), "252");
    EXPECT_EQ(key("CorreoSMTP"), "otro@example.org");
    EXPECT_EQ(key("RecibirCopiaSMTP"), "0");
    // Stored as "0" although the key was never set before.
    EXPECT_EQ(key("SMTPPermitirAutofirmado"), "0");

    // "&Cerrar" writes nothing.
    QTimer::singleShot(0, [this] {
        retype(settings->Edit1, "otro.example.org");
        click(settings->SpeedButton2);
    });
    main->Correo1->trigger();
    EXPECT_EQ(key("SMTP"), "smtp.example.org");
}

// The long address must fit whole: the width of the contents rect must be at least the text's
// advance.
TEST_F(MailWindows, SettingsWindowShowsALongAddressWhole)
{
    const QString address = QString::fromLatin1(TForm55::kLongAddress);
    setKey("CorreoSMTP", address);
    int room = 0;
    int needed = 0;
    QTimer::singleShot(0, [&] {
        QLineEdit *edit = settings->Edit3;
        EXPECT_EQ(edit->text(), address);
        QStyleOptionFrame opt;
        opt.initFrom(edit);
        room = edit->style()->subElementRect(QStyle::SE_LineEditContents, &opt, edit).width();
        needed = edit->fontMetrics().horizontalAdvance(address);
        click(settings->SpeedButton2);
    });
    main->Correo1->trigger();
    EXPECT_GE(room, needed);
}

TEST_F(MailWindows, OwnCallIsTheOperatorFieldElseTheConfiguredCall)
{
    setKey("Callsign", "EA1CFG");
    // With the operator combo empty, the own call comes from the Callsign key.
    main->ComboBox3->setCurrentText(QString());
    canvas->aplica();
    EXPECT_EQ(canvas->layout().element("Label1")->text, "EA1CFG");
    main->ComboBox3->setCurrentText("EA1OPR");
    canvas->aplica();
    EXPECT_EQ(canvas->layout().element("Label1")->text, "EA1OPR");
    // The entry row and the title row give no contact.
    main->logBook().selectRow(3);
    canvas->aplica();
    EXPECT_TRUE(canvas->layout().element("Label2")->text.isEmpty());
    prompter.messages.clear();
    click(canvas->SpeedButton2);
    EXPECT_TRUE(prompter.messages.isEmpty());
}

TEST_F(MailWindows, IncompleteSettingsOpenTheSettingsWindow)
{
    bool opened = false;
    // Runs inside the modal loop that Send starts, records that the settings window is the active
    // modal one, and closes it.
    QTimer::singleShot(0, [&] {
        opened = QApplication::activeModalWidget() == settings;
        click(settings->SpeedButton2);
    });
    click(canvas->SpeedButton2);
    EXPECT_TRUE(opened);
    EXPECT_EQ(prompter.messages.last(), QStringLiteral("La configuración SMTP está incompleta..."));
}

TEST_F(MailWindows, CardWithoutPictureOrShownFieldIsNotMailed)
{
    zvktest::SmtpPeer peer("starttls");
    ASSERT_GT(peer.port(), 0);
    useAccountOn(peer);
    // The picture cannot be loaded and no field is shown (a shown note without text
    // draws nothing either).
    temp.write("roto.jpg", "not a picture");
    cardSettings = QslSettings();
    cardSettings.picture = temp.file("roto.jpg");
    cardSettings.fixed[Nota1] = FieldPlace{"10", "10", true};
    // Hiding and showing make the canvas load the new settings' picture.
    canvas->hide();
    canvas->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(canvas));
    EXPECT_FALSE(canvas->tieneImagen());
    prompter.messages.clear();
    click(canvas->SpeedButton2);
    // Exactly one message; the button stays enabled and the row stays unmarked.
    EXPECT_EQ(prompter.messages, QStringList{QString::fromUtf8(kBlankCard)});
    EXPECT_TRUE(canvas->SpeedButton2->isEnabled());
    EXPECT_TRUE(main->StringGrid1->cell(zvk::logcol::QslEnv, 1).isEmpty());
    EXPECT_TRUE(main->StringGrid1->cell(zvk::logcol::QslVia, 1).isEmpty());

    // One shown field is enough: the card goes out without its picture.
    cardSettings.fixed[Para] = FieldPlace{"100", "100", true};
    canvas->aplica();
    EXPECT_TRUE(send());
    EXPECT_EQ(main->StringGrid1->cell(zvk::logcol::QslEnv, 1), "Y");
    EXPECT_TRUE(peer.received(1));
}

TEST_F(MailWindows, SentCardMarksTheContactAndARefusedLogInMarksNothing)
{
    zvktest::SmtpPeer peer("starttls");
    ASSERT_GT(peer.port(), 0);
    useAccountOn(peer, "nope");

    EXPECT_FALSE(send());
    // The error names no password.
    EXPECT_TRUE(prompter.messages.last().startsWith(QStringLiteral("Error enviando correo: "))) << prompter.messages.last().toStdString();
    EXPECT_FALSE(prompter.messages.last().contains("nope"));
    EXPECT_TRUE(main->StringGrid1->cell(zvk::logcol::QslEnv, 1).isEmpty());

    setKey("PasswordSMTP", "s3cret");
    // The grid is sorted while the mail goes out: the mark follows the contact.
    click(canvas->SpeedButton2);
    // The button stays disabled while the mail is out.
    EXPECT_FALSE(canvas->SpeedButton2->isEnabled());
    // Rows 1 and 2 are swapped while the mail is out; the mark must follow the contact to row 2.
    zvktest::rewriteLog(main->logBook(), [](zvk::StringGrid &g) {
        auto r1 = g.rowCells(1);
        g.setRowCells(1, g.rowCells(2));
        g.setRowCells(2, r1);
    });
    QSignalSpy done(canvas, &TForm45::envioTerminado);
    ASSERT_TRUE(done.wait(60000));
    EXPECT_TRUE(done.first().first().toBool());
    EXPECT_EQ(prompter.messages.last(), QStringLiteral("Correo enviado correctamente a EA4XYZ..."));
    EXPECT_EQ(main->StringGrid1->cell(zvk::logcol::QslEnv, 2), "Y");
    EXPECT_EQ(main->StringGrid1->cell(zvk::logcol::QslVia, 2), "Email");
    EXPECT_TRUE(main->StringGrid1->cell(zvk::logcol::QslEnv, 1).isEmpty());
    EXPECT_TRUE(peer.received(1));
    // The log is saved.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(temp.file("log.zvd")); }, 30000));
}

TEST_F(MailWindows, CanvasFollowsTheSelectionAndTheMailCarriesTheNamedContactsCard)
{
    zvktest::SmtpPeer peer("starttls");
    ASSERT_GT(peer.port(), 0);
    useAccountOn(peer);
    // The second contact has an address of its own.
    ASSERT_TRUE(zvktest::setField(main->logBook(), zvk::logcol::Email, 2, "dl1abc@example.org"));
    main->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
    EXPECT_EQ(canvas->layout().element("Label2")->text, "EA4XYZ");
    const CardLayout first = canvas->layout();

    // The operator clicks the second contact in the log's grid: the canvas shows its card.
    zvk::StringGridView *view = main->StringGrid1View;
    const QRect cell = view->visualRect(view->model()->index(2, zvk::logcol::Distintivo));
    // Clicking the cell in the grid view selects row 2 the way the operator does.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    ASSERT_EQ(main->logBook().grid().row(), 2);
    EXPECT_EQ(canvas->layout().element("Label2")->text, "DL1ABC");
    // An edit of the shown contact shows too.
    ASSERT_TRUE(zvktest::setField(main->logBook(), zvk::logcol::Distintivo, 2, "DL1ABD"));
    EXPECT_EQ(canvas->layout().element("Label2")->text, "DL1ABD");

    // The mail goes to that contact with that contact's card, and marks that contact.
    ASSERT_TRUE(send());
    // parse() writes the attached picture to card.jpg and returns the mail's headers.
    const QJsonObject mail = peer.parse(1, temp.file("card.jpg"));
    EXPECT_TRUE(mail["to"].toString().contains("dl1abc@example.org")) << mail["to"].toString().toStdString();
    EXPECT_TRUE(mail["subject"].toString().endsWith("DL1ABD"));
    const QByteArray mailed = temp.read("card.jpg");
    // The attached picture equals the mail picture built from the current layout and differs from
    // the one for the first contact.
    EXPECT_EQ(mailed, mailPicture(canvas->layout(), nullptr));
    EXPECT_NE(mailed, mailPicture(first, nullptr));
    EXPECT_EQ(main->StringGrid1->cell(zvk::logcol::QslEnv, 2), "Y");
    EXPECT_TRUE(main->StringGrid1->cell(zvk::logcol::QslEnv, 1).isEmpty());
}

TEST_F(MailWindows, SlowReplyMarksTheContactInItsOwnLogBookNotInTheOneOpenedMeanwhile)
{
    // A held server keeps its reply until release(), which leaves time to switch log books.
    zvktest::SmtpPeer peer("starttls", zvktest::SmtpPeer::Held);
    ASSERT_GT(peer.port(), 0);
    useAccountOn(peer);
    // Two log books whose first contacts share the number 00001.
    ASSERT_TRUE(zvktest::writeLogBook(temp.file("A.zde"), {"EA4XYZ", "F5AAA"}));
    ASSERT_TRUE(zvktest::writeLogBook(temp.file("B.zde"), {"DL1ABC", "G4BBB"}));
    zvk::LogBook &book = main->logBook();
    ASSERT_TRUE(book.open(temp.file("A.zde")).log);
    ASSERT_TRUE(zvktest::setField(book, zvk::logcol::Operador, 1, "Pepe"));
    ASSERT_TRUE(zvktest::setField(book, zvk::logcol::Email, 1, "dx@example.org"));
    book.selectRow(1);
    // B's bytes are kept to prove that B is never written.
    const QByteArray bOnDisk = temp.read("B.zvd");

    QSignalSpy done(canvas, &TForm45::envioTerminado);
    click(canvas->SpeedButton2);
    // Once the mail is received, only the server's reply is pending.
    ASSERT_TRUE(QTest::qWaitFor([&] { return peer.received(1); }, 60000));
    // While the server holds its reply, the operator opens the other log book.
    ASSERT_TRUE(book.open(temp.file("B.zde")).log);
    ASSERT_TRUE(peer.release());
    ASSERT_TRUE(done.wait(60000));
    ASSERT_TRUE(done.first().first().toBool());
    EXPECT_TRUE(book.grid().cell(zvk::logcol::QslEnv, 1).isEmpty()) << "B's contact 00001 was marked";
    EXPECT_EQ(temp.read("B.zvd"), bOnDisk);
    ASSERT_GE(prompter.messages.size(), 2);
    // The second-to-last message says that the mark waits until A is opened again.
    EXPECT_TRUE(prompter.messages[prompter.messages.size() - 2].contains("al abrirlo de nuevo"))
        << prompter.messages.join('\n').toStdString();

    // A opens again: its contact is marked and A is saved.
    ASSERT_TRUE(book.open(temp.file("A.zde")).log);
    EXPECT_EQ(book.grid().cell(zvk::logcol::QslEnv, 1), "Y");
    EXPECT_EQ(book.grid().cell(zvk::logcol::QslVia, 1), "Email");
    const auto markedOnDisk = [&] {
        zvk::StringGrid g;
        return zvk::gridfile::load(g, temp.file("A.zvd")).ok() && g.cell(zvk::logcol::QslVia, 1) == "Email";
    };
    EXPECT_TRUE(QTest::qWaitFor(markedOnDisk, 30000));
    EXPECT_EQ(temp.read("B.zvd"), bOnDisk);
}

// The program closed ("Salir") before the waiting mark's log book opened again, or while
// the mail was still going out: the next start (a canvas made again over the same program
// folder) marks the contact when that log book opens, and saves it.
TEST_F(MailWindows, WaitingMarkOutlivesTheProgramAndIsMadeAtTheNextOpening)
{
    zvktest::SmtpPeer peer("starttls", zvktest::SmtpPeer::Held);
    ASSERT_GT(peer.port(), 0);
    useAccountOn(peer);
    ASSERT_TRUE(zvktest::writeLogBook(temp.file("A.zde"), {"EA4XYZ", "F5AAA"}));
    ASSERT_TRUE(zvktest::writeLogBook(temp.file("B.zde"), {"DL1ABC", "G4BBB"}));
    zvk::LogBook &book = main->logBook();
    // Opens A, gives the row an operator and an address, saves so that both are on disk, and
    // selects the row.
    const auto prepareA = [&](int row) {
        ASSERT_TRUE(book.open(temp.file("A.zde")).log);
        ASSERT_TRUE(zvktest::setField(book, zvk::logcol::Operador, row, "Pepe"));
        ASSERT_TRUE(zvktest::setField(book, zvk::logcol::Email, row, "dx@example.org"));
        ASSERT_TRUE(book.save());
        book.selectRow(row);
    };
    // Stops the program as it does at exit: stoppingServices first, then the canvas is deleted.
    const auto end = [&] {
        emit ctx.program().stoppingServices();
        delete canvas; // waits for a mail still going out
        canvas = nullptr;
    };
    // Makes a new canvas over the same folder, as the next start does.
    const auto start = [&] {
        zvk::qsl::creaForm45(ctx.forms);
        canvas = ctx.forms.Form45;
        canvas->ajustes = [this] { return cardSettings; };
        canvas->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(canvas));
    };
    // Gives QslEnv/QslVia of row in A.zvd; "/" means both are empty.
    const auto sentOnDisk = [&](int row) {
        zvk::StringGrid g;
        return zvk::gridfile::load(g, temp.file("A.zvd")).ok() ? g.cell(zvk::logcol::QslEnv, row) + "/" + g.cell(zvk::logcol::QslVia, row)
                                                                 : QStringLiteral("(unreadable)");
    };
    // The file in the program folder where a waiting mark is kept.
    const QString kept = temp.file(MailedCardMarks::kWaitingFile);

    // The answer comes while B is open; the operator leaves and starts the program again.
    prepareA(1);
    QSignalSpy done(canvas, &TForm45::envioTerminado);
    click(canvas->SpeedButton2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return peer.received(1); }, 60000));
    ASSERT_TRUE(book.open(temp.file("B.zde")).log);
    ASSERT_TRUE(peer.release());
    ASSERT_TRUE(done.wait(60000));
    ASSERT_TRUE(done.first().first().toBool());
    EXPECT_TRUE(prompter.messages.join('\n').contains("al abrirlo de nuevo")) << prompter.messages.join('\n').toStdString();
    // The mark is on disk before the program ends.
    EXPECT_TRUE(QFile::exists(kept));
    end();
    start();
    // Starting again alone does not mark A.
    EXPECT_EQ(sentOnDisk(1), "/");
    ASSERT_TRUE(book.open(temp.file("A.zde")).log);
    EXPECT_EQ(book.grid().cell(zvk::logcol::QslEnv, 1), "Y");
    EXPECT_TRUE(QTest::qWaitFor([&] { return sentOnDisk(1) == "Y/Email"; }, 30000)) << sentOnDisk(1).toStdString();
    // The kept file is removed once the mark is applied.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !QFile::exists(kept); }, 30000)) << "the applied mark is still kept";

    // The program closes while the mail goes out (the server holds its answer): the mark
    // waits for the next opening of A, though A was the log open at the close.
    prepareA(2);
    click(canvas->SpeedButton2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return peer.received(2); }, 60000));
    // Released just before end(), so the reply comes while the canvas is being deleted.
    ASSERT_TRUE(peer.release());
    end();
    // B is the open log at the next start, so the mark must wait for A.
    ASSERT_TRUE(book.open(temp.file("B.zde")).log); // another log book open at the next start
    start();
    EXPECT_EQ(sentOnDisk(2), "/");
    EXPECT_TRUE(QFile::exists(kept));
    ASSERT_TRUE(book.open(temp.file("A.zde")).log);
    EXPECT_EQ(book.grid().cell(zvk::logcol::QslEnv, 2), "Y");
    EXPECT_TRUE(QTest::qWaitFor([&] { return sentOnDisk(2) == "Y/Email"; }, 30000)) << sentOnDisk(2).toStdString();
    // The first mark is still on disk.
    EXPECT_EQ(sentOnDisk(1), "Y/Email");
}

} // namespace

namespace {

TEST_F(QslWindows, ProgramOpensTheDesignerFromBothMenuItems)
{
    zvk::StartupOptions o;
    // sleep and showModal do nothing, so startup runs without waits or modal dialogs.
    o.sleep = [](int) {};
    o.showModal = [](QDialog *) {};
    TForm1 *main = zvk::runStartup(o);
    ASSERT_NE(main, nullptr);
    for (const char *n : {"TForm44", "TForm45", "TForm52", "TForm55"})
        EXPECT_TRUE(zvk::startupCreated().contains(QString::fromLatin1(n))) << n;
    ASSERT_NE(ctx.forms.Form44, nullptr);
    // Startup links the designer to the canvas and the info window.
    EXPECT_EQ(ctx.forms.Form44->lienzo, ctx.forms.Form45);
    EXPECT_EQ(ctx.forms.Form44->info, ctx.forms.Form52);
    // Both menu items open the designer with its canvas, and closing the designer hides the
    // canvas.
    for (QAction *item : {main->ConfirmarPrintQSL1, main->ConfirmarImprimirQSL1}) {
        item->trigger();
        EXPECT_TRUE(ctx.forms.Form44->isVisible());
        EXPECT_TRUE(ctx.forms.Form45->isVisible());
        ctx.forms.Form44->close();
        EXPECT_FALSE(ctx.forms.Form45->isVisible());
    }
    EXPECT_EQ(zvk::textfile::readLines(prt())->size(), kCloseLines);
    // Yes to the question that closing the main window asks.
    prompter.yesNoAnswers = {true};
    main->close();
    delete main;
    // Deleting the main window clears the registered form pointers.
    EXPECT_EQ(ctx.forms.Form44, nullptr);
    EXPECT_EQ(ctx.forms.Form55, nullptr);
}

} // namespace
