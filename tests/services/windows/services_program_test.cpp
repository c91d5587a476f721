// The services in the running program: the backup menus on disk (restoring over the open
// log book reloads it), "Importa PC", the upload of the open log book to the members'
// store, and the eQSL upload registered as the add road's step.
#include "app/startup_sequence.h"
#include "core/service_status.h"
#include "core/geodesy.h"
#include "core/grid_file.h"
#include "core/grid_save_hold.h"
#include "core/log_columns.h"
#include "core/logbook.h"
#include "core/logbook_config.h"
#include "core/windows/logbook_browser.h"
#include "core/windows/main_window.h"
#include "exchange/backup_archive.h"
#include "exchange/ftp_peer.h"
#include "platform/ini_file.h"
#include "platform/string_grid_view.h"
#include "services/http_get.h"
#include "services/http_peer.h"
#include "services/windows/callbook_link.h"
#include "services/windows/eqsl_windows.h"
#include "services/windows/external_services_window.h"
#include "services/windows/members_windows.h"
#include "radio/windows/digital_modes_window.h"
#include "radio/windows/psk_reporter_box.h"
#include "support/logbook_fixtures.h"
#include "support/box_prompter.h"
#include "support/posted_events.h"
#include "support/python_peer.h"
#include "support/qt_printers.h"
#include "support/typing.h"
#include "support/window_fixture.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDataStream>
#include <QDateTime>
#include <QFile>
#include <QItemSelectionModel>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QListWidget>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QApplication>
#include "support/program_fixture.h"
#include "support/source_paths.h"

#include <functional>
#include <gtest/gtest.h>

using namespace zvk;

namespace {

// Free ports on 127.0.0.1 for the interface's listeners and the forwarding.
quint16 freeTcpPort()
{
    QTcpServer s;
    return s.listen(QHostAddress::LocalHost, 0) ? s.serverPort() : 0;
}

class Program : public zvktest::ProgramTest
{
protected:
    void start()
    {
        startProgram();
        ASSERT_NE(main, nullptr);
    }
    void writeLog(const QStringList &calls) { ASSERT_TRUE(zvktest::writeLogBook(temp.file("logs/DIA.zde"), calls)); }

    // Runs a restore from the menu with `archive` answered Yes; the restore runs beside the
    // window, so this waits for its result (after the dialog's title and the question).
    void restoreFromMenu(const QString &archive)
    {
        prompter.files = {archive};
        prompter.yesNoAnswers = {true};
        const qsizetype told = prompter.messages.size();
        action("RecuperarCopiadeSeguridad1")->trigger();
        zvktest::waitFor([&] { return prompter.messages.size() >= told + 3; }, 120000);
        ASSERT_EQ(prompter.messages.size(), told + 3) << "no result told";
    }

