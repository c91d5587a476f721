// The mass download window and the external-services window, through the main window's
// menu and their own buttons, against the local stand-in services.
#include "support/logbook_setup.h"
#include "core/service_status.h"
#include "core/grid_file.h"
#include "core/windows/contact_editor.h"
#include "core/windows/window_factories.h"
#include "services/callbook_link_fixture.h"
#include "services/windows/external_services_window.h"
#include "services/windows/mass_download_window.h"
#include "services/windows/register_windows.h"

#include <QGroupBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>

using zvktest::CallbookServer;
using zvktest::recordedReply;
using zvktest::waitFor;
namespace col = zvk::logcol;

// Adds the two service windows and a way to fill the log with chosen calls to the callbook link
// fixture; each test here calls start before making the windows.
class CallbookWindowsTest : public zvktest::CallbookLinkTest
{
protected:
    // Fills a fresh factory table from the services module, then runs the factories for the two
    // window names; the asserts check that both forms were set in ctx.forms.
    void createServiceWindows()
    {
        zvk::WindowFactories factories;
        zvk::services::registerWindows(factories);
        for (const char *name : {"TForm47", "TForm42"})
            (*factories.find(QString::fromLatin1(name)))(ctx.forms, {});
        ASSERT_NE(ctx.forms.Form47, nullptr);
        ASSERT_NE(ctx.forms.Form42, nullptr);
    }
    void contacts(const QStringList &calls)
    {
        // Row 0 is left as it is and rows 1 to n take the calls, plus one spare row: three calls
        // give five rows, the first numbered "00001".
        zvktest::rewriteLog(w->logBook(), [&](zvk::StringGrid &g) {
            g.setRowCount(int(calls.size()) + 2);
            for (int i = 0; i < calls.size(); ++i) {
                g.setCell(col::Numeral, i + 1, QStringLiteral("%1").arg(i + 1, 5, 10, QLatin1Char('0')));
                g.setCell(col::Distintivo, i + 1, calls[i]);
            }
        });
    }
};

TEST_F(CallbookWindowsTest, MassDownloadFillsTheLogAndSavesIt)
{
    server.hamqth[QStringLiteral("AA7BQ")] = recordedReply(QStringLiteral("hamqth_search.xml"));
    start(true, true);
    createServiceWindows();
    waitFor([&] { return panel(1) == "Conectado a HamQTH" && panel(2) == "Conectado a QRZ"; }, 15000);
    contacts({"AA7BQ", "OK7MT", "NOCALL"});
    TForm47 *win = ctx.forms.Form47;

    // The first trigger is answered No, so the question is shown and the window stays hidden; the
    // second finds no queued answer and goes on as Yes.
    prompter.yesNoAnswers.push_back(false);
    w->DescargaMasivadeDB1->trigger();
    EXPECT_FALSE(win->isVisible());
    EXPECT_EQ(prompter.messages.last(), QString::fromUtf8(TForm47::kQuestion));

    w->DescargaMasivadeDB1->trigger(); // answered Yes
    EXPECT_TRUE(win->isVisible());
    waitFor([&] { return !win->isVisible(); }, 20000);
    EXPECT_FALSE(win->isVisible());
    // Three calls give a maximum of 3, and the bar reaches it although NOCALL has no recorded
    // reply, so a call with nothing found still counts as done.
    EXPECT_EQ(win->ProgressBar1->maximum(), 3);
    EXPECT_EQ(win->ProgressBar1->value(), 3);
    EXPECT_EQ(cell(col::Nombre, 1), QStringLiteral("FRED L"));
    EXPECT_EQ(cell(col::CP, 1), QStringLiteral("27711"));
    EXPECT_EQ(cell(col::Nombre, 2), QStringLiteral("PETR"));
    EXPECT_EQ(cell(col::QslInfo, 2), QStringLiteral("LoTW+Bureau+eQSL"));
    // Loads the saved file into a separate grid, so the check covers what was written to rutazvd
    // and not just the shown log.
    zvk::StringGrid onDisk(col::kCount, 2);
    ASSERT_TRUE(zvk::gridfile::load(onDisk, w->rutazvd).ok());
    EXPECT_EQ(onDisk.cell(col::Nombre, 2), QStringLiteral("PETR"));
}

