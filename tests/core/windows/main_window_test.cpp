#include "core/program_events.h"
#include "core/service_status.h"
#include "core/config_store.h"
#include "core/grid_file.h"
#include "core/grid_save_hold.h"
#include "core/main_view.h"
#include "core/windows/main_window.h"
#include "core/windows/splash_window.h"
#include "platform/guarded_application.h"
#include "platform/ini_file.h"
#include "platform/widgets.h"
#include "support/box_prompter.h"
#include "support/file_size_limit.h"
#include "support/qt_print.h"
#include "support/logbook_setup.h"
#include "support/text_whole.h"
#include "support/typing.h"
#include "support/window_fixture.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QThread>
#include <QToolButton>
#include <QTimer>
#include <stdexcept>

using zvktest::WindowTest;

namespace {

QString key(const QString &ini, const char *k)
{
    return zvk::IniFile(ini).read(QStringLiteral("section 1"), QString::fromLatin1(k));
}

void setKey(const QString &ini, const char *k, const QString &v)
{
    zvk::IniFile(ini).write(QStringLiteral("section 1"), QString::fromLatin1(k), v);
}

} // namespace

class MainWindowTest : public WindowTest
{
protected:
    QString ini() const { return temp.file("config.ini"); }
};

TEST_F(MainWindowTest, FirstStartWithoutConfigGivesTheDesignedState)
{
    TForm1 w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("ZVK Desktop") + TForm1::GetAppVersion() + " (Beta) Tarvo");
    EXPECT_EQ(TForm1::GetAppVersion(), QStringLiteral(" 0.1.0.0"));
    EXPECT_EQ(w.ComboBox1->currentText(), QStringLiteral("40M"));
    EXPECT_EQ(w.ComboBox1->count(), 21);
    EXPECT_EQ(w.ComboBox2->currentText(), QStringLiteral("SSB"));
    EXPECT_EQ(w.Edit4->text(), QStringLiteral("00000"));
    EXPECT_EQ(w.Edit2->text(), QStringLiteral("59"));
    EXPECT_EQ(w.Edit3->text(), QStringLiteral("59"));
    EXPECT_EQ(w.Permanente, QStringLiteral("0"));
    EXPECT_EQ(w.StatusBar1->panelText(6), QString());
    EXPECT_EQ(w.StatusBar1->panelText(4), QStringLiteral("API Desactivado"));
    EXPECT_FALSE(w.DatosdeQRZcom1->isChecked());
    EXPECT_FALSE(w.DatosdeQRZcom2->isChecked());
    EXPECT_FALSE(w.ActivarComentario1->isChecked());
    EXPECT_FALSE(w.Panel3->isEnabled());
    EXPECT_FALSE(w.ProcesarLog1->isEnabled());
    EXPECT_EQ(w.StringGrid1->rowCount(), 2);
    EXPECT_EQ(w.StringGrid1->cell(29, 0), QStringLiteral("Frecuencia"));
    EXPECT_EQ(w.StringGrid2->cell(0, 1), QStringLiteral("P"));
    EXPECT_EQ(w.StringGrid2->cell(8, 0), QStringLiteral("T"));
    EXPECT_EQ(w.StatusBar1->panelCount(), 7);
    // The program's logo until one is chosen, filling its place.
    EXPECT_EQ(w.Image1->pixmap().size(), w.Image1->size() - QSize(5, 5));

    w.show();
    QApplication::processEvents();
    EXPECT_EQ(key(ini(), "VerQRZ"), QStringLiteral("FALSE"));
    EXPECT_EQ(key(ini(), "VerQRZ2"), QStringLiteral("FALSE"));
    EXPECT_EQ(w.StatusBar1->panelText(0), QStringLiteral("Desconectado de ZVK"));
    EXPECT_EQ(w.StatusBar1->panelText(1), QStringLiteral("Desconectado de HamQTH"));
    EXPECT_EQ(zvk::app().status().conexionQrz(), 1);

    prompter.yesNoAnswers = {true};
    EXPECT_TRUE(w.close());
    EXPECT_EQ(prompter.messages.back(), QStringLiteral("¿De verdad quieres salir?"));
    for (const char *k : {"Height", "Width", "Left", "Top", "PWR"})
        EXPECT_FALSE(key(ini(), k).isEmpty()) << k;
    EXPECT_EQ(key(ini(), "windows"), QStringLiteral("0"));
    EXPECT_FALSE(w.config()->isOpen());
}