    // The interface to other programs on free ports of this machine.
    struct ApiPorts
    {
        quint16 udp = 0;
        quint16 tcp = 0;
    };
    // Starts the program with the log DIA (one contact) open, the entry's clock set and
    // "Permitir QSO externo" ticked, listening on this machine only; `moreKeys` go into
    // config.ini before the start.
    ApiPorts startListening(const QList<std::pair<const char *, QString>> &moreKeys = {})
    {
        ApiPorts ports;
        writeLog({"EA1AAA"});
        QUdpSocket portProbe;
        EXPECT_TRUE(portProbe.bind(QHostAddress::LocalHost, 0));
        ports.udp = portProbe.localPort();
        portProbe.close();
        ports.tcp = freeTcpPort();
        key("APISoloLocal", "TRUE");
        key("APIPuertoTCP", QString::number(ports.tcp));
        key("APIPuertoUDP", QString::number(ports.udp));
        for (const auto &[name, value] : moreKeys)
            key(name, value);
        startProgram();
        if (!main) {
            ADD_FAILURE() << "the program did not start";
            return ports;
        }
        EXPECT_TRUE(main->logBook().open(temp.file("logs/DIA.zde")).log);
        main->Panel3->setEnabled(true);
        main->MaskEdit1->setText("14:07");
        main->MaskEdit2->setText("2024/03/05");
        main->PermitirQSOExterno1->trigger();
        EXPECT_TRUE(main->PermitirQSOExterno1->isChecked());
        return ports;
    }
};

TEST_F(Program, DiskBackupMenusCreateAndRestoreOverTheOpenLog)
{
    writeLog({"EA1AAA", "EA2BBB"});
    start();
    ASSERT_NE(action("CrearCopiadeSeguridaddetodo1"), nullptr);
    prompter.files = {temp.file("copia")};
    action("CrearCopiadeSeguridaddetodo1")->trigger();
    EXPECT_EQ(prompter.messages.last(), "Creada Copia de Seguridad de todos los libros de guardia");
    ASSERT_TRUE(QFile::exists(temp.file("copia.csz")));
    QProcess unzip;
    unzip.start("unzip", {"-t", temp.file("copia.csz")});
    ASSERT_TRUE(unzip.waitForFinished(60000));
    EXPECT_EQ(unzip.exitCode(), 0);

    // The log grows and is open; restoring the copy brings back the two contacts, in
    // memory too, so the next save keeps them.
    writeLog({"EA1AAA", "EA2BBB", "EA3CCC"});
    ASSERT_TRUE(main->logBook().open(temp.file("logs/DIA.zde")).log);
    ASSERT_EQ(main->logBook().grid().rowCount(), 5);
    // The log-book browser's list is read again when log books arrive: a stale list
    // shows the restored one afterwards.
    TForm19 *browser = ctx.forms.Form19;
    ASSERT_NE(browser, nullptr);
    browser->ListBox1->clear();
    restoreFromMenu(temp.file("copia.csz"));
    EXPECT_EQ(prompter.messages.last(), "Recuperados todos los libros de guardia de la Copia de Seguridad");
    EXPECT_EQ(main->logBook().grid().rowCount(), 4);
    EXPECT_TRUE(main->Master1->isEnabled());
    EXPECT_FALSE(browser->ListBox1->findItems("DIA", Qt::MatchContains).isEmpty());

    // "Importa PC" in the log-book browser runs the same restore; answering No keeps all.
    writeLog({"EA1AAA"});
    prompter.files = {temp.file("copia.csz")};
    prompter.yesNoAnswers = {false};
    QTest::mouseClick(browser->Button3, Qt::LeftButton);
    StringGrid g(logcol::kCount, 2);
    ASSERT_TRUE(gridfile::load(g, temp.file("logs/DIA.zvd")).ok());
    EXPECT_EQ(g.rowCount(), 3);
    prompter.files = {temp.file("copia.csz")};
    prompter.yesNoAnswers = {true};
    const qsizetype told = prompter.messages.size();
    QTest::mouseClick(browser->Button3, Qt::LeftButton);
    zvktest::waitFor([&] { return prompter.messages.size() >= told + 3; }, 120000);
    ASSERT_TRUE(gridfile::load(g, temp.file("logs/DIA.zvd")).ok());
    EXPECT_EQ(g.rowCount(), 4);
}

TEST_F(Program, UnsafeArchiveIsToldAndWritesNothing)
{
    start();
    QProcess maker;
    maker.start("/usr/bin/python3", {zvktest::testsPath("/exchange/zip_maker.py"), temp.file("mala.csz"), "../fuera.zde=x",
                                     "link:enlace.zvd=/etc/passwd"});
    ASSERT_TRUE(maker.waitForFinished(60000));
    restoreFromMenu(temp.file("mala.csz"));
    EXPECT_EQ(prompter.messages.last(), "Recuperados 0 ficheros; no se han recuperado: ../fuera.zde (no es un fichero "
                                        "de libro de guardia), enlace.zvd (es un enlace)");
    EXPECT_FALSE(QFile::exists(temp.file("fuera.zde")));
    EXPECT_TRUE(QDir(temp.file("logs")).entryList(QDir::Files).isEmpty());

    // A ZIP bomb (20 MB of zeros packed into some 20 kB), a name written twice and a name
    // holding a control character: the bomb writes nothing, the first of the twice-written
    // name is restored, the control character is never written into a file name.
    maker.start("/usr/bin/python3", {zvktest::testsPath("/exchange/zip_maker.py"), temp.file("bomba.csz"),
                                     "zeros:BOMBA.zvd=20000000", "DIA.zde=primero", "DIA.zde=segundo",
                                     "esc:MAL\\x01.zde=x"});
    ASSERT_TRUE(maker.waitForFinished(60000));
    ASSERT_EQ(maker.exitCode(), 0);
    restoreFromMenu(temp.file("bomba.csz"));
    EXPECT_EQ(prompter.messages.last(),
              "Recuperados 1 ficheros; no se han recuperado: BOMBA.zvd (comprimido mucho más que cualquier libro de "
              "guardia (posible bomba ZIP)), DIA.zde (nombre repetido en la copia; se ha recuperado el primero), "
              "MAL?.zde (nombre con caracteres de control)");
    EXPECT_EQ(QDir(temp.file("logs")).entryList(QDir::Files), QStringList({"DIA.zde"}));
    EXPECT_EQ(temp.read("logs/DIA.zde"), "primero");

    // What is no archive at all is told in words too.
    temp.write("nada.csz", "esto no es un zip");
    restoreFromMenu(temp.file("nada.csz"));
    EXPECT_EQ(prompter.messages.last(),
              "No se ha podido leer la Copia de Seguridad: no es una copia de seguridad (no es un fichero ZIP)");
}

TEST_F(Program, ArchiveFromPythonIsRestoredAndAnUnwritableFolderIsNamed)
{
    start();
    QProcess maker;
    maker.start("/usr/bin/python3", {zvktest::testsPath("/exchange/zip_maker.py"), temp.file("python.csz"),
                                     "writestr:DIA.zde=cfg", "writestr:DIA.zvd=grid"});
    ASSERT_TRUE(maker.waitForFinished(60000));
    ASSERT_EQ(maker.exitCode(), 0);
    restoreFromMenu(temp.file("python.csz"));
    EXPECT_EQ(prompter.messages.last(), "Recuperados todos los libros de guardia de la Copia de Seguridad");
    EXPECT_EQ(temp.read("logs/DIA.zvd"), "grid");

    // The logs folder cannot be written (here a file stands in its place): the message
    // names the folder, not the archive, and the archive is left as it was.
    ASSERT_TRUE(QDir(temp.file("logs")).removeRecursively());
    temp.write("logs", "a file where the folder was");
    restoreFromMenu(temp.file("python.csz"));
    EXPECT_EQ(prompter.messages.last(), "No se puede escribir en la carpeta " + QDir(temp.file("logs")).absolutePath()
                                            + ", no se ha recuperado nada.");
    EXPECT_EQ(temp.read("logs"), "a file where the folder was");
}

// An archive of 20,000 entries, all but one log book's two files not log books: the menu
// returns at once with a box telling the progress (the window goes on answering), the log
// book comes back, and the refusals are told as a count with the first few names in a box
// that fits the screen and stays until the operator closes it.
TEST_F(Program, ARestoreRunsBesideTheWindowAndTellsManyRefusalsInABoxThatFits)
{
    const QString archive = temp.file("notas.csz");
    QProcess maker;
    maker.start(zvktest::kPython, {"-c",
                                   "import sys, zipfile\n"
                                   "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:\n"
                                   "    z.writestr('DIA.zde', 'cfg')\n"
                                   "    z.writestr('DIA.zvd', 'grid')\n"
                                   "    for i in range(19998):\n"
                                   "        z.writestr('carpeta/nota_%05d.txt' % i, 'x')\n",
                                   archive});
    ASSERT_TRUE(maker.waitForFinished(120000));
    ASSERT_EQ(maker.exitCode(), 0);
    start();
    main->show();
    QApplication::processEvents();
    zvktest::BoxPrompter boxes;
    ctx.prompter = &boxes;
    const auto scriptedAgain = qScopeGuard([&] { ctx.prompter = &prompter; });
    boxes.files = {archive};
    boxes.yesNoAnswers = {true};
    action("RecuperarCopiadeSeguridad1")->trigger();
    // Back from the menu before the restore is done: its result comes through the event
    // loop, and meanwhile a box says how far it has gone.
    EXPECT_EQ(boxes.messages.size(), 2); // the dialog's title and the question
    auto progressShown = [] {
        const QWidgetList tops = QApplication::topLevelWidgets();
        return std::count_if(tops.begin(), tops.end(),
                             [](QWidget *w) { return w->objectName() == "RestoreProgressBox" && w->isVisible(); });
    };
    EXPECT_EQ(progressShown(), 1);

    QRect shownAt, screenArea;
    bool stayed = false, closed = false;
    QTimer later;
    later.setSingleShot(true);
    later.setInterval(1000);
    QTimer watch;
    watch.setInterval(10);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        const QList<QMessageBox *> shown = zvktest::shownBoxes();
        if (shown.size() != 1 || closed)
            return;
        if (shownAt.isNull()) {
            shownAt = shown.front()->frameGeometry();
            screenArea = shown.front()->screen()->availableGeometry();
            later.start();
        }
    });
    QObject::connect(&later, &QTimer::timeout, [&] {
        const QList<QMessageBox *> shown = zvktest::shownBoxes();
        stayed = shown.size() == 1 && shown.front()->frameGeometry() == shownAt;
        closed = true;
        if (!shown.isEmpty())
            zvktest::clickThroughWindowSystem(shown.front()->button(QMessageBox::Ok));
    });
    watch.start();
    zvktest::waitFor([&] { return closed && zvktest::shownBoxes().isEmpty(); }, 120000);
    watch.stop();
    ASSERT_TRUE(closed);
    EXPECT_TRUE(stayed);
    EXPECT_TRUE(screenArea.contains(shownAt)) << shownAt.width() << "x" << shownAt.height() << " on "
                                              << screenArea.width() << "x" << screenArea.height();
    ASSERT_EQ(boxes.messages.size(), 3);
    const QStringList told = boxes.messages.last().split(u'\n');
    EXPECT_EQ(told.front(), "Recuperados 2 ficheros; no se han recuperado 19998 entradas de la copia. Las 5 primeras:");
    EXPECT_EQ(told.value(1), "carpeta/nota_00000.txt (no es un fichero de libro de guardia)");
    EXPECT_EQ(told.back(), QString::fromUtf8("y 19993 más."));
    EXPECT_EQ(temp.read("logs/DIA.zvd"), "grid");
    EXPECT_EQ(progressShown(), 0);
}

