// The station link in the running program, chosen from the menu "Sincronizar" and the
// address dialog through the window system: as master with a scripted slave on 127.0.0.1,
// and as slave of a scripted master that also serves its log book over FTP (pyftpdlib).
#include "app/startup_sequence.h"
#include "core/grid_file.h"
#include "core/log_columns.h"
#include "core/logbook.h"
#include "core/windows/logbook_browser.h"
#include "core/windows/main_window.h"
#include "platform/ini_file.h"
#include "services/station_link.h"
#include "services/station_link_ftp.h"
#include "services/windows/station_link_window.h"
#include "services/windows/station_link_wiring.h"
#include "support/logbook_fixtures.h"
#include "support/program_fixture.h"
#include "support/python_peer.h"
#include "support/typing.h"
#include "support/window_fixture.h"
#include "support/source_paths.h"

#include <QAction>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <utility>

using namespace zvk;
using namespace zvk::services;
using zvktest::waitFor;

namespace {

// Reads the link's messages off a scripted peer's socket (a plain text is whole once the
// socket has been quiet for the link's gap).
struct Peer
{
    QTcpSocket *socket = nullptr;
    LinkMessageReader reader{kMaxLinkLogTextBytes, kMaxLinkLogTextBytes};
    QElapsedTimer quiet;
    QList<QByteArray> got;
    bool waitMessages(int n)
    {
        waitFor(
            [&] {
                if (socket && socket->bytesAvailable()) {
                    reader.append(socket->readAll());
                    quiet.start();
                }
                QByteArray m;
                while (reader.next(&m))
                    got << m;
                if (reader.waitsForQuiet() && quiet.isValid() && quiet.elapsed() >= kLinkReceiptGapMs
                    && reader.flush(&m))
                    got << m;
                return got.size() >= n;
            },
            30000);
        return got.size() >= n;
    }
    // As the link sends: the bytes alone.
    void send(const QByteArray &m)
    {
        socket->write(m);
        socket->flush();
    }
};

QByteArray record(const char *call)
{
    TimedContact c;
    c.band = "40M";
    c.call = QString::fromLatin1(call);
    c.frequency = "7074";
    c.mode = "FT8";
    c.date = "2025/08/19";
    c.time = "10:05";
    c.rstSent = "59";
    c.rstReceived = "57";
    return linkRecord(c);
}

quint16 freePort()
{
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    return s.serverPort();
}

class LinkProgram : public zvktest::ProgramTest
{
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        key("EnlaceSoloLocal", "TRUE");
    }
    void start(const QStringList &calls)
    {
        ASSERT_TRUE(zvktest::writeLogBook(temp.file("logs/DIA.zde"), calls));
        startProgram();
        ASSERT_NE(main, nullptr);
        ASSERT_TRUE(main->logBook().open(temp.file("logs/DIA.zde")).log);
        main->Master1->setEnabled(true); // as opening a log from the browser leaves it
        main->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
    }
    void choose(QAction *item)
    {
        zvktest::chooseFromMenu(main->Sincronizar1, item, main->mapToGlobal(QPoint(40, 40)));
    }
    bool synchronising() const { return main->Sincronizar1->menuAction()->isChecked(); }
    bool told(const char *text) const
    {
        return prompter.messages.contains(QString::fromUtf8(text));
    }
    QString savedCall(int row) const
    {
        StringGrid g(logcol::kCount, 2);
        if (!gridfile::load(g, temp.file("logs/DIA.zvd")).ok() || row >= g.rowCount())
            return {};
        return g.cell(logcol::Distintivo, row);
    }
    void typeContact(const QString &call)
    {
        zvktest::typeInto(main->Edit1, call);
        main->Edit2->setText("59");
        main->Edit3->setText("57");
        main->MaskEdit1->setText("10:05");
        main->MaskEdit2->setText("2025/08/19");
        zvktest::clickThroughWindowSystem(main->SpeedButton1);
    }
};

} // namespace

