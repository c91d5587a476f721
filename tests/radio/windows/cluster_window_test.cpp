// The cluster window against a scripted node on 127.0.0.1: log-in when asked, spots from
// split and joined writes listed with worked marks, the band filter, double clicks into
// the entry panel or onto a real rigctld, the scroll pause and a node that goes away.
#include "support/logbook_setup.h"
#include "core/log_columns.h"
#include "core/windows/reference_tables_window.h"
#include "platform/string_grid.h"
#include "platform/string_grid_view.h"
#include "platform/timer.h"
#include "platform/tray_icon.h"
#include "radio/rigctld_client.h"
#include "radio/windows/cat_panel.h"
#include "radio/windows/cluster_window.h"
#include "support/client_watch.h"
#include "support/radio_window_support.h"
#include "support/rigctld_peer.h"
#include "support/source_paths.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>

using namespace zvktest;
namespace col = zvk::logcol;

namespace {

class ClusterWindowTest : public RadioWindowTest
{
protected:
    void SetUp() override
    {
        RadioWindowTest::SetUp();
        // Port 0 lets the system choose a free port, which is then written into dxclist.qdx, so
        // the node must be listening before that file is written.
        ASSERT_TRUE(node.listen(QHostAddress::LocalHost, 0));
        folder->prepare(zvktest::sourceData());
        // Two node entries with LOCAL second; DXClusterServer is set to "1" below, and the first
        // test expects LOCAL to be the chosen entry.
        temp.write("dxclist.qdx", QStringLiteral("FAR;dxc.invalid;7373;\r\nLOCAL;127.0.0.1;%1;\r\n")
                                      .arg(node.serverPort())
                                      .toLatin1());
        // The tables form is created and set up before logContacts, which reads DXCC entities from
        // it.
        tables = std::make_unique<TForm2>(main.get());
        ctx.forms.Form2 = tables.get();
        tables->FormCreate();
        // These are the answers the node expects in connectAndLogIn; the first test checks that
        // the password never reaches Memo1.
        ctx.config->grabakey("DXClusterUser", "EA1ABC");
        ctx.config->grabakey("DXClusterPass", "s3cret");
        ctx.config->grabakey("DXClusterServer", "1");
        // The log: K1ABC worked on 20M, EA8AB on 40M.
        logContacts({{"K1ABC", "20M"}, {"EA8AB", "40M"}});
        window = new TForm33(main.get());
        ctx.forms.Form33 = window;
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    }
    void TearDown() override
    {
        // The window goes first and the tables form after it, the reverse of creation, and both
        // context slots are emptied before the base teardown runs.
        delete window;
        ctx.forms.Form33 = nullptr;
        ctx.forms.Form2 = nullptr;
        tables.reset();
        RadioWindowTest::TearDown();
    }
    void logContacts(const std::vector<std::pair<const char *, const char *>> &contacts)
    {
        zvktest::rewriteLog(main->logBook(), [&](zvk::StringGrid &g) {
            // Row 0 is left alone and one empty row trails the contacts: two contacts give four
            // rows, filled in rows 1 and 2.
            g.setRowCount(int(contacts.size()) + 2);
            for (size_t i = 0; i < contacts.size(); ++i) {
                const int r = int(i) + 1;
                const QString call = QString::fromLatin1(contacts[i].first);
                g.setCell(col::Distintivo, r, call);
                g.setCell(col::Banda, r, QString::fromLatin1(contacts[i].second));
                // The DXCC column comes from the same table lookup the window uses for spots, so
                // the worked marks can match spots to logged contacts by entity.
                g.setCell(col::DXCC, r, tables->tables().damedatosindiCluster(call).dxcc);
            }
        });
    }
    // Connects and answers the log-in prompts; the node's end of the connection.
    QTcpSocket *connectAndLogIn()
    {
        // SpeedButton1 starts the connection; a null return after 10 s without a connection lets
        // each caller stop with ASSERT_TRUE(peer).
        click(window->SpeedButton1);
        if (!node.waitForNewConnection(10000))
            return nullptr;
        QTcpSocket *peer = node.nextPendingConnection();
        // Prompts and answers go one at a time, so the window must send the user only after
        // "login: " and the password only after "password: ", each ending in CRLF.
        send(peer, "Hello from the test node\r\nlogin: ");
        EXPECT_EQ(readLine(peer), QByteArray("EA1ABC\r\n"));
        send(peer, "password: ");
        EXPECT_EQ(readLine(peer), QByteArray("s3cret\r\n"));
        return peer;
    }
    // Writes one step and waits until the window's session has read it, so each step
    // reaches it as a receipt of its own.
    void send(QTcpSocket *peer, const QByteArray &bytes)
    {
        // Polls until the watch can attach this peer to the window's session, bounded by
        // ClientWatch::kArrival, then hands the bytes to deliver; a failure prints the bytes that
        // were not taken.
        ASSERT_TRUE(QTest::qWaitFor([&] { return client.attach(&window->session(), peer); },
                                    ClientWatch::kArrival));
        ASSERT_TRUE(client.deliver(peer, bytes)) << bytes.constData();
    }
    static QByteArray readLine(QTcpSocket *peer)
    {
        // The result of waitUntil is not checked; after a timeout readLine returns what is there,
        // possibly nothing, and the caller's EXPECT_EQ reports it.
        waitUntil([&] { return peer->canReadLine(); });
        return peer->readLine();
    }
    // Every row is read, including the trailing empty one, which is why the expected lists end in
    // "".
    QStringList column(int c)
    {
        QStringList out;
        for (int r = 0; r < window->StringGrid1->rowCount(); ++r)
            out << window->StringGrid1->cell(c, r);
        return out;
    }
    void doubleClickRow(int row)
    {
        zvk::StringGridView *v = window->StringGrid1View;
        // Scrolling first keeps the row's rectangle inside the viewport; the single click selects
        // the row before the double click acts on it.
        v->scrollTo(window->StringGrid1->index(row, 0));
        const QPoint at = v->visualRect(window->StringGrid1->index(row, 0)).center();
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(v->viewport(), Qt::LeftButton, {}, at);
    }
    void clickRow(int row)
    {
        zvk::StringGridView *v = window->StringGrid1View;
        v->scrollTo(window->StringGrid1->index(row, 0));
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(window->StringGrid1->index(row, 0)).center());
    }
    void chooseBand(const QString &band)
    {
        QComboBox *c = window->ComboBox2;
        // A band not in the list gives -1, the loop then does not run, and the ASSERT fails on the
        // text.
        const int target = c->findText(band);
        c->setFocus();
        // The band is reached with Home and Down keys, so the change goes through keyboard input
        // rather than a programmatic set.
        QTest::keyClick(c, Qt::Key_Home);
        for (int i = 0; i < target; ++i)
            QTest::keyClick(c, Qt::Key_Down);
        ASSERT_EQ(c->currentText(), band);
    }