TEST_F(Program, OpenLogBookGoesToTheMembersStore)
{
    zvktest::HttpPeer members;
    zvktest::FtpPeer store;
    ASSERT_GT(store.port, 0);
    key("ZVKHost", members.host().toString());
    key("ZVKFtpHost", store.account().host);
    key("ZVKFtpUser", "socio");
    key("ZVKFtpPass", "clave-de-prueba");
    members.reply("/desktop_entra.php", "OK");
    writeLog({"EA1AAA", "EA2BBB"});
    start();
    // The main window's first-show step (queued at its show) has set its connection
    // flags before the test sets them.
    ASSERT_TRUE(zvktest::postedDelivered(main));
    ASSERT_TRUE(main->logBook().open(temp.file("logs/DIA.zde")).log);
    TForm21 *login = ctx.forms.Form21;
    ASSERT_NE(login, nullptr);
    // The connection monitor's own log-in is not what this test follows.
    callbook::CallbookLink::of(main)->monitor()->stop();
    login->Edit1->setText("EA4ABC");

    // Not logged in: nothing happens, not even a log-in asked for.
    auto *http = login->login.findChild<zvk::services::HttpGetter *>();
    ASSERT_NE(http, nullptr);
    zvk::app().status().setConexionZvk(0);
    action("N10")->trigger();
    EXPECT_EQ(http->pending(), 0);

    zvk::app().status().setConexionZvk(1);
    action("N10")->trigger();
    zvktest::waitFor([&] { return prompter.messages.contains("Copia de Seguridad Creada correctamente..."); }, 30000);
    ASSERT_TRUE(prompter.messages.contains("Copia de Seguridad Creada correctamente..."));
    // The one log-in the server saw is this press's: the first asked for nothing.
    EXPECT_EQ(members.requests().size(), 1) << members.requests().join(' ').toStdString();
    const QStringList stored = QDir(store.root.file("web/logs/EA4ABC")).entryList(QDir::Files, QDir::Name);
    ASSERT_EQ(stored.size(), 2);
    EXPECT_TRUE(stored[0].endsWith("_DIA.zde"));
    EXPECT_TRUE(stored[1].endsWith("_DIA.zvd"));

    // A log-in reply whose letters "OK" are inside a word is no log-in.
    members.reply("/desktop_entra.php", "TOKEN CADUCADO");
    prompter.messages.clear();
    action("N10")->trigger();
    zvktest::waitFor([&] { return !prompter.messages.isEmpty(); }, 30000);
    EXPECT_EQ(prompter.messages.value(0), "Sin conexión al ZVK...");
}

TEST_F(Program, EqslUploadIsTheAddRoadsStepAndTheTickNeedsCredentials)
{
    start();
    EXPECT_NE(main->logBook().followOns().eqsl(), nullptr);
    // Without credentials the external-services window opens modally to take them: close
    // it as the operator would.
    bool shownModal = false;
    QTimer::singleShot(0, [&] {
        if (QWidget *m = QApplication::activeModalWidget()) {
            shownModal = m == ctx.forms.Form42;
            QTest::keyClick(m, Qt::Key_Escape);
        }
    });
    main->EnviareQSL1->trigger();
    EXPECT_TRUE(shownModal);
    EXPECT_EQ(prompter.messages.last(), "No se puede conectar a eQSL, compruebe la configuración...");
    EXPECT_TRUE(main->EnviareQSL1->isChecked());
}

TEST_F(Program, EqslAccessGuardarFillsTheExternalServicesWindow)
{
    start();
    TForm25 *access = ctx.forms.Form25;
    TForm42 *services = ctx.forms.Form42;
    ASSERT_NE(access, nullptr);
    ASSERT_NE(services, nullptr);
    bool typed = false;
    QTimer::singleShot(0, [&] {
        if (QApplication::activeModalWidget() != access)
            return;
        access->Edit1->clear();
        zvktest::typeInto(access->Edit1, "EA4EQS");
        access->Edit2->clear();
        zvktest::typeInto(access->Edit2, "clave eqsl");
        access->Edit3->clear();
        zvktest::typeInto(access->Edit3, "Gracias 73");
        typed = true;
        QTest::mouseClick(access->SpeedButton2, Qt::LeftButton);
    });
    main->AccesoeQSL1->trigger();
    ASSERT_TRUE(typed);
    EXPECT_EQ(services->Edit7->text(), "EA4EQS");
    EXPECT_EQ(services->Edit8->text(), "clave eqsl");
    EXPECT_EQ(services->Edit10->text(), "Gracias 73");
}

TEST_F(Program, ManualUploadMarksFromTheReplyAndShowsAFailedOne)
{
    zvktest::HttpPeer eqslService;
    key("eQSLHost", eqslService.host().toString());
    writeLog({"EA1AAA", "EA2BBB"});
    start();
    ASSERT_TRUE(main->logBook().open(temp.file("logs/DIA.zde")).log);
    TForm25 *access = ctx.forms.Form25;
    ASSERT_NE(access, nullptr);
    access->Edit1->setText("N0CALL");
    access->Edit2->setText("secreta");

    eqslService.replyRecorded("/qslcard/importADIF.cfm", "upload_bad_password.html");
    main->logBook().selectRow(2);
    main->EnviarleeQSL1->trigger();
    zvktest::waitFor([&] { return main->StatusBar1->panelText(3) == "ERROR eQSL"; }, 30000);
    ASSERT_EQ(main->StatusBar1->panelText(3), "ERROR eQSL");
    EXPECT_TRUE(eqslService.requests().last().contains("%3CCALL%3A6%3EEA2BBB%20"));
    EXPECT_TRUE(eqslService.requests().last().contains("Thank%20You%20for%20this%20QSO%2C%2073"));
    // A double click on the status bar shows the reply without its markup.
    QTest::mouseDClick(main->StatusBar1, Qt::LeftButton);
    ASSERT_FALSE(prompter.messages.isEmpty());
    EXPECT_TRUE(prompter.messages.last().contains("Error: No match on eQSL_User/eQSL_Pswd"));
    EXPECT_FALSE(prompter.messages.last().contains("<"));
    EXPECT_EQ(main->logBook().grid().cell(logcol::EqslEn, 2), "");

    eqslService.replyRecorded("/qslcard/importADIF.cfm", "upload_added.html");
    main->EnviarleeQSL1->trigger();
    zvktest::waitFor([&] { return main->logBook().grid().cell(logcol::EqslEn, 2) == "Y"; }, 30000);
    EXPECT_EQ(main->logBook().grid().cell(logcol::EqslEn, 2), "Y");
    EXPECT_EQ(main->logBook().grid().cell(logcol::QslVia, 2), "Digital");
    EXPECT_EQ(main->StatusBar1->panelText(3), "eQSL Enviada a EA4ZZ ");
    // The mark reached the log's file.
    StringGrid g(logcol::kCount, 2);
    ASSERT_TRUE(gridfile::load(g, temp.file("logs/DIA.zvd")).ok());
    EXPECT_EQ(g.cell(logcol::EqslEn, 2), "Y");
}

} // namespace