// At the designed size every status-bar panel shows its text whole inside the bar (the
// longest texts the program puts there at once), and the log's lines under the logo stand
// clear of it at their full height, a contest log's points line included.
TEST_F(MainWindowTest, StatusPanelsAndTheLogLinesShowWhole)
{
    TForm1 w;
    prompter.yesNoAnswers = {true};
    w.resize(1177, 685);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    const QStringList texts = {"Desconectado de ZVK", "Desconectado de HamQTH", "Desconectado de QRZ",
                               QString::fromUtf8("Envío UDP Activo"), "API Escuchando (todas las direcciones)",
                               QString::fromUtf8("QSO añadido (EA4ABC/P)"), "Comentario Activado"};
    for (int i = 0; i < texts.size(); ++i)
        w.StatusBar1->setPanelText(i, texts[i]);
    w.Label40->setText("EA4ZVK/P");
    w.Label49->setText("DIA DE LA RADIO");
    w.Label50->setText("DME: 28079");
    w.Label67->show();
    QApplication::processEvents();

    QList<const QLabel *> panels;
    for (int i = 0; i < texts.size(); ++i) {
        const auto *p = w.StatusBar1->findChild<QLabel *>(QStringLiteral("StatusPanel%1").arg(i));
        ASSERT_TRUE(p);
        panels << p;
        EXPECT_LE(p->geometry().right(), w.StatusBar1->contentsRect().right()) << p->text().toStdString();
    }
    EXPECT_EQ(zvktest::cutLabels(panels), QStringList());
    for (const QLabel *l : {w.Label40, w.Label49, w.Label50, w.Label67}) {
        EXPECT_FALSE(l->geometry().intersects(w.Image1->geometry())) << l->text().toStdString();
        EXPECT_GE(l->height(), l->sizeHint().height()) << l->text().toStdString();
    }
    EXPECT_EQ(zvktest::cutLabels({w.Label40, w.Label49, w.Label50, w.Label67}), QStringList());
}

// The contest score table shows every band title and figure whole, each column as wide as
// its widest text; it scrolls sideways only when its columns together are wider than the
// room the right column gives it.
TEST_F(MainWindowTest, ScoreTableShowsBandsWholeAndScrollsOnlyWhenTheyDoNotFit)
{
    TForm1 w;
    w.resize(1177, 685);
    w.Panel11->show();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    zvk::StringGridView *view = w.StringGrid2View;
    const qreal ownPoints = w.font().pointSizeF();
    const struct
    {
        QStringList bands;
        QString points; // in each band
        bool smallerFont, scrolls;
    } cases[] = {
        {{"20M"}, "1234", false, false},
        {{"160M", "80M", "40M", "20M", "15M", "10M", "70CM"}, "1234", true, false},
        // seven titles of four letters and more, the widest the band list has
        {{"160M", "70CM", "33CM", "23CM", "13CM", "1.25M", "160M"}, "1234", true, false},
        // amounts too wide for any readable font: the table scrolls sideways
        {{"160M", "80M", "40M", "20M", "15M", "10M", "70CM"}, "12345678", true, true},
        {{"160M", "70CM"}, "1234", false, false}, // fewer bands again (another log): the columns narrow back
    };
    for (const auto &c : cases) {
        for (int col = 1; col <= 7; ++col)
            for (int r = 0; r < 3; ++r)
                w.StringGrid2->setCell(col, r, QString());
        for (int i = 0; i < c.bands.size(); ++i) {
            w.StringGrid2->setCell(i + 1, 0, c.bands[i]);
            w.StringGrid2->setCell(i + 1, 1, c.points);
            w.StringGrid2->setCell(i + 1, 2, QStringLiteral("56"));
        }
        w.StringGrid2->setCell(8, 1, QStringLiteral("12345"));
        QApplication::processEvents();
        const std::string at = (c.bands.join(QLatin1Char(',')) + u' ' + c.points).toStdString();
        EXPECT_EQ(zvktest::cutCells(view), QStringList()) << at;
        // Every text clear of its cell's sides in the font shown.
        for (int col = 0; col < w.StringGrid2->colCount(); ++col)
            for (int r = 0; r < 3; ++r)
                if (const QString t = w.StringGrid2->cell(col, r); !t.isEmpty()) {
                    EXPECT_GE(view->columnWidth(col), view->fontMetrics().horizontalAdvance(t) + 2) << t.toStdString() << " in " << at;
                }
        EXPECT_EQ(view->font().pointSizeF() < ownPoints, c.smallerFont) << at << ": " << view->font().pointSizeF() << " pt";
        EXPECT_GE(view->font().pointSizeF(), 7.0) << at;
        int total = 0;
        for (int col = 0; col < w.StringGrid2->colCount(); ++col)
            if (!view->isColumnHidden(col))
                total += view->columnWidth(col);
        EXPECT_EQ(total > view->viewport()->width(), c.scrolls) << at << " in " << total;
        // The view lays its scroll bars out after the change.
        zvktest::waitFor([&] { return view->horizontalScrollBar()->isVisible() == c.scrolls; });
        EXPECT_EQ(view->horizontalScrollBar()->isVisible(), c.scrolls) << at;
        EXPECT_FALSE(view->verticalScrollBar()->isVisible());
        if (!c.scrolls) { // the total column in sight
            EXPECT_LE(view->columnViewportPosition(8) + view->columnWidth(8), view->viewport()->width()) << at;
        }
        for (int r = 0; r < 3; ++r) // the three rows whole
            EXPECT_LE(view->rowViewportPosition(r) + view->rowHeight(r), view->viewport()->height()) << r;
    }
}