    // The scripted cluster node; each test plays its side through the socket returned by
    // connectAndLogIn.
    QTcpServer node;
    ClientWatch client;
    std::unique_ptr<TForm2> tables;
    // Owned by the fixture through this raw pointer and deleted in TearDown.
    TForm33 *window = nullptr;
};

TEST_F(ClusterWindowTest, LogsInListsSpotsAndMarksWorkedOnes)
{
    EXPECT_EQ(window->ComboBox1->currentText(), QStringLiteral("LOCAL"));
    QTcpSocket *peer = connectAndLogIn();
    ASSERT_TRUE(peer);
    EXPECT_EQ(window->SpeedButton1->text(), QStringLiteral("&Desconectar"));
    EXPECT_EQ(window->Label6->text(), QStringLiteral("Recibiendo datos..."));
    EXPECT_EQ(window->estadoBarra(), QStringLiteral("normal"));

    // The second spot and the CRLF after the WWV line are split across writes, so the window has
    // to join pieces before it can parse a line.
    send(peer, "DX de EA4X:  14025.0  W1AW   CW  1830Z\r\nDX de EA4X:   7025.0  W1AW");
    send(peer, "   CW  1831Z\r\nTo ALL de G3XYZ: contest this weekend\r\nWWV de W0MU <18>:   SFI=140\r");
    send(peer, "\nDX de DL0ABC-2:  144300.0  JA1ABC  ES 1530Z IO91\nDX de F6ABC:   1296200.0  EA8AB  EME  2359Z\n"
               "DX de DK1ABC-12:10368100.0 OH8K rs 0000Z\nDX de EA1XYZ:  50313.0  ZS6XYZ    1200Z\n");
    // Six DX lines give six spots plus the empty trailing row; the "To ALL" and WWV lines add no
    // row.
    ASSERT_TRUE(waitUntil([&] { return window->StringGrid1->rowCount() == 7; }));
    EXPECT_EQ(column(0), (QStringList{"W1AW", "W1AW", "JA1ABC", "EA8AB", "OH8K", "ZS6XYZ", ""}));
    EXPECT_EQ(column(1).first(), QStringLiteral("1830"));
    EXPECT_EQ(column(2), (QStringList{"14025.0", "7025.0", "144300.0", "1296200.0", "10368100.0", "50313.0", ""}));
    EXPECT_EQ(column(5).mid(0, 5), (QStringList{"EA4X", "EA4X", "DL0ABC-2", "F6ABC", "DK1ABC-12"}));
    // Entity worked at all, and on the spot's band.
    EXPECT_EQ(column(6).mid(0, 6), (QStringList{"SI", "SI", "NO", "SI", "NO", "NO"}));
    EXPECT_EQ(column(7).mid(0, 6), (QStringList{"SI", "NO", "NO", "NO", "NO", "NO"}));
    EXPECT_EQ(window->StringGrid1->cell(4, 0), tables->tables().damedatosindiCluster(u"W1AW").dxcc);
    // The newest spot is selected and the scroll bar shows.
    EXPECT_EQ(window->StringGrid1->row(), 5);
    EXPECT_TRUE(window->ScrollBar1->isVisible());
    // What is no spot is shown, the password never.
    const QString shown = window->Memo1->toPlainText();
    EXPECT_TRUE(shown.contains(QStringLiteral("To ALL de G3XYZ: contest this weekend")));
    EXPECT_TRUE(shown.contains(QStringLiteral("WWV de W0MU")));
    EXPECT_FALSE(shown.contains(QStringLiteral("s3cret")));
    EXPECT_FALSE(window->Edit1->isVisible());

    // The band filter lists only its band's spots.
    chooseBand("20M");
    // Only the 14025.0 W1AW spot lies on 20M.
    EXPECT_EQ(column(0), (QStringList{"W1AW", ""}));
    // While filtered, the 7074.0 spot is kept but not listed and the 14074.0 one is, giving two
    // rows plus the empty one.
    send(peer, "DX de EA4X:  7074.0  K2ABC  FT8  1832Z\r\nDX de EA4X:  14074.0  K3ABC  FT8  1832Z\r\n");
    ASSERT_TRUE(waitUntil([&] { return window->StringGrid1->rowCount() == 3; }));
    EXPECT_EQ(column(0), (QStringList{"W1AW", "K3ABC", ""}));
    chooseBand("TODAS");
    // All eight spots come back, the hidden K2ABC among them, plus the empty row.
    EXPECT_EQ(window->StringGrid1->rowCount(), 9);

    // A node that closes mid-line: the connection shows as lost.
    send(peer, "DX de EA4X:  7074.0  K4A");
    peer->disconnectFromHost();
    ASSERT_TRUE(waitUntil([&] { return window->SpeedButton1->text() == "&Conectar"; }));
    EXPECT_EQ(window->Label6->text(), QString::fromUtf8("Error en conexión"));
    EXPECT_EQ(window->StringGrid1->rowCount(), 9); // the cut line is no spot
    EXPECT_TRUE(window->Memo1->toPlainText().contains(QStringLiteral("K4A")));
}