TEST_F(CallbookWindowsTest, HiddenQrzItemRunsTheSameDownload)
{
    start(true, true);
    createServiceWindows();
    QAction *qrz = w->DescargaMasivadeQRZ1;
    ASSERT_NE(qrz, nullptr);
    EXPECT_EQ(qrz->text(), QStringLiteral("Descarga Masiva de QRZ"));
    // The item sits in the ProcesarLog1 menu but starts hidden and disabled, so it is only
    // reachable once code enables it.
    EXPECT_TRUE(w->ProcesarLog1->actions().contains(qrz));
    EXPECT_FALSE(qrz->isVisible());
    EXPECT_FALSE(qrz->isEnabled());
    // Once enabled, it asks what "Descarga Masiva de DB" asks.
    qrz->setEnabled(true);
    prompter.yesNoAnswers.push_back(false);
    qrz->trigger();
    EXPECT_EQ(prompter.messages.last(), QString::fromUtf8(TForm47::kQuestion));
    EXPECT_FALSE(ctx.forms.Form47->isVisible());
}

TEST_F(CallbookWindowsTest, MassDownloadCanBeCancelled)
{
    server.hang << QStringLiteral("OK7MT");
    start(true, true);
    createServiceWindows();
    waitFor([&] { return panel(1) == "Conectado a HamQTH" && panel(2) == "Conectado a QRZ"; }, 15000);
    contacts({"AA7BQ", "OK7MT", "EA4ZZ"});
    TForm47 *win = ctx.forms.Form47;
    w->DescargaMasivadeDB1->trigger();
    waitFor([&] { return win->ProgressBar1->value() >= 1; }, 15000);
    ASSERT_EQ(win->ProgressBar1->value(), 1);
    QTest::mouseClick(win->Button1, Qt::LeftButton);
    EXPECT_FALSE(win->isVisible());
    // Only the call answered before the cancel is filled; the later rows stay empty.
    EXPECT_EQ(cell(col::Nombre, 1), QStringLiteral("FRED L"));
    EXPECT_EQ(cell(col::Nombre, 2), QString());
    EXPECT_EQ(cell(col::Nombre, 3), QString());
    EXPECT_TRUE(QFile::exists(w->rutazvd)); // saved on cancel
}

TEST_F(CallbookWindowsTest, ExternalServicesLogInAndItsEvaluation)
{
    start(false, false);
    auto editor = std::make_unique<TForm5>(w.get());
    createServiceWindows();
    TForm42 *win = ctx.forms.Form42;
    // All four secret fields, checked before the window is first shown.
    for (QLineEdit *secret : {win->Edit2, win->Edit4, win->Edit6, win->Edit8})
        EXPECT_EQ(secret->echoMode(), QLineEdit::Password);
    // GroupBox3 starts hidden inside the window.
    EXPECT_FALSE(win->GroupBox3->isVisibleTo(win));
    win->show();
    zvktest::typeInto(win->Edit1, "ea1zz");
    // The typed call is turned to upper case as it is typed.
    EXPECT_EQ(win->Edit1->text(), QStringLiteral("EA1ZZ"));

    QTest::mouseClick(win->Button1, Qt::LeftButton);
    waitFor([&] { return panel(1) == "Conectado a DB"; }, 15000);
    EXPECT_EQ(panel(1), QStringLiteral("Conectado a DB"));
    EXPECT_EQ(win->Memo1->toPlainText(), QStringLiteral("CONECTADO"));
    EXPECT_EQ(editor->Label4->text(), QStringLiteral("QRZ: EA1ZZ"));
    EXPECT_FALSE(editor->SpeedButton3->isEnabled());
    EXPECT_TRUE(editor->SpeedButton4->isEnabled());
    EXPECT_FALSE(link->monitor()->isActive()); // the monitor stops for the rest of the run

    server.refuseLogins = true;
    win->Memo1->clear();
    QTest::mouseClick(win->Button1, Qt::LeftButton);
    waitFor([&] { return panel(1) == "Error en DB"; }, 15000);
    EXPECT_EQ(editor->Label4->text(), QStringLiteral("Error en DB"));
}

TEST_F(CallbookWindowsTest, ExternalServicesWithoutAServer)
{
    start(false, false);
    createServiceWindows();
    TForm42 *win = ctx.forms.Form42;
    link->client().setSettings([&] {
        auto s = link->client().settings();
        s.hamqthBase = QUrl(QStringLiteral("http://127.0.0.1:1"));
        return s;
    }());
    // Set to 1 first so the check below shows the failure setting it back to 0.
    zvk::app().status().setConexionZvk(1);
    win->show();
    QTest::mouseClick(win->Button1, Qt::LeftButton);
    waitFor([&] { return panel(1) == "Desconectado de BD"; }, 15000);
    EXPECT_EQ(panel(1), QStringLiteral("Desconectado de BD"));
    EXPECT_EQ(zvk::app().status().conexionQrz(), 1);
    EXPECT_EQ(zvk::app().status().conexionZvk(), 0);
    EXPECT_EQ(win->Memo1->toPlainText(), QString());
    // After a failed log-in the monitor keeps running, unlike after the accepted one above.
    EXPECT_TRUE(link->monitor()->isActive());
}
