// The services' windows pressed and typed through while shown: the eQSL access window,
// panel and card view against a local HTTP server; the members' log-in; the backup
// browser against a throwaway FTP store.
#include "support/logbook_setup.h"
#include "core/grid_file.h"
#include "core/log_columns.h"
#include "core/logbook.h"
#include "core/main_view.h"
#include "core/service_status.h"
#include "exchange/ftp_peer.h"
#include "services/http_get.h"
#include "services/http_peer.h"
#include "services/windows/connecting_box.h"
#include "services/windows/eqsl_windows.h"
#include "services/windows/members_windows.h"
#include "support/logbook_fixtures.h"
#include "support/qt_printers.h"
#include "support/typing.h"
#include "support/window_fixture.h"

#include <QAction>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMap>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace zvk;
using zvktest::typeInto;
using zvktest::waitFor;

namespace {

// Base fixture for the window tests: each window reads and writes its keys through leekey and
// grabakey, which work on the in-memory map below instead of a real store, and click presses the
// left button at a widget's centre, the default position of QTest::mouseClick.
class ServicesWindows : public zvktest::WindowTest
{
protected:
    // Holds every key a window stores; tests preload it before FormCreate and read it back
    // afterwards to see what was saved.
    QMap<QString, QString> keys;
    // QMap::value gives an empty QString for a key never stored, so a window reading an absent key
    // sees an empty value rather than a failure.
    std::function<QString(const QString &)> leekey = [this](const QString &k) { return keys.value(k); };
    // Overwrites any earlier value for the key and always reports success, so a window's storing
    // path is never sent down its failure branch.
    std::function<bool(const QString &, const QString &)> grabakey = [this](const QString &k, const QString &v) {
        keys[k] = v;
        return true;
    };
    void click(QWidget *w) { QTest::mouseClick(w, Qt::LeftButton); }
};

// The access window reads the stored user at creation, fills a default comment when none is
// stored, and masks the password. "Guardar" (SpeedButton2) stores both fields, emits guardado with
// the user and hides the window.
TEST_F(ServicesWindows, AccessWindowKeepsCredentialsAndMasksThePassword)
{
    // Only the user is preloaded, so eQSLPass and the comment key are absent and read back as
    // empty.
    keys["eQSLUser"] = "N0CALL";
    TForm25 w;
    // The key functions are assigned before FormCreate, so whatever it reads comes from this
    // fixture's map.
    w.leekey = leekey;
    w.grabakey = grabakey;
    w.FormCreate();
    EXPECT_EQ(w.Edit3->text(), "Thank You for this nice QSO, 73"); // no stored comment
    EXPECT_EQ(w.Edit2->echoMode(), QLineEdit::Password);
    QString told;
    // told stays empty unless guardado fires, so the check below also proves that the signal was
    // emitted.
    QObject::connect(&w, &TForm25::guardado, &w, [&](const QString &u) { told = u; });
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    w.Edit1->clear();
    typeInto(w.Edit1, "EA4ABC");
    // The password carries an ampersand and a space, to check that both are stored exactly as
    // typed.
    typeInto(w.Edit2, "p&w 1");
    click(w.SpeedButton2);
    EXPECT_EQ(keys["eQSLUser"], "EA4ABC");
    EXPECT_EQ(keys["eQSLPass"], "p&w 1");
    EXPECT_EQ(told, "EA4ABC");
    // The window hides itself after saving, so the second part of the test has to show it again.
    EXPECT_FALSE(w.isVisible());

    // "&Cerrar" stores nothing.
    w.show();
    // Edit1 still holds EA4ABC here, so the field now reads EA4ABCX; closing must leave the stored
    // user unchanged.
    typeInto(w.Edit1, "X");
    click(w.SpeedButton1);
    EXPECT_EQ(keys["eQSLUser"], "EA4ABC");
}

// Panel fixture: a log book with two contacts, and an eQSL panel aimed at the local HTTP peer with
// 10 ms pause and retry, fixed credentials, and the card viewer and connecting box wired in. The
// peer answers the inbox page and the ADIF file it points to from recorded files.
class Panel : public ServicesWindows
{
protected:
    void SetUp() override
    {
        ServicesWindows::SetUp();
        // The grid gets four rows. Rows 1 and 2 hold EA4ZZ (SSB) and DL1ABC (FT4), the two
        // contacts the recorded inbox confirms; rows 0 and 3 keep whatever the grid gives them.
        zvktest::rewriteLog(ctx.logBook(), [](StringGrid &g) {
            g.setRowCount(4);
            const char *rows[][4] = {{"EA4ZZ", "2025/01/02", "20M", "SSB"}, {"DL1ABC", "2025/01/05", "40M", "FT4"}};
            for (int r = 1; r <= 2; ++r) {
                g.setCell(logcol::Distintivo, r, rows[r - 1][0]);
                g.setCell(logcol::Fecha, r, rows[r - 1][1]);
                g.setCell(logcol::Banda, r, rows[r - 1][2]);
                g.setCell(logcol::Modo, r, rows[r - 1][3]);
            }
        });
        panel.host = peer.host();
        // Ten milliseconds for pause and retry keeps the repeated card requests and the retry path
        // quick under test.
        panel.pauseMs = 10;
        panel.retryMs = 10;
        // Every request the panel builds carries these fixed credentials; the inbox test checks
        // them in the query string.
        panel.credentials = [] { return eqsl::Credentials{"N0CALL", "pw"}; };
        panel.visor = &visor;
        panel.caja = &box;
        // Stopping Timer1 as soon as the viewer emits mostrado means no panel timer is still
        // running after a card has been shown.
        QObject::connect(&visor, &TForm27::mostrado, &panel, [this] { panel.Timer1->stop(); });
        // A test that needs a different answer registers the same path again before showing the
        // panel. The damaged-inbox and bad-password tests rely on that later registration taking
        // effect.
        peer.replyRecorded("/qslcard/DownloadInBox.cfm", "inbox.html");
        peer.replyRecorded("/qslcard/downloadedfiles/a1b2c3d4.adi", "inbox.adi");
    }
    // Both windows are hidden before the base teardown, so no window of this fixture is left open
    // when the next test starts.
    void TearDown() override
    {
        visor.hide();
        panel.hide();
        ServicesWindows::TearDown();
    }
    // Reads the first six columns of one panel row, with an empty string wherever a cell has no
    // item. The empty last row therefore compares equal to six empty strings.
    QStringList gridRow(int r) const
    {
        QStringList out;
        for (int c = 0; c < 6; ++c)
            out << (panel.StringGrid1->item(r, c) ? panel.StringGrid1->item(r, c)->text() : QString());
        return out;
    }
    // Steps the mailbox selector to the given index one key press at a time, so each step goes
    // through the combo box's own handler as it would for the operator.
    void selectMailbox(int index)
    {
        // Focus comes first so the arrow keys reach the combo box and not another widget.
        panel.ComboBox2->setFocus();
        // The selector is changed by the operator: keys move it and run its handler.
        while (panel.ComboBox2->currentIndex() < index)
            QTest::keyClick(panel.ComboBox2, Qt::Key_Down);
        while (panel.ComboBox2->currentIndex() > index)
            QTest::keyClick(panel.ComboBox2, Qt::Key_Up);
    }
    zvktest::HttpPeer peer;
    TForm43 box;
    TForm26 panel;
    TForm27 visor;
};

// Escape while the inbox is still asked for: the connecting box goes with the panel.
TEST_F(Panel, ClosedWithEscapeTheConnectingBoxGoesToo)
{
    panel.show();
    // The connecting box shows only while the inbox request is outstanding; this wait catches it
    // before the reply arrives.
    waitFor([&] { return box.isVisible(); });
    ASSERT_TRUE(box.isVisible());
    QTest::keyClick(&panel, Qt::Key_Escape);
    EXPECT_FALSE(panel.isVisible());
    EXPECT_FALSE(box.isVisible());
}

// The default mailbox lists the three inbox records newest first, with MFSK shown as sent.
// Switching to "Confirmadas" re-requests with ConfirmedOnly=1 and enables Button1, which marks
// both log rows as received.
TEST_F(Panel, InboxDownloadsIntoTheGridNewestFirstAndMarksAll)
{
    panel.show();
    // Four rows means the ADIF has been parsed into the grid; 20000 is the timeout of the wait.
    waitFor([&] { return panel.StringGrid1->rowCount() == 4; }, 20000);
    ASSERT_EQ(panel.StringGrid1->rowCount(), 4); // three records and the empty last row
    EXPECT_FALSE(box.isVisible());                 // the connecting box went with the request
    EXPECT_EQ(gridRow(0), QStringList({"DL1ABC", "2025/01/05 09:10", "40M", "MFSK", "59/59", ""}));
    EXPECT_EQ(gridRow(3), QStringList({"", "", "", "", "", ""}));
    EXPECT_FALSE(panel.Label14->isVisible());
    EXPECT_FALSE(panel.Timer1->isActive());
    EXPECT_EQ(panel.Label2->text(), "N0CALL");
    // The first request is the inbox page built from the credentials function, followed by the
    // date limit.
    EXPECT_TRUE(peer.requests().first().contains("UserName=N0CALL&Password=pw&LimitDateLo="));
    // Button1 stays disabled in the default mailbox and is enabled only once "Confirmadas" is
    // selected.
    EXPECT_FALSE(panel.Button1->isEnabled());

    selectMailbox(2); // "Confirmadas"
    EXPECT_TRUE(panel.Button1->isEnabled());
    // The first two requests are the first inbox page and its ADIF file, so index 2 is the inbox
    // page asked for in the confirmed mailbox.
    waitFor([&] { return peer.requests().size() >= 4; }, 20000);
    EXPECT_TRUE(peer.requests()[2].endsWith("&ConfirmedOnly=1"));
    // Button1 is clicked only after Timer1 has stopped, so the confirmed list has fully arrived
    // before marking.
    waitFor([&] { return !panel.Timer1->isActive(); }, 20000);
    click(panel.Button1);
    EXPECT_EQ(prompter.messages.last(), "Se han marcado 2 nuevos QSOs confirmados.");
    EXPECT_EQ(ctx.logBook().grid().cell(logcol::EqslRc, 1), "Y");
    // Log row 2 holds FT4 while the inbox record says MFSK, yet it is marked; the two modes are
    // taken as matching.
    EXPECT_EQ(ctx.logBook().grid().cell(logcol::EqslRc, 2), "Y"); // MFSK taken as FT4
}

// Marking from the panel writes to the open log book's grid file at once: the single mark changes
// only EA4ZZ on disk, and "Marcar todas" then changes only DL1ABC.
TEST_F(Panel, MarksAreSavedToTheGridFileAtOnce)
{
    // The open log book on disk holds the two contacts of the inbox.
    const QString zde = temp.file("logs/DIA.zde");
    QDir().mkpath(temp.file("logs"));
    ASSERT_TRUE(zvktest::writeLogBook(zde, {"EA4ZZ", "DL1ABC"}));
    const QString zvd = temp.file("logs/DIA.zvd");
    {
        StringGrid g;
        ASSERT_TRUE(gridfile::load(g, zvd).ok());
        const char *rows[][4] = {{"EA4ZZ", "2025/01/02", "20M", "SSB"}, {"DL1ABC", "2025/01/05", "40M", "FT4"}};
        for (int r = 1; r <= 2; ++r) {
            g.setCell(logcol::Fecha, r, rows[r - 1][1]);
            g.setCell(logcol::Banda, r, rows[r - 1][2]);
            g.setCell(logcol::Modo, r, rows[r - 1][3]);
            // Both contacts start as "N" on disk, so each "Y" seen later was written by the panel.
            g.setCell(logcol::EqslRc, r, "N");
        }
        ASSERT_TRUE(gridfile::save(g, zvd));
    }
    ASSERT_TRUE(ctx.logBook().open(zde).log);
    // The file is reloaded on each call, so the check sees what is on disk and not the in-memory
    // grid.
    auto onDisk = [&](int row) {
        StringGrid g;
        EXPECT_TRUE(gridfile::load(g, zvd).ok());
        return g.cell(logcol::EqslRc, row);
    };

    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    waitFor([&] { return panel.StringGrid1->rowCount() == 4 && !panel.Timer1->isActive(); }, 20000);
    selectMailbox(2); // "Confirmadas"
    waitFor([&] { return peer.requests().size() >= 4 && !panel.Timer1->isActive(); }, 20000);
    // Newest first, row 2 of the panel holds EA4ZZ, which is log row 1.
    ASSERT_EQ(gridRow(2).value(0), "EA4ZZ");

    // "Marcar Recibida" from the record's pop-up menu, chosen with the mouse.
    const QRect cell = panel.StringGrid1->visualItemRect(panel.StringGrid1->item(2, 0));
    // A left click selects the cell first, so the pop-up menu's action applies to this record.
    QTest::mouseClick(panel.StringGrid1->viewport(), Qt::LeftButton, {}, cell.center());
    // The right click is sent through the window handle, at the cell's centre mapped into panel
    // coordinates, so it reaches the panel the way a real mouse press does.
    QTest::mouseClick(panel.windowHandle(), Qt::RightButton, {},
                      panel.StringGrid1->viewport()->mapTo(&panel, cell.center()));
    waitFor([&] { return panel.PopupMenu1->isVisible(); }, 20000);
    ASSERT_TRUE(panel.PopupMenu1->isVisible());
    QTest::mouseClick(panel.PopupMenu1, Qt::LeftButton, {},
                      panel.PopupMenu1->actionGeometry(panel.MarcarRecibida1).center());
    EXPECT_EQ(prompter.messages.last(), "El QSO ha sido marcado como confirmado mediante eQSL...");
    EXPECT_EQ(onDisk(1), "Y");
    // Row 2 is still "N": the single mark changed only the selected record on disk.
    EXPECT_EQ(onDisk(2), "N");

    // "Marcar Todas las Recibidas": the other one (MFSK taken as FT4), saved too.
    click(panel.Button1);
    // The count is 1 because EA4ZZ was already marked; only DL1ABC is new.
    EXPECT_EQ(prompter.messages.last(), "Se han marcado 1 nuevos QSOs confirmados.");
    EXPECT_EQ(onDisk(1), "Y");
    EXPECT_EQ(onDisk(2), "Y");
}

// An inbox with a damaged record in its middle: the records after it are listed and
// can be marked, and the operator is told how many were left out.
TEST_F(Panel, DamagedRecordOfAnInboxIsSkippedAndTold)
{
    // This replaces the ADIF answer registered by the fixture, before the panel asks for it.
    peer.replyRecorded("/qslcard/downloadedfiles/a1b2c3d4.adi", "inbox_damaged.adi");
    panel.show();
    waitFor([&] { return panel.StringGrid1->rowCount() == 4 && !panel.Timer1->isActive(); }, 20000);
    ASSERT_EQ(panel.StringGrid1->rowCount(), 4);
    EXPECT_EQ(gridRow(0).value(0), "DL1ABC");
    // F5XYZ, a record with no matching contact in the log, still fills the middle row, so the grid
    // has three records plus the empty row.
    EXPECT_EQ(gridRow(1).value(0), "F5XYZ");
    EXPECT_EQ(gridRow(2).value(0), "EA4ZZ");
    ASSERT_FALSE(prompter.messages.isEmpty());
    EXPECT_EQ(prompter.messages.last(),
              "El fichero de eQSL tiene 1 registro(s) dañado(s) que no se muestran; el resto se ha leído.");
    selectMailbox(2); // "Confirmadas"
    waitFor([&] { return peer.requests().size() >= 4 && !panel.Timer1->isActive(); }, 20000);
    click(panel.Button1);
    // Two are marked even though the inbox has three records, because F5XYZ matches no log
    // contact.
    EXPECT_EQ(prompter.messages.last(), "Se han marcado 2 nuevos QSOs confirmados.");
    // DL1ABC is read after the damaged record, which shows that parsing went on past it.
    EXPECT_EQ(ctx.logBook().grid().cell(logcol::EqslRc, 2), "Y"); // DL1ABC, after the damaged record
}

TEST_F(Panel, WrongPasswordPageClosesThePanel)
{
    // The inbox page answers with the wrong-password page, and the panel closes itself after
    // telling the operator.
    peer.replyRecorded("/qslcard/DownloadInBox.cfm", "inbox_bad_password.html");
    panel.show();
    waitFor([&] { return !panel.isVisible(); }, 20000);
    EXPECT_FALSE(panel.isVisible());
    EXPECT_EQ(prompter.messages.last(), "Error recibiendo desde eQSL.\rComprueba usuario y contraseña...");
}

TEST_F(Panel, WatchdogCutsASilentService)
{
    // The inbox path is left unanswered, so only the watchdog can end the request.
    peer.hang("/qslcard/DownloadInBox.cfm", 20);
    // A 300 ms watchdog makes the error arrive quickly, instead of after the panel's own interval.
    panel.Timer1->setInterval(300);
    panel.show();
    // The connecting box is up while the request waits, and goes with the watchdog's error.
    waitFor([&] { return box.isVisible() || !prompter.messages.isEmpty(); }, 20000);
    EXPECT_TRUE(box.isVisible());
    waitFor([&] { return !prompter.messages.isEmpty(); }, 20000);
    ASSERT_FALSE(prompter.messages.isEmpty());
    EXPECT_FALSE(box.isVisible());
    EXPECT_EQ(prompter.messages.last(),
              "Error recibiendo desde eQSL, compruebe su conexión a Internet o inténtelo más tarde...");
    // Once the first inbox request has ended, Timer1 is back at 120000 ms.
    EXPECT_EQ(panel.Timer1->interval(), 120000); // the first inbox request has ended
    // Only the empty row remains, since nothing was downloaded.
    EXPECT_EQ(panel.StringGrid1->rowCount(), 1);
}

TEST_F(Panel, CardIsShownAndSaved)
{
    // A 40×20 red PNG built in memory is served at the image path, so the viewer's bytes can be
    // compared exactly.
    QImage card(40, 20, QImage::Format_RGB32);
    card.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    card.save(&buffer, "PNG");
    peer.reply("/CFFileServlet/_cf_image/_cfimg123.PNG", png);
    peer.replyRecorded("/qslcard/GeteQSL.cfm", "card.html");

    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    waitFor([&] { return panel.StringGrid1->rowCount() == 4 && !panel.Timer1->isActive(); }, 20000);
    selectMailbox(2);
    waitFor([&] { return peer.requests().size() >= 4 && !panel.Timer1->isActive(); }, 20000);
    const QRect cell = panel.StringGrid1->visualItemRect(panel.StringGrid1->item(2, 0));
    QTest::mouseClick(panel.StringGrid1->viewport(), Qt::LeftButton, {}, cell.center());
    // The double click on the EA4ZZ cell asks for its card; the single click before it selects the
    // cell.
    QTest::mouseDClick(panel.StringGrid1->viewport(), Qt::LeftButton, {}, cell.center());
    waitFor([&] { return visor.isVisible(); }, 20000);
    ASSERT_TRUE(visor.isVisible());
    const QStringList cardRequests = peer.requests().filter("GeteQSL");
    // Exactly one card request: the double click sent no second one.
    ASSERT_EQ(cardRequests.size(), 1);
    // Row 2 of the newest-first grid: EA4ZZ of 2025/01/02 15:30.
    EXPECT_TRUE(cardRequests.first().contains("CallsignFrom=EA4ZZ&QSOYear=2025&QSOMonth=01&QSODay=02&QSOHour=15&QSOMinute=30"))
        << cardRequests.first().toStdString();
    // The viewer holds the PNG's bytes unchanged.
    EXPECT_EQ(visor.pictureBytes(), png);

    // The next file dialog answers with this path, so SpeedButton2 saves there without asking.
    prompter.files = {temp.file("card.png")};
    click(visor.SpeedButton2);
    EXPECT_EQ(temp.read("card.png"), png);
}

// A card page that keeps reporting overload is asked for seven times before the error is shown. A
// request from the empty last row sends nothing.
TEST_F(Panel, CardOverloadedSevenTimesIsReported)
{
    peer.replyRecorded("/qslcard/GeteQSL.cfm", "card_overload.html");
    panel.show();
    waitFor([&] { return panel.StringGrid1->rowCount() == 4 && !panel.Timer1->isActive(); }, 20000);
    selectMailbox(2);
    waitFor([&] { return peer.requests().size() >= 4 && !panel.Timer1->isActive(); }, 20000);
    panel.StringGrid1->setCurrentCell(0, 0);
    panel.DescargarTarjeta1->trigger();
    waitFor([&] { return !prompter.messages.isEmpty(); }, 20000);
    // Seven requests, spaced by pauseMs, is the most tried before the overload message.
    EXPECT_EQ(peer.requests().filter("GeteQSL").size(), 7);
    ASSERT_FALSE(prompter.messages.isEmpty());
    EXPECT_EQ(prompter.messages.last(),
              "Error recibiendo desde eQSL, sobrecarga del servidor remoto, inténtelo más tarde...");
    // The empty last row sends nothing and starts no watchdog.
    panel.StringGrid1->setCurrentCell(3, 0);
    panel.DescargarTarjeta1->trigger();
    EXPECT_FALSE(panel.Timer1->isActive());
    // A marker: once the empty row's pause would have run out (a timer of the same length
    // started after it runs after it), the first row's card is asked for again; what the
    // empty row sent would come before the marker's seven requests.
    auto paused = std::make_shared<bool>(false);
    QTimer::singleShot(panel.pauseMs, &panel, [paused] { *paused = true; });
    waitFor([&] { return *paused; }, 20000);
    ASSERT_TRUE(*paused);
    const qsizetype told = prompter.messages.size();
    panel.StringGrid1->setCurrentCell(0, 0);
    panel.DescargarTarjeta1->trigger();
    waitFor([&] { return prompter.messages.size() > told; }, 20000);
    ASSERT_GT(prompter.messages.size(), told);
    // 14 is the first row's seven plus the marker's seven; any request from the empty row would
    // push it higher.
    EXPECT_EQ(peer.requests().filter("GeteQSL").size(), 14);
    EXPECT_FALSE(panel.Timer1->isActive());
}

// Log-in fixture: the members' window is aimed at the local HTTP peer and uses the fixture key
// store. The app-wide service state and the status text of panel 0 are captured into conexion and
// panel0.
class Login : public ServicesWindows
{
protected:
    void SetUp() override
    {
        ServicesWindows::SetUp();
        w.leekey = leekey;
        w.grabakey = grabakey;
        w.login.host = peer.host();
        // The window tells the program's service state and the status bar's panel 0.
        QObject::connect(&zvk::app().status(), &zvk::ServiceStatus::conexionZvkChanged, &w,
                         [this](int v) { conexion = v; });
        QObject::connect(&zvk::app().mainView(), &zvk::MainView::statusTextChanged, &w,
                         [this](int panel, const QString &t) {
                             // Only status panel 0 is kept; texts for other panels are ignored.
                             if (panel == 0)
                                 panel0 = t;
                         });
    }
    // Registers the reply and status for the log-in path, types a lower-case call and a password,
    // presses "Conectar", and returns only after the reply has been evaluated.
    void logIn(const QByteArray &reply, int status = 200)
    {
        peer.reply("/desktop_entra.php", reply, status);
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        w.Edit1->clear();
        typeInto(w.Edit1, "ea4abc");
        w.Edit2->clear();
        typeInto(w.Edit2, "clave 1");
        // Counting requests first lets repeated calls wait for their own request and not an
        // earlier one.
        const int before = int(peer.requests().size());
        // The log-in's HttpGetter is found among its children so that its pending count can be
        // watched.
        auto *http = w.login.findChild<services::HttpGetter *>();
        ASSERT_NE(http, nullptr);
        click(w.SpeedButton1);
        waitFor([&] { return int(peer.requests().size()) > before; }, 20000);
        // The reply has been taken once the log-in has nothing pending; its evaluation,
        // queued then, has run once a call queued after it has.
        waitFor([&] { return http->pending() == 0; }, 20000);
        ASSERT_EQ(http->pending(), 0);
        auto evaluated = std::make_shared<bool>(false);
        // A zero-delay single shot queued after the evaluation runs only after it, which gives the
        // ordering described above.
        QTimer::singleShot(0, &w, [evaluated] { *evaluated = true; });
        waitFor([&] { return *evaluated; }, 20000);
        ASSERT_TRUE(*evaluated);
    }
    zvktest::HttpPeer peer;
    TForm21 w;
    int conexion = 0;
    QString panel0;
};

TEST_F(Login, TheSuccessTokenLogsIn)
{
    logIn("ok\n");
    // The call is sent upper-cased and the space in the password as %20, so "clave 1" becomes
    // "clave%201".
    EXPECT_EQ(peer.requests().last(), "/desktop_entra.php?u=EA4ABC&p=clave%201");
    EXPECT_EQ(conexion, 1);
    EXPECT_EQ(panel0, "Conectado al ZVK");
    EXPECT_EQ(w.Memo1(), "CONECTADO");
    EXPECT_FALSE(w.isVisible());
    // The user is stored when the window closes, not when the button is pressed.
    EXPECT_EQ(keys["ZVKUser"], "EA4ABC"); // stored on close
    // Shown again: the note says so.
    w.show();
    EXPECT_TRUE(w.Label6->isVisible());
    w.hide();
}

// A reply containing OK anywhere logs in. HTML and "BOOKED" are reported as not understood and
// leave the window open. ERROR, a supporter member and an HTTP 500 each give their own outcome.
TEST_F(Login, AReplyHoldingTheWordOkLogsInAndOneNotUnderstoodIsTold)
{
    logIn("Bienvenido, OK");
    EXPECT_EQ(conexion, 1);
    EXPECT_EQ(panel0, "Conectado al ZVK");
    EXPECT_FALSE(w.isVisible());

    // The captures persist across logIn calls, so they are reset to see what each later reply
    // changes.
    conexion = 0;
    panel0.clear();
    for (const QByteArray &reply : {QByteArray("<html><body>Token caducado</body></html>"), QByteArray("BOOKED")}) {
        const qsizetype told = prompter.messages.size();
        logIn(reply);
        EXPECT_EQ(conexion, 0) << reply.constData();
        EXPECT_EQ(panel0, QString()) << reply.constData();
        ASSERT_EQ(prompter.messages.size(), told + 1) << reply.constData();
        EXPECT_TRUE(prompter.messages.last().startsWith(
            QStringLiteral("La respuesta del servicio ZVK no se entiende; no se ha iniciado la sesión: ")))
            << prompter.messages.last().toStdString();
        // The message quotes the reply in upper case, e.g. "BOOKED" as is and the HTML text
        // upper-cased.
        EXPECT_TRUE(prompter.messages.last().contains(QString::fromLatin1(reply.toUpper())));
        EXPECT_TRUE(w.isVisible());
        w.hide();
    }
    logIn("ERROR");
    EXPECT_EQ(panel0, "Desconectado de ZVK");
    w.hide();
    logIn("MIEMBRO 0");
    EXPECT_EQ(prompter.messages.last(), "Miembro Simpatizante sin permiso para utilizar esta opción...");
    // An empty body with status 500 is treated as a failed connection, which closes the window.
    logIn("", 500);
    EXPECT_EQ(prompter.messages.last(), "No se puede conectar a ZVK, compruebe su conexión a Internet...");
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(conexion, 0);
    EXPECT_EQ(keys["ZVKPass"], "clave 1"); // stored also after a failed log-in
}

TEST_F(Login, ClickIntoTheCallFieldEnablesConectar)
{
    // "TOKEN" gives no verdict and no message, and "Conectar" is left disabled after the attempt.
    logIn("TOKEN"); // no verdict: the window stays with "&Conectar" disabled
    ASSERT_TRUE(w.isVisible());
    EXPECT_FALSE(w.SpeedButton1->isEnabled());
    // Clicking into the call field is enough to enable "Conectar" again.
    QTest::mouseClick(w.Edit1, Qt::LeftButton);
    EXPECT_TRUE(w.SpeedButton1->isEnabled());
    w.hide();
}

// The backup browser lists one entry per remote .zde/.zvd pair, deletes both files of a pair, and
// downloads a pair over the local files, whose names drop the date-time prefix.
TEST_F(ServicesWindows, BackupBrowserListsDownloadsAndDeletes)
{
    zvktest::FtpPeer store;
    ASSERT_GT(store.port, 0);
    QDir(store.root.path()).mkpath("web/logs/EA4ABC");
    store.root.write("web/logs/EA4ABC/20250102_0930_LIBRO.zde", "remote cfg");
    store.root.write("web/logs/EA4ABC/20250102_0930_LIBRO.zvd", "remote grid");
    store.root.write("web/logs/EA4ABC/20250103_1000_OTRO.zde", "otro");
    store.root.write("web/logs/EA4ABC/20250103_1000_OTRO.zvd", "otro");
    QDir(temp.path()).mkpath("logs");
    // The local LIBRO.zde already exists, so the download has to replace it.
    temp.write("logs/LIBRO.zde", "local");

    TForm22 w;
    // Account, member and folder are supplied as functions; the member's call names the remote
    // folder web/logs/EA4ABC.
    w.account = [&] { return store.account(); };
    w.member = [] { return QStringLiteral("EA4ABC"); };
    w.logsDir = [&] { return temp.file("logs"); };
    QStringList arrived;
    QObject::connect(&w, &TForm22::llegaron, &w, [&](const QStringList &n) { arrived = n; });
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    waitFor([&] { return w.ListBox1->count() == 2; }, 20000);
    // Four remote files show as two entries, one per pair, named by their .zde file.
    ASSERT_EQ(w.ListBox1->count(), 2);
    EXPECT_EQ(w.ListBox1->item(0)->text(), "20250102_0930_LIBRO.zde");
    EXPECT_TRUE(w.DescargarLibrodeGuardia1->isEnabled());

    // Delete the second: both of its files go, the list is read again.
    w.ListBox1->setCurrentRow(1);
    // The queued yes answers the delete confirmation.
    prompter.yesNoAnswers = {true};
    w.borrarLibrodeGuardia1->trigger();
    // busy must also be false, so the listing that follows the delete has finished before the
    // folder is checked.
    waitFor([&] { return w.ListBox1->count() == 1 && !w.busy(); }, 20000);
    EXPECT_EQ(QDir(store.root.file("web/logs/EA4ABC")).entryList(QDir::Files),
              QStringList({"20250102_0930_LIBRO.zde", "20250102_0930_LIBRO.zvd"}));

    // Download by double click: the pair replaces the local files without the prefix.
    prompter.yesNoAnswers = {true};
    const QRect item = w.ListBox1->visualItemRect(w.ListBox1->item(0));
    QTest::mouseClick(w.ListBox1->viewport(), Qt::LeftButton, {}, item.center());
    QTest::mouseDClick(w.ListBox1->viewport(), Qt::LeftButton, {}, item.center());
    waitFor([&] { return !w.isVisible(); }, 20000);
    EXPECT_EQ(temp.read("logs/LIBRO.zde"), "remote cfg");
    EXPECT_EQ(temp.read("logs/LIBRO.zvd"), "remote grid");
    // llegaron carries the local names without the "20250102_0930_" prefix, and the window closes
    // after the download.
    EXPECT_EQ(arrived, QStringList({"LIBRO.zde", "LIBRO.zvd"}));
    EXPECT_EQ(prompter.messages.last(), "Archivo descargado correctamente...");
}

// Wait keeps the event loop running, so a 10 ms timer fires within a 200 ms wait. Zero and
// negative values only have to return.
TEST(WaitTest, WaitLetsTimersRun)
{
    bool ran = false;
    QTimer::singleShot(10, [&] { ran = true; });
    TForm22::Wait(200);
    EXPECT_TRUE(ran);
    TForm22::Wait(0);
    TForm22::Wait(-5);
}

} // namespace