TEST_F(ClusterWindowTest, DoubleClickFillsTheEntryPanel)
{
    QTcpSocket *peer = connectAndLogIn();
    ASSERT_TRUE(peer);
    send(peer, "DX de EA4X:  14025.5  W1AW  CW  1830Z\r\nDX de EA4X:  3850.0  EA8AB  lsb  0700Z\r\n"
               "DX de DK1ABC-12:10368100.0 OH8K rs 0000Z\r\nDX de EA4X:  8000.0  EA8AB  usb  0701Z\r\n"
               "DX de EA4X:  7250.0  K1ABC  usb  0702Z\r\n");
    ASSERT_TRUE(waitUntil([&] { return window->StringGrid1->rowCount() == 6; }));
    struct Case
    {
        int row;
        const char *call, *freq, *band;
    };
    // The frequency reaches Edit4 without a trailing ".0" or ".5" only where it is zero, and the
    // band is worked out from it; 8000 lies in no band, so "OUT" is expected.
    const Case cases[] = {
        {0, "W1AW", "14025.5", "20M"},
        {1, "EA8AB", "3850", "80M"},          // 80M phone of the Americas
        {2, "OH8K", "10368100", "3CM"},
        {3, "EA8AB", "8000", "OUT"},          // in no band: not left on the last spot's band
        {4, "K1ABC", "7250", "40M"},
    };
    for (const Case &k : cases) {
        doubleClickRow(k.row);
        EXPECT_EQ(main->Edit1->text(), QString::fromLatin1(k.call));
        EXPECT_EQ(main->Edit4->text(), QString::fromLatin1(k.freq));
        EXPECT_EQ(main->ComboBox1->currentText(), QString::fromLatin1(k.band));
    }
    // The empty last row does nothing.
    main->Edit1->setText("X");
    // Row 5 is the empty trailing row, so the entry panel must stay as set.
    doubleClickRow(5);
    EXPECT_EQ(main->Edit1->text(), QStringLiteral("X"));
}