TEST_F(Program, ExternalProgramsLogIntoTheOpenLogAndAddedContactsAreForwarded)
{
    auto until = [](const std::function<bool()> &done) {
        zvktest::waitFor(done, 30000);
        return done();
    };
    QUdpSocket forwarded;
    ASSERT_TRUE(forwarded.bind(QHostAddress::LocalHost, 0));
    const auto [udpPort, tcpPort] = startListening({{"UDPPuertoEnvio", QString::number(forwarded.localPort())}});
    ASSERT_NE(main, nullptr);
    main->CheckBox1->setChecked(false);
    const int rows = main->StringGrid1->rowCount();

    EXPECT_EQ(main->StatusBar1->panelText(4), "API Escuchando (solo este equipo)");
    main->EnviaUDP1->trigger();
    EXPECT_EQ(main->StatusBar1->panelText(3), "Envío UDP Activo");

    QUdpSocket program;
    program.writeDatagram("<call:6>n0call <band:3>20m <mode:4>MFSK <submode:3>FT4 <qso_date:8>20250819 "
                          "<time_on:6>101500 <rst_sent:3>-05 <rst_rcvd:3>-09 <freq:9>14.074150 <comment:5>cq dx",
                          QHostAddress::LocalHost, udpPort);
    ASSERT_TRUE(until([&] { return main->StringGrid1->rowCount() == rows + 1; }));
    const int r = rows - 1;
    EXPECT_EQ(main->StringGrid1->cell(logcol::Distintivo, r), "N0CALL");
    EXPECT_EQ(main->StringGrid1->cell(logcol::Modo, r), "FT4");
    EXPECT_EQ(main->StringGrid1->cell(logcol::Fecha, r), "2025/08/19");
    EXPECT_EQ(main->StringGrid1->cell(logcol::Comentarios, r), "CQ DX");
    EXPECT_EQ(main->StringGrid1->cell(logcol::Frecuencia, r), "14074.15");

    ASSERT_TRUE(until([&] { return forwarded.hasPendingDatagrams(); }));
    QByteArray d(forwarded.pendingDatagramSize(), 0);
    forwarded.readDatagram(d.data(), d.size());
    EXPECT_TRUE(d.startsWith("<BAND:3>20M <CALL:6>N0CALL <FREQ:8>14.07415 <MODE:3>FT4 <QSO_DATE:8>20250819 "
                             "<TIME_ON:6>101500"))
        << d.toStdString();
    EXPECT_TRUE(d.endsWith("<EOR>"));

    // Over TCP, split on <EOR>, then the tick off closes the listeners.
    QTcpSocket tcp;
    tcp.connectToHost(QHostAddress::LocalHost, tcpPort);
    ASSERT_TRUE(tcp.waitForConnected(10000));
    tcp.write("<CALL:5>EA4ZZ <BAND:3>40M <MODE:3>SSB <RST_SENT:2>59 <RST_RCVD:2>59 <FREQ:5>7.150 <EOR>");
    ASSERT_TRUE(until([&] { return main->StringGrid1->rowCount() == rows + 2; }));
    EXPECT_EQ(main->StringGrid1->cell(logcol::Distintivo, rows), "EA4ZZ");
    EXPECT_EQ(main->StringGrid1->cell(logcol::Frecuencia, rows), "7150");

    const int balloons = main->TrayIcon1->balloonsShown();
    main->PermitirQSOExterno1->trigger();
    EXPECT_EQ(main->StatusBar1->panelText(4), "API Desactivado");
    // The tray says so too.
    EXPECT_EQ(main->TrayIcon1->balloonsShown(), balloons + 1);
    EXPECT_TRUE(main->TrayIcon1->isVisible());
    EXPECT_EQ(main->TrayIcon1->balloonTitle(), "ZVKDesktop (conexiones)");
    EXPECT_EQ(main->TrayIcon1->balloonText(), "API desactivado...");
    QTcpSocket late;
    late.connectToHost(QHostAddress::LocalHost, tcpPort);
    // Refused at once, not merely unanswered: nothing listens there.
    EXPECT_FALSE(late.waitForConnected(30000));
    EXPECT_EQ(late.error(), QAbstractSocket::ConnectionRefusedError);
}