TEST_F(LinkProgram, MasterSharesItsLogWithASlave)
{
    const quint16 port = freePort();
    const quint16 ftpPort = freePort();
    key("EnlacePuerto", QString::number(port));
    key("EnlaceFTPPuerto", QString::number(ftpPort));
    key("EnlaceFTPPuertoDatos", QString::number(freePort()));
    start({"EA1AAA"});
    EXPECT_TRUE(main->Desactivado1->isChecked());
    EXPECT_FALSE(synchronising());
    ASSERT_NE(action("ImportardesdeMaster1"), nullptr);
    EXPECT_FALSE(action("ImportardesdeMaster1")->isEnabled());

    choose(main->Master1);
    EXPECT_TRUE(main->Master1->isChecked());
    EXPECT_FALSE(main->Desactivado1->isChecked());
    EXPECT_TRUE(synchronising());
    EXPECT_TRUE(action("EstadoEnlace1")->text().contains("127.0.0.1"));
    EXPECT_TRUE(action("EstadoEnlace1")->text().contains(QString::number(port)));

    // The master's FTP server runs with it: a slave fetches the open log book whole.
    {
        zvktest::TempFolder slaveFolder;
        QDir(slaveFolder.path()).mkpath("logs");
        MasterFtpAccount account;
        account.host = QStringLiteral("127.0.0.1");
        account.port = ftpPort;
        auto fetch = std::async(std::launch::async, [&] {
            return fetchLogBook(account, QStringLiteral("DIA"), slaveFolder.file("logs"));
        });
        waitFor([&] { return fetch.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 60000);
        const ftpstore::Result fetched = fetch.get();
        ASSERT_TRUE(fetched.ok) << fetched.error.toStdString();
        for (const char *file : {"logs/DIA.zde", "logs/DIA.zvd"}) {
            QFile mine(temp.file(file)), theirs(slaveFolder.file(file));
            ASSERT_TRUE(mine.open(QIODevice::ReadOnly) && theirs.open(QIODevice::ReadOnly)) << file;
            EXPECT_EQ(mine.readAll(), theirs.readAll()) << file;
        }
    }

    // A slave connects: it is told, and gets the open log's configuration text.
    Peer slave;
    QTcpSocket socket;
    slave.socket = &socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    ASSERT_TRUE(slave.waitMessages(1));
    QFile zde(temp.file("logs/DIA.zde"));
    ASSERT_TRUE(zde.open(QIODevice::ReadOnly));
    EXPECT_EQ(slave.got.at(0), zde.readAll());

    // The slave's contact lands in the log and is saved; the entry fields stay as typed.
    // Its first message makes it a slave, and that is told.
    zvktest::typeInto(main->Edit1, "EA4");
    slave.send(record("DL1ABC"));
    waitFor([&] { return told("Un cliente se ha conectado al Master..."); });
    EXPECT_TRUE(told("Un cliente se ha conectado al Master..."));
    waitFor([&] { return main->StringGrid1->rowCount() == 4; }, 30000);
    ASSERT_EQ(main->StringGrid1->rowCount(), 4);
    EXPECT_EQ(main->StringGrid1->cell(logcol::Distintivo, 2), "DL1ABC");
    EXPECT_EQ(main->StringGrid1->cell(logcol::Numeral, 2), "00002");
    EXPECT_EQ(main->Edit1->text(), "EA4");
    waitFor([&] { return savedCall(2) == "DL1ABC"; }, 30000);
    EXPECT_EQ(savedCall(2), "DL1ABC");

    // A malformed record adds nothing and is told in the notice.
    slave.send("<COMMAND:3>Log <QSO_DATE:10>2025/08/19 <EOR>");
    waitFor([&] { return main->Label39->text().contains("rechazado"); }, 30000);
    EXPECT_TRUE(main->Label39->text().contains("rechazado"));
    EXPECT_EQ(main->StringGrid1->rowCount(), 4);

    // The operator's contact goes to the slave.
    main->Edit1->clear();
    typeContact("F4XYZ");
    ASSERT_TRUE(slave.waitMessages(2));
    const std::optional<TimedContact> sent = readLinkRecord(slave.got.at(1));
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->call, "F4XYZ");

    // "Desactivado" stops listening: the slave is let go.
    choose(main->Desactivado1);
    EXPECT_TRUE(main->Desactivado1->isChecked());
    EXPECT_FALSE(main->Master1->isChecked());
    EXPECT_FALSE(synchronising());
    waitFor([&] { return socket.state() == QAbstractSocket::UnconnectedState; }, 30000);
    EXPECT_EQ(socket.state(), QAbstractSocket::UnconnectedState);
}