TEST_F(ClusterWindowTest, DoubleClickTunesTheLinkedRig)
{
    RigctldPeer rig;
    ASSERT_TRUE(rig.ready());
    // The rigctld port is stored before the CAT window is built and connected.
    ctx.config->grabakey(QStringLiteral("RigctldPort"), QString::number(rig.port()));
    auto *cat = new TForm13(main.get(), patientClient());
    ctx.forms.Form13 = cat;
    cat->show();
    click(cat->conecta);
    ASSERT_TRUE(waitUntil([&] { return cat->conectado; }));

    QTcpSocket *peer = connectAndLogIn();
    ASSERT_TRUE(peer);
    send(peer, "DX de EA4X:  21074.5  W1AW  FT8  1830Z\r\n");
    ASSERT_TRUE(waitUntil([&] { return window->StringGrid1->rowCount() == 2; }));
    doubleClickRow(0);
    EXPECT_EQ(main->Edit1->text(), QStringLiteral("W1AW"));
    // The poll brings the rig's new frequency and band into the entry panel.
    EXPECT_TRUE(waitUntil([&] { return main->Edit4->text() == "21074.5"; }));
    EXPECT_EQ(main->ComboBox1->currentText(), QStringLiteral("15M"));
    delete cat;
    ctx.forms.Form13 = nullptr;
}