// A contact JTDX sends over TCP with its locator: the contact panel shows the distance from
// the station to that locator, the contact is logged as FT4 at its own moment. The same
// contact as a datagram keeps only the locator.
TEST_F(Program, LocatorReceivedOverTcpShowsItsDistance)
{
    auto until = [](const std::function<bool()> &done) {
        zvktest::waitFor(done, 30000);
        return done();
    };
    const auto [udpPort, tcpPort] = startListening({{"Latitud", "40.4"}, {"Longitud", "-3.7"}});
    ASSERT_NE(main, nullptr);
    const int rows = main->StringGrid1->rowCount();
    QFile f(zvktest::testsPath("/exchange/fixtures/jtdx_ft4_tcp_log.txt"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray jtdx = f.readAll();
    const std::optional<QString> km = distanciakm(u"JO62", u"40.4", u"-3.7");
    ASSERT_TRUE(km && km->endsWith(" Km"));

    main->Label7->setText("--");
    QTcpSocket tcp;
    tcp.connectToHost(QHostAddress::LocalHost, tcpPort);
    ASSERT_TRUE(tcp.waitForConnected(10000));
    tcp.write(jtdx);
    ASSERT_TRUE(until([&] { return main->StringGrid1->rowCount() == rows + 1; }));
    const int r = rows - 1;
    EXPECT_EQ(main->StringGrid1->cell(logcol::Distintivo, r), "DF5GO");
    EXPECT_EQ(main->StringGrid1->cell(logcol::Modo, r), "FT4");
    EXPECT_EQ(main->StringGrid1->cell(logcol::Locator, r), "JO62");
    EXPECT_EQ(main->StringGrid1->cell(logcol::UNIX, r), "1673783640"); // 2023/01/15 11:54, not 14:07
    EXPECT_EQ(main->Label7->text(), *km);

    main->Label7->setText("--");
    QUdpSocket program;
    QByteArray datagram = jtdx;
    datagram.replace("DF5GO", "DF6GO");
    program.writeDatagram(datagram, QHostAddress::LocalHost, udpPort);
    ASSERT_TRUE(until([&] { return main->StringGrid1->rowCount() == rows + 2; }));
    EXPECT_EQ(main->StringGrid1->cell(logcol::Locator, rows), "JO62");
    EXPECT_NE(main->Label7->text(), *km);
}

// In a log with its own exchange and the contest panel hidden, the exchange typed for a
// contact stays in its field after the add; a contact received afterwards from another
// program carries only its own fields: its reports as they came, no exchange.
TEST_F(Program, AReceivedContactCarriesNoExchangeLeftInTheField)
{
    const quint16 tcpPort = startListening().tcp;
    ASSERT_NE(main, nullptr);
    main->contest.intercambio = "numeral";
    main->Edit5->setEnabled(true);
    ASSERT_TRUE(main->Panel11->isHidden());
    const int rows = main->StringGrid1->rowCount();

    zvktest::typeInto(main->Edit1, "EA4ABC");
    main->Edit2->setText("59");
    main->Edit3->setText("59");
    zvktest::typeInto(main->Edit5, "77");
    zvktest::clickThroughWindowSystem(main->SpeedButton1);
    ASSERT_EQ(main->StringGrid1->rowCount(), rows + 1);
    EXPECT_EQ(main->StringGrid1->cell(logcol::RstR, rows - 1), "59 077");
    EXPECT_EQ(main->Edit5->text(), "077");

    QTcpSocket program;
    program.connectToHost(QHostAddress::LocalHost, tcpPort);
    ASSERT_TRUE(program.waitForConnected(10000));
    program.write("<command:3>Log <parameters:76><CALL:5>DL1AB <BAND:3>20M <MODE:3>FT8 <RST_SENT:3>-10 "
                  "<RST_RCVD:3>-12 <EOR> ");
    zvktest::waitFor([&] { return main->StringGrid1->rowCount() == rows + 2; }, 30000);
    ASSERT_EQ(main->StringGrid1->rowCount(), rows + 2);
    EXPECT_EQ(main->StringGrid1->cell(logcol::Distintivo, rows), "DL1AB");
    EXPECT_EQ(main->StringGrid1->cell(logcol::RstR, rows), "-12");
    EXPECT_EQ(main->StringGrid1->cell(logcol::RstE, rows), "-10");
    EXPECT_EQ(main->Edit5->text(), "077"); // the operator's field is left as it was
    main->PermitirQSOExterno1->trigger();
}

namespace {
// The rows of the grid file on disk (-1 when it cannot be read).
int rowsOnDisk(const QString &path)
{
    zvk::StringGrid onDisk;
    return zvk::gridfile::load(onDisk, path).ok() ? onDisk.rowCount() : -1;
}
} // namespace

// A burst of contacts from other programs is logged whole and the log file is written for
// a short burst, not once per contact; a burst that lasts past the hold's bound is saved
// while it runs. The hold's clock is the test's: frozen, every burst is short; moved on at
// every save asked for, the bound is passed within a few contacts. A short burst of
// datagrams is one save on a calm machine, but on a loaded one the listener's thread may
// pause longer than the quiet gap in the middle of it: a few saves, the last holding every
// contact (a burst that arrives whole is saved exactly once, below).
TEST_F(Program, BurstOfExternalContactsIsSavedOnceOrEveryFewSeconds)
{
    const quint16 udpPort = startListening().udp;
    ASSERT_NE(main, nullptr);
    main->CheckBox1->setChecked(false);
    struct Case
    {
        const char *what;
        qint64 step; // how far the clock moves at each look
    };
    const Case cases[] = {{"short burst", 0}, {"long burst", zvk::GridSaveHold::kMaxHoldMs / 2}};
    int burstNo = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        qint64 now = 0;
        zvk::GridSaveHold::setClock([&now, step = c.step] { return now += step; });
        const int rows = main->StringGrid1->rowCount();
        const int savesBefore = zvk::gridSavesRun();

        constexpr int kBurst = 300;
        QUdpSocket program;
        // The long burst comes in three parts, each once the one before is in: contacts are
        // added faster than a burst of datagrams takes to come, so a burst sent at once can
        // go in within one slice, and be saved once whatever the hold's clock says.
        const int parts = c.step == 0 ? 1 : 3;
        for (int i = 0; i < kBurst; ++i) {
            const QByteArray call = QStringLiteral("EA%1ZZ%2").arg(i % 10).arg(burstNo * kBurst + i).toLatin1();
            program.writeDatagram("<call:" + QByteArray::number(call.size()) + ">" + call
                                      + " <band:3>20m <mode:3>FT8 <qso_date:8>20250819 <time_on:6>101500 <eor>",
                                  QHostAddress::LocalHost, udpPort);
            if ((i + 1) % (kBurst / parts) == 0 && i + 1 < kBurst)
                zvktest::waitFor([&] { return main->StringGrid1->rowCount() == rows + i + 1; }, 60000);
        }
        ++burstNo;
        // The burst has ended once every contact is in and the hold let its last save go.
        zvktest::waitFor([&] { return main->StringGrid1->rowCount() == rows + kBurst; }, 60000);
        ASSERT_EQ(main->StringGrid1->rowCount(), rows + kBurst);
        // A save is counted on the event loop once its file is written.
        const int leastSaves = savesBefore + (c.step == 0 ? 1 : 2);
        zvk::StringGrid onDisk;
        zvktest::waitFor([&] {
            return zvk::gridfile::load(onDisk, temp.file("logs/DIA.zvd")).ok() && onDisk.rowCount() == rows + kBurst
                   && zvk::gridSavesRun() >= leastSaves;
        }, 30000);
        EXPECT_EQ(onDisk.rowCount(), rows + kBurst);
        if (c.step == 0) {
            EXPECT_GE(zvk::gridSavesRun(), savesBefore + 1);
            EXPECT_LE(zvk::gridSavesRun(), savesBefore + kBurst / 10) << "saved nearly once per contact";
        } else {
            EXPECT_GE(zvk::gridSavesRun(), savesBefore + 2);
        }
    }
    zvk::GridSaveHold::setClock({});
    // Another contact later is saved on its own.
    const int savesBefore = zvk::gridSavesRun();
    QUdpSocket program;
    program.writeDatagram("<call:6>dl1abc <band:3>40m <mode:3>SSB <eor>", QHostAddress::LocalHost, udpPort);
    zvktest::waitFor([&] { return zvk::gridSavesRun() > savesBefore; }, 30000);
    EXPECT_EQ(zvk::gridSavesRun(), savesBefore + 1);
    main->PermitirQSOExterno1->trigger();
}

// A short burst that is already there when the program reads it (one write on a TCP
// connection) is saved exactly once, whatever the machine's speed.
TEST_F(Program, AShortBurstThatArrivesWholeIsSavedOnce)
{
    const quint16 tcpPort = startListening().tcp;
    ASSERT_NE(main, nullptr);
    main->CheckBox1->setChecked(false);
    zvk::GridSaveHold::setClock([] { return qint64(0); }); // never past the hold's bound
    const auto realClock = qScopeGuard([] { zvk::GridSaveHold::setClock({}); });
    const int rows = main->StringGrid1->rowCount();
    const int savesBefore = zvk::gridSavesRun();

    constexpr int kBurst = 30;
    QByteArray records;
    for (int i = 0; i < kBurst; ++i) {
        const QByteArray call = QStringLiteral("EA%1ZZ%2").arg(i % 10).arg(i).toLatin1();
        const QByteArray parameters = "<call:" + QByteArray::number(call.size()) + ">" + call
                                      + " <band:3>20m <mode:3>FT8 <qso_date:8>20250819 <time_on:6>101500 <eor>";
        records += "<command:3>Log <parameters:" + QByteArray::number(parameters.size()) + ">" + parameters + " ";
    }
    QTcpSocket program;
    program.connectToHost(QHostAddress::LocalHost, tcpPort);
    ASSERT_TRUE(program.waitForConnected(30000));
    program.write(records);
    // Every byte is in the program's receive buffer before its event loop runs again.
    while (program.bytesToWrite() > 0)
        ASSERT_TRUE(program.waitForBytesWritten(30000));
    zvktest::waitFor([&] { return zvk::gridSavesRun() > savesBefore; }, 60000);
    ASSERT_EQ(main->StringGrid1->rowCount(), rows + kBurst);
    EXPECT_EQ(zvk::gridSavesRun(), savesBefore + 1);
    EXPECT_EQ(rowsOnDisk(temp.file("logs/DIA.zvd")), rows + kBurst);
    main->PermitirQSOExterno1->trigger();
}

// A burst received from another program or from a station of the link moves the log
// grid's selection once per slice of contacts added, not once per contact, and ends on its
// last contact; every contact is in the grid and in the file. Both senders are TCP peers
// on this machine that write their whole burst at once.
TEST_F(Program, AReceivedBurstMovesTheGridsSelectionOncePerSlice)
{
    const quint16 linkPort = freeTcpPort();
    const quint16 apiPort = startListening({{"EnlaceSoloLocal", "TRUE"}, {"EnlacePuerto", QString::number(linkPort)}}).tcp;
    ASSERT_NE(main, nullptr);
    main->CheckBox1->setChecked(false);
    main->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
    zvk::StringGridView *view = main->StringGrid1View;
    constexpr int kBurst = 2000;
    const auto field = [](const char *name, const QByteArray &v) {
        return "<" + QByteArray(name) + ":" + QByteArray::number(v.size()) + ">" + v + " ";
    };
    struct Case
    {
        const char *what;
        std::function<quint16()> open;
        std::function<QByteArray(const QByteArray &call)> record;
    };
    const Case cases[] = {
        {"external program", [&] { return apiPort; },
         [&](const QByteArray &call) {
             return field("call", call) + field("band", "20m") + field("mode", "FT8") + field("rst_sent", "-05")
                    + field("rst_rcvd", "-09") + "<eor>";
         }},
        {"station link", [&] {
             main->Master1->trigger();
             return linkPort;
         },
         [&](const QByteArray &call) {
             const QByteArray inner = field("BAND", "40M") + field("CALL", call) + field("FREQ", "7074") + field("MODE", "FT8")
                                      + field("QSO_DATE", "2025/08/19") + field("TIME_ON", "10:05") + field("RST_SENT", "59")
                                      + field("RST_RCVD", "57") + field("OPERATOR", "") + "<EOR>";
             return "<COMMAND:3>Log " + field("parameters", inner);
         }},
    };
    int burstNo = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const quint16 port = c.open();
        const int rows = main->StringGrid1->rowCount();
        QByteArray stream;
        QByteArray lastCall;
        for (int i = 0; i < kBurst; ++i) {
            lastCall = "EA" + QByteArray::number(i % 10) + "B" + QByteArray::number(burstNo) + "X" + QByteArray::number(i);
            stream += c.record(lastCall);
        }
        ++burstNo;
        int moves = 0;
        const QMetaObject::Connection counting = QObject::connect(
            view->selectionModel(), &QItemSelectionModel::currentRowChanged, [&] { ++moves; });
        QTcpSocket sender;
        sender.connectToHost(QHostAddress::LocalHost, port);
        ASSERT_TRUE(sender.waitForConnected(30000));
        sender.write(stream);
        zvktest::waitFor([&] { return main->StringGrid1->rowCount() == rows + kBurst; }, 120000);
        QObject::disconnect(counting);
        ASSERT_EQ(main->StringGrid1->rowCount(), rows + kBurst);
        const int last = rows + kBurst - 2;
        EXPECT_EQ(main->StringGrid1->cell(zvk::logcol::Distintivo, last), QString::fromLatin1(lastCall));
        zvktest::waitFor([&] { return view->currentIndex().row() == last; }, 30000);
        EXPECT_EQ(view->currentIndex().row(), last);
        EXPECT_GE(moves, 1);
        EXPECT_LE(moves, kBurst / 20) << "the selection moved for nearly every contact";
        zvktest::waitFor([&] { return rowsOnDisk(temp.file("logs/DIA.zvd")) == rows + kBurst; }, 60000);
        EXPECT_EQ(rowsOnDisk(temp.file("logs/DIA.zvd")), rows + kBurst);
    }
    main->Desactivado1->trigger();
    main->PermitirQSOExterno1->trigger();
}

