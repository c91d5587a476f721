// The callbooks in the main window: start-up log-ins, the ticks, the monitor, the add
// road's look-up, the grid menu's downloads and web pages, against local stand-ins.
#include "support/logbook_setup.h"
#include "core/service_status.h"
#include "core/windows/contact_editor.h"
#include "services/callbook_link_fixture.h"
#include "services/http_get.h"
#include "services/http_peer.h"
#include "services/windows/members_windows.h"
#include "support/posted_events.h"

#include <QComboBox>
#include <QLineEdit>
#include <QNetworkReply>
#include <QTabWidget>

using namespace zvk::callbook;
using zvktest::CallbookLinkTest;
using zvktest::CallbookServer;
using zvktest::waitFor;
namespace col = zvk::logcol;

namespace {

// Requests a client has asked for and not yet had answered.
int underWay(const QObject &client)
{
    int n = 0;
    for (const QNetworkReply *r : client.findChildren<QNetworkReply *>())
        n += r->isRunning() ? 1 : 0;
    return n;
}

} // namespace

TEST_F(CallbookLinkTest, StartUpLogsInAndAnAddedContactIsLookedUp)
{
    server.hamqth[QStringLiteral("AA7BQ")] = zvktest::recordedReply(QStringLiteral("hamqth_search.xml"));
    start(true, true);
    waitFor([&] { return panel(1) == "Conectado a HamQTH" && panel(2) == "Conectado a QRZ"; }, 15000);
    EXPECT_EQ(panel(1), QStringLiteral("Conectado a HamQTH"));
    EXPECT_EQ(panel(2), QStringLiteral("Conectado a QRZ"));
    EXPECT_EQ(w->idhamqth, QString::fromLatin1(CallbookServer::kHamQthSession));
    EXPECT_EQ(w->claveqrz, QString::fromLatin1(CallbookServer::kQrzKey));
    EXPECT_FALSE(box->isVisible()); // the connecting box closed with the answers

    addContact(QStringLiteral("AA7BQ"));
    waitFor([&] { return !cell(col::QslInfo, 1).isEmpty(); }, 15000);
    EXPECT_EQ(cell(col::Distintivo, 1), QStringLiteral("AA7BQ"));
    EXPECT_EQ(cell(col::Nombre, 1), QStringLiteral("FRED L"));
    EXPECT_EQ(cell(col::Direccion1, 1), QStringLiteral("8711 E PINNACLE PEAK RD 193"));
    EXPECT_EQ(cell(col::Direccion2, 1), QStringLiteral("SCOTTSDALE"));
    EXPECT_EQ(cell(col::Pais, 1), QStringLiteral("UNITED STATES"));
    EXPECT_EQ(cell(col::CP, 1), QStringLiteral("27711"));
    EXPECT_EQ(cell(col::Locator, 1), QStringLiteral("JO70GG"));
    EXPECT_EQ(cell(col::Email, 1), QStringLiteral("PETR@OK7MT.COM"));
    EXPECT_EQ(cell(col::QslInfo, 1), QStringLiteral("LoTW+Bureau+eQSL"));
    for (const QString &m : prompter.messages)
        EXPECT_FALSE(m.contains(QString::fromLatin1(CallbookServer::kPassword)));
}

TEST_F(CallbookLinkTest, StartUpLogsInOnceEvenWhenTheMonitorTicksFirst)
{
    // A start-up dialog (the station data on a first start) keeps the program waiting
    // before the main window shows: the monitor's ticks in that time log in to nothing.
    start(true, true, [this] {
        link->Timer5Timer();
        link->Timer5Timer();
    });
    waitFor([&] { return panel(1) == "Conectado a HamQTH" && panel(2) == "Conectado a QRZ"; }, 15000);
    ASSERT_EQ(panel(1), QStringLiteral("Conectado a HamQTH"));
    ASSERT_EQ(panel(2), QStringLiteral("Conectado a QRZ"));
    link->Timer5Timer(); // and after the first show neither
    zvktest::waitMs(200);
    EXPECT_EQ(server.hamqthLogins, 1);
    EXPECT_EQ(server.qrzLogins, 1);
}