// A notice of any length (a received call of 300 characters, a peer's reason over several
// lines) leaves every field, the statistics and the window where they were; it shows cut.
TEST_F(MainWindowTest, NoticesNeverChangeTheLayout)
{
    TForm1 w;
    prompter.yesNoAnswers = {true};
    w.resize(1177, 685);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QApplication::processEvents();
    const QList<QWidget *> watched = {w.Edit1, w.Edit4, w.ComboBox1, static_cast<QWidget *>(w.SpeedButton1), w.Label37,
                                      w.Label59, w.Panel5};
    auto places = [&] {
        QList<QRect> r;
        for (QWidget *x : watched)
            r << QRect(x->mapTo(&w, QPoint(0, 0)), x->size());
        return r;
    };
    const QList<QRect> before = places();
    const QSize size = w.size();
    const QString longCall = QStringLiteral("EA1") + QString(300, u'W');
    for (const QString &text : {QStringLiteral("QSO del enlace rechazado: %1 (sin indicativo)").arg(longCall),
                                QStringLiteral("Mensaje del enlace rechazado:\n") + QString(200, u'x') + u'\n' + longCall}) {
        zvk::app().mainView().showNotice(text, zvk::MainView::Notice::Refused);
        QApplication::processEvents();
        EXPECT_EQ(w.Label39->text(), text);
        EXPECT_TRUE(w.Label39->isVisible());
        EXPECT_EQ(places(), before);
        EXPECT_EQ(w.size(), size);
        EXPECT_LE(w.Label39->width(), w.width() / 2);
        const auto *shown = qobject_cast<zvk::ElidedLabel *>(w.Label39);
        ASSERT_TRUE(shown);
        EXPECT_TRUE(shown->shownText().endsWith(QChar(0x2026))) << shown->shownText().toStdString();
    }
}

TEST_F(MainWindowTest, StoredSettingsAreAppliedEachOnItsOwn)
{
    setKey(ini(), "LastBand", "abc");            // not a number: skipped alone
    setKey(ini(), "LastFreq", "14195");
    setKey(ini(), "Logo", temp.file("missing.png")); // cannot be read: skipped alone
    setKey(ini(), "VerQRZ2", "TRUE");
    setKey(ini(), "Comentario", "X");
    setKey(ini(), "Mantener", "1");
    setKey(ini(), "windows", "1");
    setKey(ini(), "Height", "300");
    TForm1 w;
    EXPECT_EQ(w.ComboBox1->currentText(), QStringLiteral("40M"));
    EXPECT_EQ(w.Edit4->text(), QStringLiteral("14195"));
    EXPECT_TRUE(w.DatosdeQRZcom2->isChecked());
    EXPECT_EQ(w.ComentarioPermanente, QStringLiteral("X"));
    EXPECT_EQ(w.Permanente, QStringLiteral("1"));
    EXPECT_EQ(w.StatusBar1->panelText(6), QStringLiteral("Comentario Activado"));
    EXPECT_TRUE(w.ActivarComentario1->isChecked());
    EXPECT_EQ(w.maximizado, 1);
    EXPECT_TRUE(w.windowState() & Qt::WindowMaximized);
    EXPECT_NE(w.height(), 300);

    // The QRZ log-in fails at first show (no session): the message, the key and the tick.
    w.show();
    QApplication::processEvents();
    EXPECT_TRUE(prompter.messages.contains(
        QString::fromUtf8("No ha sido posible conectarse a QRZ.com, pruebe de nuevo más tarde...")));
    EXPECT_EQ(key(ini(), "VerQRZ2"), QStringLiteral("FALSE"));
    EXPECT_FALSE(w.DatosdeQRZcom2->isChecked());
    prompter.yesNoAnswers = {true};
    w.close();
}