// What the open log refuses from another program is told in the main window's notice, in
// red, and adds nothing: a malformed record (no call) and one the add road refuses (a report
// of one character, its field marked). The refused record leaves none of its date, time,
// comment or locator for the contact the operator types next.
TEST_F(Program, RefusedExternalRecordsAreToldAndAddNothing)
{
    const auto ports = startListening();
    ASSERT_NE(main, nullptr);
    main->CheckBox1->setChecked(false);
    const int rows = main->StringGrid1->rowCount();
    ASSERT_TRUE(main->Label39->isHidden());

    QTcpSocket tcp;
    tcp.connectToHost(QHostAddress::LocalHost, ports.tcp);
    ASSERT_TRUE(tcp.waitForConnected(10000));
    tcp.write("<band:3>20m <mode:3>FT8 <eor>");
    zvktest::waitFor([&] { return !main->Label39->isHidden(); }, 30000);
    ASSERT_FALSE(main->Label39->isHidden());
    EXPECT_EQ(main->Label39->text(), "Registro externo rechazado: Registro sin indicativo");

    main->Label39->hide();
    QUdpSocket program;
    program.writeDatagram("<call:5>dl1ab <rst_sent:2>59 <rst_rcvd:1>5 <qso_date:8>20240101 <time_on:4>0101 "
                          "<comment:7>pending <gridsquare:4>aa00 <eor>",
                          QHostAddress::LocalHost, ports.udp);
    zvktest::waitFor([&] { return !main->Label39->isHidden(); }, 30000);
    ASSERT_FALSE(main->Label39->isHidden());
    EXPECT_EQ(main->Label39->text(), "QSO externo rechazado: DL1AB");
    EXPECT_EQ(main->StringGrid1->rowCount(), rows);

    // The operator's own contact, typed.
    main->Edit1->clear();
    zvktest::typeInto(main->Edit1, "EA4TYP");
    main->Edit2->setText("59");
    main->Edit3->setText("59");
    zvktest::clickThroughWindowSystem(main->SpeedButton1);
    ASSERT_EQ(main->StringGrid1->rowCount(), rows + 1);
    const int r = rows - 1;
    EXPECT_EQ(main->StringGrid1->cell(logcol::Distintivo, r), "EA4TYP");
    EXPECT_EQ(main->StringGrid1->cell(logcol::Fecha, r), "2024/03/05");
    EXPECT_EQ(main->StringGrid1->cell(logcol::UTC, r), "14:07");
    EXPECT_EQ(main->StringGrid1->cell(logcol::Comentarios, r), "");
    EXPECT_EQ(main->StringGrid1->cell(logcol::Locator, r), "");
    main->PermitirQSOExterno1->trigger();
}