// A port another program holds: the master says which, in Spanish, for the link's port and
// for its FTP server's two.
TEST_F(LinkProgram, APortInUseIsSaidInSpanish)
{
    QTcpServer other;
    ASSERT_TRUE(other.listen(QHostAddress::LocalHost, 0));
    const QString held = QString::number(other.serverPort());
    const struct
    {
        const char *key;
        const char *message;
    } cases[] = {
        {"EnlacePuerto", "No se puede activar el Master: el puerto %1 ya está en uso"},
        {"EnlaceFTPPuerto", "No se puede iniciar el servidor FTP del Master: el puerto %1 ya está en uso"},
        {"EnlaceFTPPuertoDatos", "No se puede iniciar el servidor FTP del Master: el puerto %1 ya está en uso"},
    };
    for (const char *k : {"EnlacePuerto", "EnlaceFTPPuerto", "EnlaceFTPPuertoDatos"})
        key(k, QString::number(freePort()));
    start({"EA1AAA"});
    ASSERT_NE(app().config, nullptr);
    for (const auto &c : cases) {
        app().config->grabakey(QString::fromLatin1(c.key), held);
        prompter.messages.clear();
        choose(main->Master1);
        const QString expected = QString::fromUtf8(c.message).arg(held);
        waitFor([&] { return prompter.messages.contains(expected); }, 30000);
        EXPECT_TRUE(prompter.messages.contains(expected)) << c.key << ": " << prompter.messages.join(" | ").toStdString();
        choose(main->Desactivado1);
        EXPECT_TRUE(main->Desactivado1->isChecked()) << c.key;
        app().config->grabakey(QString::fromLatin1(c.key), QString::number(freePort()));
    }
}

namespace {

// A prompter whose message box stays open while `whileOpen` runs (the program goes on
// underneath, as under a modal box), counting the boxes open at once.
class HoldingPrompter : public ScriptedPrompter
{
public:
    void message(const QString &text) override
    {
        ScriptedPrompter::message(text);
        ++open;
        most = std::max(most, open);
        if (whileOpen)
            std::exchange(whileOpen, {})();
        --open;
    }
    std::function<void()> whileOpen;
    int open = 0;
    int most = 0;
};

} // namespace

// Slaves that come and go while a connection box is open never stack boxes: what came
// meanwhile is one box after it, with the latest notice.
TEST_F(LinkProgram, ConnectionNoticesShowOneBoxAtATime)
{
    const quint16 port = freePort();
    key("EnlacePuerto", QString::number(port));
    key("EnlaceFTPPuerto", QString::number(freePort()));
    key("EnlaceFTPPuertoDatos", QString::number(freePort()));
    HoldingPrompter holding;
    ctx.prompter = &holding;
    start({"EA1AAA"});
    choose(main->Master1);
    ASSERT_TRUE(synchronising());

    constexpr int kCycles = 200;
    bool cyclesDone = false;
    holding.whileOpen = [&] {
        QProcess peers;
        zvktest::dieWithTest(peers);
        peers.start(zvktest::kPython, {zvktest::testsPath("/services/link_flood_peer.py"), QString::number(port),
                                       QString::number(kCycles), "hello"});
        QByteArray out;
        waitFor(
            [&] {
                out += peers.readAllStandardOutput();
                return out.contains("DONE");
            },
            60000);
        peers.closeWriteChannel();
        peers.waitForFinished(10000);
        // Every one of them joined and left meanwhile.
        waitFor([&] { return StationLinkHub::of(main)->link.slaveCount() == 1; }, 30000);
        cyclesDone = out.contains("DONE");
    };
    QTcpSocket first;
    first.connectToHost(QHostAddress::LocalHost, port);
    first.write("ZVDesktop");
    auto notices = [&] { return holding.messages.filter(QStringLiteral("cliente se ha")); };
    waitFor([&] { return cyclesDone && holding.open == 0 && notices().size() >= 2; }, 60000);
    ASSERT_TRUE(cyclesDone);
    EXPECT_EQ(holding.most, 1);
    EXPECT_EQ(notices(), (QStringList{"Un cliente se ha conectado al Master...", "Un cliente se ha desconectado del Master..."}));
    ctx.prompter = &prompter;
}