// Both callbooks ticked and both log-ins failing: the QRZ log-in starts once the HamQTH
// failure's box is answered, so the two boxes never stand at once.
TEST_F(MainWindowTest, StartUpLogInsRunOneAfterTheOther)
{
    setKey(ini(), "VerQRZ", "TRUE");
    setKey(ini(), "VerQRZ2", "TRUE");
    TForm1 w;
    std::function<void(const QString &)> hamqthDone;
    int qrzAsked = 0;
    w.sesionhamqth = [&](std::function<void(const QString &)> done) { hamqthDone = std::move(done); };
    w.sesionqrz = [&](std::function<void(const QString &)> done) {
        ++qrzAsked;
        EXPECT_EQ(prompter.messages.size(), 1) << "the HamQTH box is answered first";
        done(QString());
    };
    w.show();
    QApplication::processEvents();
    ASSERT_TRUE(hamqthDone);
    EXPECT_EQ(qrzAsked, 0);
    EXPECT_TRUE(prompter.messages.isEmpty());
    hamqthDone(QString());
    EXPECT_EQ(qrzAsked, 1);
    EXPECT_EQ(prompter.messages,
              QStringList({QString::fromUtf8("No ha sido posible conectarse a HamQTH, pruebe de nuevo más tarde..."),
                           QString::fromUtf8("No ha sido posible conectarse a QRZ.com, pruebe de nuevo más tarde...")}));
    prompter.yesNoAnswers = {true};
    w.close();
}

// First start: no geometry stored, so the window is left for the window system to place
// (placing it at 0, 0 would put its title bar off the screen). Stored geometry is applied
// and kept on a screen.
TEST_F(MainWindowTest, GeometryIsRestoredOnlyWhenStoredAndStaysOnScreen)
{
    {
        TForm1 w;
        EXPECT_FALSE(w.testAttribute(Qt::WA_Moved));
        // The designed width and at least its height, as tall as the contents (contest panel
        // included) need, as far as the screen holds: nothing scrolls where it fits.
        const QSize room = QGuiApplication::primaryScreen()->availableGeometry().size() - QSize(8, 40);
        EXPECT_EQ(w.width(), std::min(1177, room.width()));
        EXPECT_GE(w.height(), std::min(685, room.height()));
        EXPECT_LE(w.height(), room.height());
        if (w.height() < room.height()) {
            w.Panel11->show();
            w.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
            const auto *scroll = w.findChild<QScrollArea *>(QStringLiteral("ScrollBox1"));
            const auto *right = w.findChild<QScrollArea *>(QStringLiteral("ScrollBox2"));
            ASSERT_TRUE(scroll && right);
            EXPECT_EQ(scroll->verticalScrollBar()->maximum(), 0);
            EXPECT_EQ(right->verticalScrollBar()->maximum(), 0);
            w.hide();
        }
    }
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    struct Case
    {
        const char *top, *left, *height, *width;
        bool moved;
    };
    const Case cases[] = {
        {"", "", "400", "500", false},   // a size alone moves nothing
        {"60", "40", "300", "400", true},
        {"-500", "-3000", "300", "400", true},
        {"0", "0", "300", "400", true},
    };
    for (const Case &c : cases) {
        for (const auto &[k, v] : {std::pair{"Top", c.top}, {"Left", c.left}, {"Height", c.height}, {"Width", c.width}})
            setKey(ini(), k, QString::fromLatin1(v));
        TForm1 w;
        EXPECT_EQ(w.testAttribute(Qt::WA_Moved), c.moved) << c.top;
        EXPECT_EQ(w.size(), QSize(std::min(QString(c.width).toInt(), screen.width()),
                                  std::min(QString(c.height).toInt(), screen.height())))
            << c.top;
        if (c.moved) {
            EXPECT_TRUE(screen.contains(w.geometry())) << c.top;
            EXPECT_GE(w.geometry().top(), screen.top() + 32) << c.top; // room for the title bar
        }
    }
}