// Another program's contacts on any band of the ADIF table are logged, whether the log's
// band list has the band or not (630M from WSJT-X, 2190M, 902 MHz, ADIF's "1.25cm" as the
// log's "1.5CM"). A frequency in no band, without a band, is refused with its frequency
// named, never logged on the band the panel shows. A refused record leaves nothing behind:
// the next record without a frequency is not logged with the refused one's.
TEST_F(Program, EveryAdifBandIsLoggedAndAFrequencyInNoBandIsRefused)
{
    const auto ports = startListening();
    ASSERT_NE(main, nullptr);
    main->CheckBox1->setChecked(false);
    ASSERT_FALSE(main->logBook().bands().contains("630M"));
    int rows = main->StringGrid1->rowCount();
    QTcpSocket tcp;
    tcp.connectToHost(QHostAddress::LocalHost, ports.tcp);
    ASSERT_TRUE(tcp.waitForConnected(10000));
    auto send = [&](const QByteArray &fields) {
        main->Label39->hide();
        tcp.write(fields + " <qso_date:8>20250819 <time_on:6>101500 <eor>");
        zvktest::waitFor([&] { return !main->Label39->isHidden(); }, 30000);
        EXPECT_FALSE(main->Label39->isHidden()) << fields.constData();
    };
    struct Case { const char *fields, *band, *frequency; };
    const Case added[] = {
        {"<call:6>ea4zzz <band:4>630m <freq:8>0.475000 <mode:3>FT8 <rst_sent:3>-05 <rst_rcvd:3>-09", "630M", "475"},
        {"<call:5>dl1ab <band:5>2190m <freq:6>0.1365 <mode:2>CW <rst_sent:3>599 <rst_rcvd:3>599", "2190M", "136.5"},
        {"<call:5>w1aw <freq:7>902.100 <mode:3>SSB <rst_sent:2>59 <rst_rcvd:2>59", "33CM", "902100"},
        {"<call:5>ok1ab <band:6>1.25cm <freq:9>24048.100 <mode:2>CW <rst_sent:3>599 <rst_rcvd:3>599", "1.5CM",
         "24048100"},
        {"<call:5>k1abc <band:5>1.25m <freq:7>222.100 <mode:2>FM <rst_sent:2>59 <rst_rcvd:2>59", "1.25M", "222100"},
        // 40.680 MHz lies in ADIF's 8 m band.
        {"<call:5>ea4aa <freq:6>40.680 <mode:2>CW <rst_sent:3>599 <rst_rcvd:3>599", "8M", "40680"},
        {"<call:5>ea4bb <band:3>15m <freq:6>21.074 <mode:3>FT8 <rst_sent:3>-01 <rst_rcvd:3>-02", "15M", "21074"},
    };
    for (const Case &c : added) {
        send(c.fields);
        ASSERT_EQ(main->StringGrid1->rowCount(), rows + 1) << c.fields << " " << main->Label39->text().toStdString();
        EXPECT_EQ(main->StringGrid1->cell(logcol::Banda, rows - 1), QLatin1String(c.band)) << c.fields;
        EXPECT_EQ(main->StringGrid1->cell(logcol::Frecuencia, rows - 1), QLatin1String(c.frequency)) << c.fields;
        ++rows;
    }

    // Right after the 15M contact: 46 MHz, in no band, without a band.
    send("<call:5>ea4cc <freq:6>46.000 <mode:2>CW <rst_sent:3>599 <rst_rcvd:3>599");
    EXPECT_EQ(main->Label39->text(), "Registro externo rechazado: Frecuencia fuera de banda: 46.000 MHz");
    EXPECT_EQ(main->StringGrid1->rowCount(), rows);
    // A record the add road refuses (a report of one character) on 630M.
    send("<call:5>ea4dd <band:4>630m <freq:5>0.475 <mode:2>CW <rst_sent:3>599 <rst_rcvd:1>5");
    EXPECT_EQ(main->Label39->text(), "QSO externo rechazado: EA4DD");
    EXPECT_EQ(main->StringGrid1->rowCount(), rows);
    EXPECT_EQ(main->ComboBox1->currentText(), "15M");
    EXPECT_EQ(main->Edit4->text(), "21074");
    // A text that is no band is refused too.
    send("<call:5>ea4ee <band:3>SSB <mode:2>CW <rst_sent:3>599 <rst_rcvd:3>599");
    EXPECT_EQ(main->Label39->text(), "QSO externo rechazado: EA4EE");
    EXPECT_EQ(main->StringGrid1->rowCount(), rows);
    EXPECT_EQ(main->ComboBox1->currentText(), "15M");
    // The next record without a frequency has the 15M contact's band and frequency.
    send("<call:5>ea4ff <mode:3>FT8 <rst_sent:3>-03 <rst_rcvd:3>-04");
    ASSERT_EQ(main->StringGrid1->rowCount(), rows + 1);
    EXPECT_EQ(main->StringGrid1->cell(logcol::Banda, rows - 1), "15M");
    EXPECT_EQ(main->StringGrid1->cell(logcol::Frecuencia, rows - 1), "21074");
    main->PermitirQSOExterno1->trigger();
}

// Another program's contact with a date and time out of range is logged with them as they
// came, for the operator to correct, as the import and the station link keep them.
TEST_F(Program, EdgeDatesFromAnotherProgramAreKept)
{
    const quint16 udpPort = startListening().udp;
    ASSERT_NE(main, nullptr);
    main->CheckBox1->setChecked(false);
    const int rows = main->StringGrid1->rowCount();
    QUdpSocket program;
    program.writeDatagram("<call:5>ea4zz <band:3>20m <mode:3>FT8 <qso_date:8>23001340 <time_on:4>2561 "
                          "<rst_sent:3>-05 <rst_rcvd:3>-09 <eor>",
                          QHostAddress::LocalHost, udpPort);
    zvktest::waitFor([&] { return main->StringGrid1->rowCount() == rows + 1; }, 30000);
    ASSERT_EQ(main->StringGrid1->rowCount(), rows + 1);
    EXPECT_EQ(main->StringGrid1->cell(logcol::Distintivo, rows - 1), "EA4ZZ");
    EXPECT_EQ(main->StringGrid1->cell(logcol::Fecha, rows - 1), "2300/13/40");
    EXPECT_EQ(main->StringGrid1->cell(logcol::UTC, rows - 1), "25:61");
    EXPECT_FALSE(main->Label39->text().startsWith("Registro externo rechazado"));
    main->PermitirQSOExterno1->trigger();
}