TEST_F(CallbookLinkTest, AFailedStartUpLogInClearsTheTick)
{
    server.refuseLogins = true;
    start(true, false);
    waitFor([&] { return !w->DatosdeQRZcom1->isChecked(); }, 15000);
    EXPECT_FALSE(w->DatosdeQRZcom1->isChecked());
    EXPECT_EQ(panel(1), QStringLiteral("Desconectado de HamQTH"));
    EXPECT_EQ(config("VerQRZ"), QStringLiteral("FALSE"));
    EXPECT_EQ(w->idhamqth, QStringLiteral("error"));
    ASSERT_FALSE(prompter.messages.isEmpty());
    EXPECT_EQ(prompter.messages.last(), QString::fromUtf8("No ha sido posible conectarse a HamQTH, pruebe de nuevo más tarde..."));
    EXPECT_EQ(server.qrzLogins, 0);

    // Nothing is looked up for a contact added now: the add road has run all its steps
    // (the contact is in) and left no look-up under way.
    addContact(QStringLiteral("OK7MT"));
    ASSERT_EQ(cell(col::Distintivo, 1), QStringLiteral("OK7MT"));
    EXPECT_EQ(link->callbooks().pending(), 0);
    EXPECT_EQ(underWay(link->client()), 0);
    EXPECT_EQ(server.hamqthLookups, 0);
}

TEST_F(CallbookLinkTest, TheTicksLogInAndOut)
{
    start(false, false);
    waitFor([&] { return panel(1) == "Desconectado de HamQTH"; });
    w->DatosdeQRZcom2->trigger(); // ticked by the operator
    EXPECT_TRUE(box->isVisible());
    waitFor([&] { return panel(2) == "Conectado a QRZ"; }, 15000);
    EXPECT_EQ(config("VerQRZ2"), QStringLiteral("TRUE"));
    EXPECT_FALSE(box->isVisible());
    w->DatosdeQRZcom2->trigger(); // and cleared
    EXPECT_EQ(panel(2), QStringLiteral("Desconectado de QRZ"));
    EXPECT_EQ(config("VerQRZ2"), QStringLiteral("FALSE"));

    server.refuseLogins = true;
    w->DatosdeQRZcom1->trigger();
    waitFor([&] { return !w->DatosdeQRZcom1->isChecked(); }, 15000);
    EXPECT_EQ(panel(1), QStringLiteral("Desconectado de HamQTH"));
    EXPECT_EQ(config("VerQRZ"), QStringLiteral("FALSE"));
}