TEST_F(MainWindowTest, AnsweringNoKeepsTheProgramWithKeysAndLogWritten)
{
    TForm1 w;
    w.show();
    QApplication::processEvents();
    const QString zvd = temp.file("logs/prueba.zvd");
    w.rutazvd = zvd;
    zvktest::rewriteLog(w.logBook(), [](zvk::StringGrid &g) {
        g.setRowCount(3);
        g.setCell(1, 1, "EA4ABC");
        g.setCell(0, 2, ">>");
    });
    prompter.yesNoAnswers = {false};
    EXPECT_FALSE(w.close());
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(w.config()->isOpen());
    EXPECT_EQ(key(ini(), "windows"), QStringLiteral("0"));
    EXPECT_FALSE(key(ini(), "Width").isEmpty());
    zvk::StringGrid back;
    ASSERT_TRUE(zvk::gridfile::load(back, zvd).ok());
    EXPECT_EQ(back.cell(1, 1), QStringLiteral("EA4ABC"));

    // The services stop in the order they subscribed; one that throws does not keep the
    // program open.
    QStringList stopped;
    zvk::ProgramEvents &program = zvk::app().program();
    QObject::connect(&program, &zvk::ProgramEvents::stoppingServices, &w, [&] { stopped << "rig"; });
    QObject::connect(&program, &zvk::ProgramEvents::stoppingServices, &w, [&] { stopped << "link"; });
    QObject::connect(&program, &zvk::ProgramEvents::stoppingServices, &w,
                     [] { throw std::runtime_error("server already gone"); });
    prompter.yesNoAnswers = {true};
    EXPECT_TRUE(w.close());
    EXPECT_EQ(stopped, (QStringList{"rig", "link"}));
}

// A log that cannot be saved at the close (a full disk: a file size limit stands in for
// it): the save's error is told, and the question says the contacts will be lost, with No
// as its default; answered No, the program stays with its contacts, and once the disk has
// room the close saves them and asks the plain question.
TEST_F(MainWindowTest, ACloseWithTheLogNotSavedAsksWithNoAsTheDefault)
{
    TForm1 w;
    w.show();
    QApplication::processEvents();
    const QString zvd = temp.file("logs/lleno.zvd");
    w.rutazvd = zvd;
    zvktest::rewriteLog(w.logBook(), [](zvk::StringGrid &g) {
        g.setRowCount(5000);
        for (int r = 1; r < 4999; ++r)
            g.setCell(1, r, QStringLiteral("EA4A%1").arg(r));
        g.setCell(0, 4999, ">>");
    });
    prompter.yesNoAnswers = {false};
    bool closed = true;
    {
        zvktest::FileSizeLimit full(16384);
        closed = w.close();
    }
    EXPECT_FALSE(closed);
    EXPECT_TRUE(w.isVisible());
    ASSERT_GE(prompter.messages.size(), 2);
    EXPECT_TRUE(prompter.messages[prompter.messages.size() - 2].startsWith(
        QString::fromUtf8("No se ha podido guardar el log en ") + zvd));
    EXPECT_EQ(prompter.messages.back(), QString::fromUtf8(TForm1::kUnsavedExitQuestion));
    EXPECT_EQ(prompter.defaultNo, QStringList{QString::fromUtf8(TForm1::kUnsavedExitQuestion)});
    EXPECT_EQ(w.StringGrid1->cell(1, 4998), QStringLiteral("EA4A4998"));

    prompter.yesNoAnswers = {true};
    EXPECT_TRUE(w.close());
    EXPECT_EQ(prompter.messages.back(), QStringLiteral("¿De verdad quieres salir?"));
    EXPECT_EQ(prompter.defaultNo.size(), 1);
    zvk::StringGrid back;
    ASSERT_TRUE(zvk::gridfile::load(back, zvd).ok());
    EXPECT_EQ(back.cell(1, 4998), QStringLiteral("EA4A4998"));
}