TEST_F(ClusterWindowTest, LookingAtAnOlderSpotPausesTheScroll)
{
    QTcpSocket *peer = connectAndLogIn();
    ASSERT_TRUE(peer);
    QByteArray lines;
    for (int i = 0; i < 12; ++i)
        lines += QStringLiteral("DX de EA4X:  14025.0  K%1ABC  CW  1830Z\r\n").arg(i).toLatin1();
    send(peer, lines);
    // Twelve spots plus the empty row; row 11 is the newest.
    ASSERT_TRUE(waitUntil([&] { return window->StringGrid1->rowCount() == 13; }));
    EXPECT_EQ(window->StringGrid1->row(), 11);
    const int balloons = window->TrayIcon1->balloonsShown();

    // Selecting an older spot starts Timer2, the pause during which new spots do not move the
    // selection.
    clickRow(3);
    EXPECT_TRUE(window->Timer2->isActive());
    send(peer, "DX de EA4X:  14025.0  K99ABC  CW  1830Z\r\n");
    ASSERT_TRUE(waitUntil([&] { return window->StringGrid1->rowCount() == 14; }));
    EXPECT_EQ(window->StringGrid1->row(), 3); // the selection stays
    EXPECT_EQ(window->TrayIcon1->balloonsShown(), balloons + 1); // a balloon even though shown
    EXPECT_EQ(window->TrayIcon1->balloonText(),
              QStringLiteral("K99ABC >> 14025.0\rDXCC Trabajado: SI\rDXCC en Banda : SI"));

    // Back on the newest spot: the pause ends and new spots scroll again.
    clickRow(12);
    EXPECT_FALSE(window->Timer2->isActive());
    send(peer, "DX de EA4X:  14025.0  K98ABC  CW  1830Z\r\n");
    ASSERT_TRUE(waitUntil([&] { return window->StringGrid1->rowCount() == 15; }));
    EXPECT_EQ(window->StringGrid1->row(), 13);
}

// The connection and its loss are told in the tray's balloon (the operator's own close is not).
TEST_F(ClusterWindowTest, ConnectionAndItsLossAreAnnouncedForTheTray)
{
    // avisoTray's second argument is the message text checked below.
    QSignalSpy told(window, &TForm33::avisoTray);
    QTcpSocket *peer = connectAndLogIn();
    ASSERT_TRUE(peer);
    ASSERT_TRUE(waitUntil([&] { return told.count() == 1; }));
    EXPECT_EQ(told.at(0).at(1).toString(), QString::fromUtf8("Conexión al cluster realizada correctamente..."));
    peer->disconnectFromHost();
    ASSERT_TRUE(waitUntil([&] { return told.count() == 2; }));
    EXPECT_TRUE(told.at(1).at(1).toString().startsWith(QString::fromUtf8("Se ha perdido la conexión al cluster")));
    // Timer1 is stopped so the window does not connect again to the still-listening node before
    // the next part.
    window->Timer1->stop(); // no reconnection

    told.clear();
    peer = connectAndLogIn();
    ASSERT_TRUE(peer);
    ASSERT_TRUE(waitUntil([&] { return told.count() == 1; }));
    click(window->SpeedButton1);
    ASSERT_TRUE(waitUntil([&] { return window->SpeedButton1->text() == "&Conectar"; }));
    // Only the announcement of the connection was made; closing by the button adds none.
    EXPECT_EQ(told.count(), 1);
}

TEST_F(ClusterWindowTest, ClosingByTheButtonIsNoLoss)
{
    QTcpSocket *peer = connectAndLogIn();
    ASSERT_TRUE(peer);
    click(window->SpeedButton1);
    ASSERT_TRUE(waitUntil([&] { return window->SpeedButton1->text() == "&Conectar"; }));
    // A close by the operator hides the status label instead of showing an error.
    EXPECT_FALSE(window->Label6->isVisible());
    // Stored for the next start.
    EXPECT_EQ(ctx.config->leekey("DXClusterUser"), QStringLiteral("EA1ABC"));
    EXPECT_EQ(ctx.config->leekey("DXClusterServer"), QStringLiteral("1"));

    // A node that refuses: the error shows at once.
    node.close();
    click(window->SpeedButton1);
    ASSERT_TRUE(waitUntil([&] { return window->Label6->text() == QString::fromUtf8("Error en conexión"); }));
    EXPECT_EQ(window->estadoBarra(), QStringLiteral("error"));
    EXPECT_EQ(window->SpeedButton1->text(), QStringLiteral("&Conectar"));
}

} // namespace