TEST_F(LinkProgram, SlaveConnectsThroughTheAddressDialogAndImportsTheMastersLog)
{
    // The scripted master: its link socket and its FTP server over a logs folder of its own.
    QTcpServer master;
    ASSERT_TRUE(master.listen(QHostAddress::LocalHost, 0));
    zvktest::TempFolder masterFolder;
    QDir(masterFolder.path()).mkpath("logs");
    ASSERT_TRUE(zvktest::writeLogBook(masterFolder.file("logs/DIA.zde"), {"EA1AAA", "EA2BBB", "EA3CCC"}));
    zvktest::PythonPeer ftp;
    ftp.start(zvktest::testsPath("/support/ftp_peer.py"),
              {masterFolder.file("logs"), "zvk", "clave-de-prueba", "--read-only"});
    ASSERT_GT(ftp.port(), 0);
    key("EnlacePuerto", QString::number(master.serverPort()));
    key("EnlaceFTPPuerto", QString::number(ftp.port()));
    key("EnlaceFTPClave", "clave-de-prueba");
    start({"EA9ZZZ"});

    // "Esclavo": the address dialog; Enter in its field connects.
    TForm50 *dialog = ctx.forms.Form50;
    ASSERT_NE(dialog, nullptr);
    zvktest::whenShown(dialog, [dialog] {
        zvktest::typeInto(dialog->Edit1, "127.0.0.1");
        zvktest::pressEnter(dialog->Edit1);
    });
    choose(main->Esclavo1);
    EXPECT_FALSE(dialog->isVisible());
    waitFor([&] { return master.hasPendingConnections(); }, 30000);
    Peer peer;
    peer.socket = master.nextPendingConnection();
    ASSERT_NE(peer.socket, nullptr);
    waitFor([&] { return told("Estas conectado al Master..."); }, 30000);
    EXPECT_TRUE(main->Esclavo1->isChecked());
    EXPECT_FALSE(main->Desactivado1->isChecked());
    EXPECT_TRUE(synchronising());
    EXPECT_TRUE(action("ImportardesdeMaster1")->isEnabled());
    TForm19 *browser = ctx.forms.Form19;
    ASSERT_NE(browser, nullptr);
    EXPECT_TRUE(browser->Button4->isEnabled());

    // The configuration text is kept in tmp/ and answered with "ZVDesktop".
    peer.send("configuracion del master");
    ASSERT_TRUE(peer.waitMessages(1));
    EXPECT_EQ(peer.got.at(0), "ZVDesktop");
    EXPECT_EQ(temp.read("tmp/socket.zde"), "configuracion del master");

    // A contact from the master is added.
    peer.send(record("JA1XYZ"));
    waitFor([&] { return main->StringGrid1->rowCount() == 4; }, 30000);
    EXPECT_EQ(main->StringGrid1->cell(logcol::Distintivo, 2), "JA1XYZ");

    // "Importar desde Master" over a log with contacts asks first; No leaves the log open.
    prompter.yesNoAnswers = {false};
    action("ImportardesdeMaster1")->trigger();
    EXPECT_EQ(prompter.messages.last(), QString::fromUtf8("Para continuar se cerrará el actual log...¿Deseas continuar?"));
    EXPECT_FALSE(browser->isVisible());

    // "Importa Master": the name is asked; the answer fetches the log book over FTP, and
    // the open log (the same name) is read again from the fetched files.
    browser->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(browser));
    zvktest::clickThroughWindowSystem(browser->Button4);
    ASSERT_TRUE(peer.waitMessages(2));
    EXPECT_EQ(peer.got.at(1), "<NOMBRE:6>nombre");
    peer.send(logBookNameAnswer("DIA"));
    waitFor([&] { return main->StringGrid1->rowCount() == 5; }, 30000);
    ASSERT_EQ(main->StringGrid1->rowCount(), 5);
    EXPECT_EQ(main->StringGrid1->cell(logcol::Distintivo, 3), "EA3CCC");
    EXPECT_EQ(temp.read("logs/DIA.zvd"), masterFolder.read("logs/DIA.zvd"));
    browser->hide();

    // The master goes: the slave is told and the link is off.
    delete peer.socket;
    waitFor([&] { return told("Te has desconectado del Master..."); }, 30000);
    EXPECT_TRUE(told("Te has desconectado del Master..."));
    EXPECT_TRUE(main->Desactivado1->isChecked());
    EXPECT_FALSE(synchronising());
    EXPECT_FALSE(action("ImportardesdeMaster1")->isEnabled());
    EXPECT_FALSE(browser->Button4->isEnabled());
}

TEST_F(LinkProgram, ClosingTheAddressDialogWithoutAMasterSwitchesTheLinkOff)
{
    start({});
    TForm50 *dialog = ctx.forms.Form50;
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "IP");
    zvktest::whenShown(dialog, [dialog] { dialog->close(); });
    choose(main->Esclavo1);
    EXPECT_TRUE(main->Desactivado1->isChecked());
    EXPECT_FALSE(main->Esclavo1->isChecked());
    EXPECT_FALSE(synchronising());

    // No master at the address typed: told, and off again.
    const quint16 nobody = freePort();
    main->guarda(QStringLiteral("EnlacePuerto"), QString::number(nobody));
    zvktest::whenShown(dialog, [dialog] {
        zvktest::typeInto(dialog->Edit1, "127.0.0.1");
        zvktest::clickThroughWindowSystem(dialog->Button1);
    });
    choose(main->Esclavo1);
    waitFor([&] { return told("No se encuentra ningún Master, active el Master y vuelva a intentarlo..."); }, 30000);
    EXPECT_TRUE(told("No se encuentra ningún Master, active el Master y vuelva a intentarlo..."));
    EXPECT_TRUE(main->Desactivado1->isChecked());
    EXPECT_FALSE(synchronising());
}