// Saves that keep failing (a full disk; here a folder that is not there) while the
// operator has not yet closed the box of the first: one box at a time, the later failures
// folded into one box after it that says how many came; once that is closed no box is left.
TEST_F(MainWindowTest, FailedSavesWhileTheBoxIsOpenFoldIntoOneBoxAfterIt)
{
    TForm1 w;
    w.show();
    QApplication::processEvents();
    zvktest::BoxPrompter boxes;
    ctx.prompter = &boxes;
    const auto scriptedAgain = qScopeGuard([&] { ctx.prompter = &prompter; });
    const QString zvd = temp.file("no/such/folder/lleno.zvd");
    w.rutazvd = zvd;
    zvktest::rewriteLog(w.logBook(), [](zvk::StringGrid &g) {
        g.setRowCount(3);
        g.setCell(1, 1, QStringLiteral("EA4A"));
        g.setCell(0, 2, ">>");
    });
    constexpr int kLater = 6;
    int mostShown = 0;
    int phase = 0; // 0 first box awaited, 1 saving meanwhile, 2 folded box awaited, 3 done
    int savesSeen = zvk::gridSavesRun();
    int laterSaves = 0;
    QMessageBox *first = nullptr;
    QTimer driver;
    driver.setInterval(10);
    QObject::connect(&driver, &QTimer::timeout, [&] {
        const QList<QMessageBox *> shown = zvktest::shownBoxes();
        mostShown = std::max(mostShown, int(shown.size()));
        if (phase == 0 && shown.size() == 1) {
            first = shown.front();
            savesSeen = zvk::gridSavesRun();
            phase = 1;
            zvk::app().mainView().saveLog();
        } else if (phase == 1 && zvk::gridSavesRun() > savesSeen) {
            // One save asked for at a time: the worker folds saves asked for before it ran.
            savesSeen = zvk::gridSavesRun();
            if (++laterSaves < kLater) {
                zvk::app().mainView().saveLog();
            } else {
                phase = 2;
                zvktest::clickThroughWindowSystem(first->button(QMessageBox::Ok));
            }
        } else if (phase == 2 && shown.size() == 1 && shown.front() != first) {
            phase = 3;
            zvktest::clickThroughWindowSystem(shown.front()->button(QMessageBox::Ok));
        }
    });
    driver.start();
    zvk::app().mainView().saveLog();
    zvktest::waitFor([&] { return phase == 3 && zvktest::shownBoxes().isEmpty(); }, 60000);
    driver.stop();
    EXPECT_EQ(phase, 3);
    EXPECT_EQ(mostShown, 1);
    EXPECT_TRUE(zvktest::shownBoxes().isEmpty());
    ASSERT_EQ(boxes.messages.size(), 2) << qPrintable(boxes.messages.join("\n---\n"));
    const QString told = QString::fromUtf8("No se ha podido guardar el log en ") + zvd;
    EXPECT_TRUE(boxes.messages[0].startsWith(told));
    EXPECT_TRUE(boxes.messages[1].startsWith(told));
    EXPECT_TRUE(boxes.messages[1].contains(QString::fromUtf8("otros %1 guardados tampoco se han podido hacer").arg(kLater)))
        << qPrintable(boxes.messages[1]);
}

TEST_F(MainWindowTest, ConfigWriteFailureAtCloseIsReportedAndTheCloseGoesOn)
{
    TForm1 w;
    // The configuration file becomes a folder: no write can succeed.
    QFile::remove(ini());
    QDir(temp.path()).mkdir(QStringLiteral("config.ini"));
    prompter.yesNoAnswers = {true};
    EXPECT_TRUE(w.close());
    ASSERT_GE(prompter.messages.size(), 2);
    EXPECT_TRUE(prompter.messages[0].startsWith(QString::fromUtf8("No se ha podido guardar la configuración")));
    EXPECT_EQ(prompter.messages.back(), QStringLiteral("¿De verdad quieres salir?"));
}

TEST_F(MainWindowTest, KeptCommentSwitch)
{
    TForm1 w;
    bool told = false;
    QObject::connect(&zvk::app().program(), &zvk::ProgramEvents::keptCommentSwitched, &w,
                     [&](bool on) { told = on; });
    w.ActivarComentario1->trigger();
    EXPECT_EQ(w.Permanente, QStringLiteral("1"));
    EXPECT_EQ(w.StatusBar1->panelText(6), QStringLiteral("Comentario Activado"));
    EXPECT_EQ(key(ini(), "Mantener"), QStringLiteral("1"));
    EXPECT_TRUE(told);
    w.ActivarComentario1->trigger();
    EXPECT_EQ(w.Permanente, QStringLiteral("0"));
    EXPECT_EQ(w.StatusBar1->panelText(6), QString());
    EXPECT_EQ(key(ini(), "Mantener"), QStringLiteral("0"));
    EXPECT_FALSE(told);
}