// WSJT-X pointed at the interface: its heartbeats, status, decodes and "QSO logged"
// messages say nothing at all; its "Logged ADIF" message is the contact, and the notice
// says it was added.
TEST_F(Program, WsjtxTrafficAddsItsLoggedContactWithoutNotices)
{
    const quint16 udpPort = startListening().udp;
    ASSERT_NE(main, nullptr);
    main->CheckBox1->setChecked(false);
    const int rows = main->StringGrid1->rowCount();
    auto message = [](quint32 type, const std::function<void(QDataStream &)> &fields) {
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_5_4);
        out << quint32(0xadbccbda) << quint32(2) << type << QByteArray("WSJT-X");
        fields(out);
        return bytes;
    };
    QUdpSocket wsjtx;
    const QByteArray heartbeat =
        message(0, [](QDataStream &o) { o << quint32(3) << QByteArray("2.6.1") << QByteArray("a1b2c3"); });
    const QByteArray decode = message(2, [](QDataStream &o) {
        o << true << QTime(10, 15, 0) << qint32(-12) << 0.2 << quint32(1500) << QByteArray("~")
          << QByteArray("CQ N0CALL FN42") << false << false;
    });
    const QByteArray logged = message(5, [](QDataStream &o) {
        const QDateTime on(QDate(2025, 8, 19), QTime(10, 15), Qt::UTC);
        o << on.addSecs(60) << QByteArray("N0CALL") << QByteArray("FN42") << quint64(14074000) << QByteArray("FT8")
          << QByteArray("-05") << QByteArray("-09") << QByteArray("100") << QByteArray() << QByteArray() << on
          << QByteArray("EA4ZZZ") << QByteArray("EA4ZZZ") << QByteArray("IN80") << QByteArray() << QByteArray()
          << QByteArray();
    });
    for (const QByteArray &d : {heartbeat, decode, heartbeat, logged})
        wsjtx.writeDatagram(d, QHostAddress::LocalHost, udpPort);
    wsjtx.writeDatagram(message(12, [](QDataStream &o) {
                            o << QByteArray("\n<adif_ver:5>3.1.0\n<programid:6>WSJT-X\n<EOH>\n<call:6>N0CALL "
                                            "<gridsquare:4>FN42 <mode:3>FT8 <rst_sent:3>-05 <rst_rcvd:3>-09 "
                                            "<qso_date:8>20250819 <time_on:6>101500 <band:3>20m "
                                            "<freq:9>14.074000 <EOR>");
                        }),
                        QHostAddress::LocalHost, udpPort);
    zvktest::waitFor([&] { return main->StringGrid1->rowCount() == rows + 1; }, 30000);
    ASSERT_EQ(main->StringGrid1->rowCount(), rows + 1);
    EXPECT_EQ(main->StringGrid1->cell(logcol::Distintivo, rows - 1), "N0CALL");
    EXPECT_EQ(main->StringGrid1->cell(logcol::Fecha, rows - 1), "2025/08/19");
    EXPECT_EQ(main->Label39->text(), QString::fromUtf8("QSO Añadido"));
    // A heartbeat afterwards leaves the confirmation as it is.
    wsjtx.writeDatagram(heartbeat, QHostAddress::LocalHost, udpPort);
    wsjtx.writeDatagram("<call:0> <eor>", QHostAddress::LocalHost, udpPort); // a refusal to wait for
    zvktest::waitFor([&] { return main->Label39->text() != QString::fromUtf8("QSO Añadido"); }, 30000);
    EXPECT_EQ(main->Label39->text(), "Registro externo rechazado: Registro sin indicativo");
    EXPECT_EQ(main->StringGrid1->rowCount(), rows + 1);
    main->PermitirQSOExterno1->trigger();
}

// PSK Reporter from the program: with the digital-modes window showing and its box ticked, a
// contact added in the main window and a macro calling CQ are reported, on the frequency
// typed in kHz (with a decimal comma) as hertz; closing the window
// sends what was batched. The datagrams that reach a socket on 127.0.0.1 are read by the
// IPFIX reader written apart from the encoder.
TEST_F(Program, AddedContactsAndCqMacrosReachPskReporter)
{
    writeLog({"EA1AAA"});
    QUdpSocket collector;
    ASSERT_TRUE(collector.bind(QHostAddress::LocalHost, 0));
    key("PSKReporterHost", "127.0.0.1");
    key("PSKReporterPort", QString::number(collector.localPort()));
    key("pskrmap", "true");
    key("Callsign", "EA4ZZ");
    key("Locator", "IN80DK");
    start();
    ASSERT_TRUE(main->logBook().open(temp.file("logs/DIA.zde")).log);
    TForm11 *digi = ctx.forms.Form11;
    ASSERT_NE(digi, nullptr);
    ASSERT_TRUE(digi->pskrmap->CheckBox1->isChecked());
    digi->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(digi));

    main->Panel3->setEnabled(true);
    main->CheckBox1->setChecked(false);
    main->MaskEdit1->setText("14:07");
    main->MaskEdit2->setText("2024/03/05");
    main->ComboBox1->setCurrentText("40M");
    main->ComboBox2->setCurrentText("PSK");
    main->Edit4->setText("7042,5"); // kHz typed with a decimal comma
    main->Edit1->setText("DL1AB");
    main->Edit2->setText("599");
    main->Edit3->setText("599");
    const int rows = main->StringGrid1->rowCount();
    main->SpeedButton1Click();
    ASSERT_EQ(main->StringGrid1->rowCount(), rows + 1);

    digi->macroSet.texts[1] = QStringLiteral("CQ CQ de <MIINDI>");
    QTest::mouseClick(digi->macros[1], Qt::LeftButton);
    digi->close();

    QStringList files;
    zvktest::waitFor([&] {
        while (collector.hasPendingDatagrams()) {
            QByteArray d(qMax<qint64>(collector.pendingDatagramSize(), 0), 0);
            d.truncate(qMax<qint64>(collector.readDatagram(d.data(), d.size()), 0));
            const QString name = QStringLiteral("psk%1.bin").arg(files.size());
            QFile f(temp.file(name));
            if (f.open(QIODevice::WriteOnly))
                f.write(d);
            files << temp.file(name);
        }
        return files.size() == 2;
    }, 30000);
    // The two reports name different receiver information (the macro's message travels as
    // the antenna), so each went in a message of its own.
    ASSERT_EQ(files.size(), 2);
    QProcess reader;
    reader.start("/usr/bin/python3", QStringList{zvktest::testsPath("/services/ipfix_reader.py")} + files
                                         + QStringList{"--receiver", "EA4ZZ", "IN80DK", "--report", "DL1AB,PSK,7042500,",
                                                       "--report", "EA4ZZ,PSK,7042500,IN80DK"});
    ASSERT_TRUE(reader.waitForFinished(60000));
    const QString json = QString::fromUtf8(reader.readAllStandardOutput());
    EXPECT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().toStdString() << json.toStdString();
    EXPECT_TRUE(json.contains("\"antennaInformation\": \"CQ de EA4ZZ in IN80DK\"")) << json.toStdString();
    EXPECT_EQ(ctx.config->leekey("pskrmap"), "true");
}