// A tick taken back before its log-in answers: the answer, good or bad, changes nothing
// (the panel stays disconnected, the setting "FALSE", no message), for the operator's tick
// and for the start-up's log-in alike.
TEST_F(CallbookLinkTest, ALogInAnsweredAfterItsTickWasTakenBackChangesNothing)
{
    struct Case
    {
        const char *what;
        bool atStartUp;
        bool hamqth;
        bool refused;
    };
    const Case cases[] = {
        {"HamQTH ticked", false, true, false},   {"QRZ ticked", false, false, false},
        {"HamQTH refused", false, true, true},   {"HamQTH at start-up", true, true, false},
        {"QRZ at start-up", true, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        server.holdLogins = true;
        server.refuseLogins = c.refused;
        const int panelNo = c.hamqth ? 1 : 2;
        start(c.atStartUp && c.hamqth, c.atStartUp && !c.hamqth);
        QAction *tickItem = c.hamqth ? w->DatosdeQRZcom1 : w->DatosdeQRZcom2;
        if (!c.atStartUp)
            tickItem->trigger(); // ticked by the operator
        waitFor([&] { return server.stub.heldCount() >= 1; }, 15000);
        ASSERT_GE(server.stub.heldCount(), 1);
        ASSERT_TRUE(tickItem->isChecked());
        const int messages = int(prompter.messages.size());
        tickItem->trigger(); // and taken back before the answer
        ASSERT_FALSE(tickItem->isChecked());
        server.holdLogins = false;
        server.stub.releaseHeld();
        waitFor([&] { return underWay(link->client()) == 0; }, 15000);
        zvktest::postedDelivered(link);
        EXPECT_FALSE(tickItem->isChecked());
        EXPECT_EQ(panel(panelNo), c.hamqth ? QStringLiteral("Desconectado de HamQTH") : QStringLiteral("Desconectado de QRZ"));
        EXPECT_EQ(config(c.hamqth ? "VerQRZ" : "VerQRZ2"), QStringLiteral("FALSE"));
        EXPECT_EQ(int(prompter.messages.size()), messages);
        EXPECT_FALSE(box->isVisible());
        w.reset();
        server.stub.releaseHeld();
    }
}

TEST_F(CallbookLinkTest, TheMonitorLogsInAgainWhenTheConnectionReturns)
{
    start(true, true);
    waitFor([&] { return panel(1) == "Conectado a HamQTH" && panel(2) == "Conectado a QRZ"; }, 15000);
    const int logins = server.hamqthLogins + server.qrzLogins;
    link->Timer5Timer(); // connected, logged in: nothing to do, nothing asked for
    EXPECT_EQ(underWay(link->client()), 0);
    EXPECT_EQ(server.hamqthLogins + server.qrzLogins, logins);

    online = false;
    link->Timer5Timer();
    EXPECT_EQ(panel(0), QStringLiteral("Desconectado de ZVK"));
    EXPECT_EQ(panel(1), QStringLiteral("Desconectado de HamQTH"));
    EXPECT_EQ(panel(2), QStringLiteral("Desconectado de QRZ"));
    EXPECT_EQ(zvk::app().status().conexionQrz(), 0);

    online = true;
    link->Timer5Timer();
    link->Timer5Timer(); // a second tick while the log-ins run asks nothing more
    waitFor([&] { return panel(1) == "Conectado a HamQTH" && panel(2) == "Conectado a QRZ"; }, 15000);
    EXPECT_EQ(server.hamqthLogins + server.qrzLogins, logins + 2);
    EXPECT_EQ(zvk::app().status().conexionQrz(), 1);
}

TEST_F(CallbookLinkTest, GridMenuDownloadsAndWebPages)
{
    start(true, true);
    waitFor([&] { return panel(1) == "Conectado a HamQTH" && panel(2) == "Conectado a QRZ"; }, 15000);
    w->DatosdeQRZcom1->setChecked(false);
    w->DatosdeQRZcom2->setChecked(false); // nothing looked up on adding
    addContact(QStringLiteral("OK7MT"));
    ASSERT_EQ(cell(col::Distintivo, 1), QStringLiteral("OK7MT"));
    zvktest::setField(w->logBook(), col::Nombre, 1, QStringLiteral("VIEJO"));
    w->logBook().selectRow(1);
    w->DescargaHamQTH1->trigger();
    waitFor([&] { return cell(col::Nombre, 1) == "PETR"; }, 15000);
    EXPECT_EQ(cell(col::Nombre, 1), QStringLiteral("PETR"));
    EXPECT_EQ(w->Label6->text(), QStringLiteral("JO70GG"));

    w->VerenQRZ1->trigger();
    w->VerenHamQTH1->trigger();
    w->VerenMyeQSL1->trigger();
    ASSERT_EQ(opened.size(), 3);
    EXPECT_EQ(opened[0].toString(), QStringLiteral("https://www.qrz.com/db/OK7MT"));
    EXPECT_EQ(opened[1].toString(), QStringLiteral("https://www.hamqth.com/OK7MT"));
    EXPECT_EQ(opened[2].toString(), QStringLiteral("https://www.myeqsl.net/qrzinfo.php?call=OK7MT"));

    // The button beside the call field: the typed call, on the QRZ site or on "11M" the
    // MyeQSL one; a call cannot add a path or a query key.
    opened.clear();
    zvktest::typeInto(w->Edit1, "ea1/x&y=1");
    QTest::mouseClick(w->SpeedButton10, Qt::LeftButton);
    w->ComboBox1->setCurrentIndex(w->ComboBox1->findText("11M"));
    QTest::mouseClick(w->SpeedButton10, Qt::LeftButton);
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[0].toString(QUrl::FullyEncoded), QStringLiteral("https://www.qrz.com/db/EA1%2FX%26Y%3D1"));
    EXPECT_EQ(opened[1].toString(QUrl::FullyEncoded), QStringLiteral("https://www.myeqsl.net/qrzinfo.php?call=EA1%2FX%26Y%3D1"));
}