TEST_F(MainWindowTest, ClockFillsTimeAndDateWhileRealTimeIsTicked)
{
    TForm1 w;
    w.Timer1Timer();
    EXPECT_EQ(w.Label33->text().size(), 5);
    EXPECT_EQ(w.MaskEdit1->text(), w.Label33->text());
    EXPECT_EQ(w.MaskEdit2->text().size(), 10);
    EXPECT_FALSE(w.MaskEdit1->isEnabledTo(w.Panel3));
    w.CheckBox1->setChecked(false);
    EXPECT_TRUE(w.MaskEdit1->isEnabledTo(w.Panel3));
    w.MaskEdit1->setText(QStringLiteral("01:02"));
    w.Timer1Timer();
    EXPECT_EQ(w.MaskEdit1->text(), QStringLiteral("01:02"));
}

TEST_F(MainWindowTest, TrayMessagesHideFromTheFirstStart)
{
    // Told by the order of events: the second message comes halfway through the count,
    // with a witness set to run out a quarter of the count before a count restarted by
    // it would. Hidden from the first start, the icons go before the witness.
    constexpr int kCount = 1000;
    TForm1 w;
    w.Timer3->setInterval(kCount);
    QStringList order;
    QObject::connect(w.Timer3, &zvk::Timer::timeout, [&] { order << QStringLiteral("hidden"); });
    QTimer half;
    QTimer witness;
    half.setSingleShot(true);
    witness.setSingleShot(true);
    half.setInterval(kCount / 2);
    witness.setInterval(kCount * 3 / 4);
    QObject::connect(&half, &QTimer::timeout, [&] {
        order << QStringLiteral("half");
        w.MensajeTray(w.TrayIcon2, QStringLiteral("ZVK"), QStringLiteral("dos"));
        EXPECT_TRUE(w.TrayIcon2->isVisible());
        witness.start();
    });
    QObject::connect(&witness, &QTimer::timeout, [&] { order << QStringLiteral("witness"); });
    w.MensajeTray(w.TrayIcon1, QStringLiteral("ZVK"), QStringLiteral("uno"));
    half.start();
    EXPECT_TRUE(w.TrayIcon1->isVisible());
    EXPECT_EQ(w.TrayIcon1->balloonText(), QStringLiteral("uno"));
    zvktest::waitFor([&] { return order.contains(QStringLiteral("witness")); }, 60000);
    EXPECT_EQ(order, QStringList({"half", "hidden", "witness"})); // not 500 + 1000
    EXPECT_FALSE(w.TrayIcon1->isVisible());
    EXPECT_FALSE(w.TrayIcon2->isVisible());
    EXPECT_FALSE(w.Timer3->isActive());
}

TEST_F(MainWindowTest, GridFileErrorsAreToldToTheOperator)
{
    TForm1 w;
    temp.write("one.zvd", "1\r\n");
    zvk::StringGrid grid;
    const zvk::GridLoadResult r = w.LoadStringGrid(&grid, temp.file("one.zvd"));
    EXPECT_EQ(r.status, zvk::GridLoadResult::FixedRefused);
    EXPECT_EQ(prompter.messages.back(), QStringLiteral("Este log contiene errores..."));
    EXPECT_FALSE(w.SaveStringGrid(w.StringGrid1, temp.file("no/such/folder/x.zvd")));
    EXPECT_TRUE(prompter.messages.back().startsWith(QStringLiteral("No se ha podido guardar el log")));
}

TEST_F(MainWindowTest, ExceptionsReachingTheEventLoopAreDropped)
{
    TForm1 w;
    const int before = zvk::GuardedApplication::droppedExceptions();
    QTimer::singleShot(0, &w, [] { throw std::runtime_error("boom"); });
    bool after = false;
    QTimer::singleShot(10, &w, [&] { after = true; });
    zvktest::waitFor([&] { return after; }, 30000);
    EXPECT_TRUE(after);
    EXPECT_EQ(zvk::GuardedApplication::droppedExceptions(), before + 1);
}