TEST_F(CallbookLinkTest, TheContactEditorFetchesFromTheLoggedInCallbooks)
{
    server.hamqth[QStringLiteral("AA7BQ")] = zvktest::recordedReply(QStringLiteral("hamqth_search.xml"));
    start(true, true);
    waitFor([&] { return panel(1) == "Conectado a HamQTH" && panel(2) == "Conectado a QRZ"; }, 15000);
    auto *editor = new TForm5(w.get());
    w->DatosdeQRZcom1->setChecked(false);
    w->DatosdeQRZcom2->setChecked(false);
    addContact(QStringLiteral("AA7BQ"));
    zvktest::setField(w->logBook(), col::Locator, 1, QStringLiteral("IN80"));
    zvktest::setField(w->logBook(), col::Nombre, 1, QStringLiteral("VIEJO"));
    editor->abre(1);
    ASSERT_TRUE(editor->isVisible());
    editor->PageControl1->setCurrentIndex(2);
    QTest::mouseClick(editor->SpeedButton4, Qt::LeftButton);
    waitFor([&] { return !editor->Edit12->text().isEmpty(); }, 15000);
    EXPECT_EQ(editor->Edit5->text(), QStringLiteral("FRED L"));  // emptied, then QRZ first
    EXPECT_EQ(editor->Edit7->text(), QStringLiteral("SCOTTSDALE"));
    EXPECT_EQ(editor->Edit8->text(), QStringLiteral("27711"));   // HamQTH fills the rest
    EXPECT_EQ(editor->Edit10->text(), QStringLiteral("JO70GG")); // the locator is replaced
    EXPECT_EQ(editor->Edit12->text(), QStringLiteral("LoTW+Bureau+eQSL"));
    QTest::mouseClick(editor->SpeedButton2, Qt::LeftButton);
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(cell(col::Nombre, 1), QStringLiteral("FRED L"));
    EXPECT_EQ(cell(col::Locator, 1), QStringLiteral("JO70GG"));
}

TEST_F(CallbookLinkTest, TheMonitorLogsTheMemberInOncePerConnection)
{
    zvktest::HttpPeer members;
    start(false, false);
    // The main window's first-show step (queued at its show) has set its connection
    // flags and panels before the ticks below.
    ASSERT_TRUE(zvktest::postedDelivered(w.get()));
    TForm21 login(w.get());
    QObject::connect(link, &zvk::callbook::CallbookLink::membersLoginDue, &login, &TForm21::entraDesdeMonitor);
    login.login.host = members.host();
    const auto tickWithoutLogIn = [&] {
        zvk::app().status().setConexionZvk(0);
        link->Timer5Timer();
        EXPECT_EQ(zvk::app().status().conexionZvk(), 1); // tried for this connection
    };

    // No member's call: nobody to log in, nothing sent (the server sees only the log-ins
    // of the cases below).
    auto *http = login.login.findChild<zvk::services::HttpGetter *>();
    ASSERT_NE(http, nullptr);
    tickWithoutLogIn();
    EXPECT_EQ(http->pending(), 0);
    EXPECT_TRUE(members.requests().isEmpty());

    struct Case
    {
        QByteArray reply;
        const char *panel;
    };
    const Case cases[] = {
        {"OK", "Conectado al ZVK"},
        {"ERROR", "Desconectado de ZVK"}, // a refused call sign corrects the panel
    };
    login.Edit1->setText("EA4ABC");
    login.Edit2->setText("clave&1");
    for (const Case &c : cases) {
        members.reply("/desktop_entra.php", c.reply);
        const qsizetype before = members.requests().size();
        w->StatusBar1->setPanelText(0, QString());
        tickWithoutLogIn();
        link->Timer5Timer(); // a second tick of the same connection sends nothing more
        waitFor([&] { return !w->StatusBar1->panelText(0).isEmpty(); }, 15000);
        // The reply's evaluation runs once the answer is in; wait for it, so that it does
        // not set the panel during the next case.
        waitFor([&] { return login.Memo1() != QString::fromLatin1(c.reply); }, 15000);
        EXPECT_EQ(w->StatusBar1->panelText(0), QString::fromLatin1(c.panel)) << c.reply.constData();
        ASSERT_EQ(members.requests().size(), before + 1);
        EXPECT_TRUE(members.requests().last().contains("u=EA4ABC&p=clave%261")) << qPrintable(members.requests().last());
    }
    EXPECT_EQ(members.requests().size(), 2);

    // A connection lost and back logs in again.
    online = false;
    link->Timer5Timer();
    EXPECT_EQ(zvk::app().status().conexionZvk(), 0);
    EXPECT_EQ(w->StatusBar1->panelText(0), QStringLiteral("Desconectado de ZVK"));
}
