// The CAT panel against a real rigctld (Hamlib's dummy rig): pressing its buttons tunes
// the rig, the rig's frequency reaches the main window's entry fields, and a daemon that
// goes away leaves a usable panel.
#include "core/log_columns.h"
#include "radio/cat_bands.h"
#include "radio/rig_modes.h"
#include "radio/rigctld_client.h"
#include "radio/windows/cat_panel.h"
#include "support/rigctld_peer.h"
#include "support/radio_window_support.h"
#include "support/spanish_text.h"
#include "support/temp_folder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QSignalSpy>

using namespace zvktest;

namespace {

class CatPanelTest : public RadioWindowTest
{
protected:
    void SetUp() override
    {
        RadioWindowTest::SetUp();
        ASSERT_TRUE(rig.ready());
        ctx.config->grabakey(QStringLiteral("RigctldPort"), QString::number(rig.port()));
        panel = new TForm13(main.get(), patientClient());
        ctx.forms.Form13 = panel;
        zvk::radio::installCatRigLink(panel, ctx.logBook());
        panel->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel));
        // A second client turns the rig's dial, as the operator would on the radio.
        ASSERT_TRUE(openDial(dial, rig.port()));
    }
    void TearDown() override
    {
        delete panel;
        RadioWindowTest::TearDown();
    }
    void connectPanel()
    {
        click(panel->conecta);
        ASSERT_TRUE(waitUntil([&] { return panel->conectado && panel->Panel1->text() != "----"; }));
    }
    // The rig as a poll reads it.
    std::pair<qint64, QString> rigNow()
    {
        QSignalSpy polled(&dial, &zvk::RigControl::polled);
        dial.poll();
        if (!polled.wait(10000))
            return {};
        return {polled.first()[0].toLongLong(), zvk::rigmode::nombremodo(polled.first()[1].toUInt())};
    }
    // The panel's requests travel on its own connection: wait until the rig has them.
    bool rigAt(qint64 hz)
    {
        return waitUntil([&] { return rigNow().first == hz; });
    }
    // The rig is there and the panel has read it back, so a step starts from there.
    bool tunedTo(qint64 hz)
    {
        return rigAt(hz) && waitUntil([&] { return panel->frecuenciarig == hz; });
    }
    bool rigIn(const QString &mode)
    {
        return waitUntil([&] { return rigNow().second == mode; });
    }
    void turnDial(qint64 hz)
    {
        dial.setSimplexMode(hz);
        rigNow();
    }

    RigctldPeer rig;
    zvk::RigctldClient dial;
    TForm13 *panel = nullptr;
};

TEST_F(CatPanelTest, RigFrequencyReachesTheEntryPanel)
{
    QSignalSpy link(panel, &TForm13::conectadoChanged);
    QSignalSpy tuned(panel, &TForm13::frecuenciaRig);
    connectPanel();
    ASSERT_EQ(link.count(), 1);
    EXPECT_TRUE(link.first()[0].toBool());
    EXPECT_EQ(panel->conecta->text(), QStringLiteral("Desconectar"));
    turnDial(7074000);
    ASSERT_TRUE(waitUntil([&] { return main->Edit4->text() == "7074"; }));
    EXPECT_EQ(main->ComboBox1->currentText(), QStringLiteral("40M"));
    EXPECT_EQ(panel->Panel1->text(), QStringLiteral("7074.000"));
    EXPECT_EQ(panel->Label7->text(), QStringLiteral("40M"));
    EXPECT_EQ(panel->Label9->text(), QStringLiteral("7000"));
    EXPECT_EQ(panel->Label10->text(), QStringLiteral("7300"));
    EXPECT_EQ(panel->Shape4->x(), 111);
    EXPECT_EQ(panel->frecuenciarig, 7074000);
    EXPECT_EQ(tuned.last()[0].toLongLong(), 7074000);
    const auto told = tuned.count();
    // More polls of the same frequency (seen once the panel has taken them) tell nothing new.
    QSignalSpy polls(panel->rig(), &zvk::RigControl::polled);
    ASSERT_TRUE(waitUntil([&] { return polls.count() >= 3; }));
    EXPECT_EQ(tuned.count(), told);
    // Frequency and band are the rig's while linked.
    EXPECT_FALSE(main->Edit4->isEnabled());
    EXPECT_FALSE(main->ComboBox1->isEnabled());

    // The rig's mode shows on the panel only; the log's mode stays the operator's.
    const QString logMode = main->ComboBox2->currentText();
    dial.setMode(zvk::rigmode::kCw);
    ASSERT_TRUE(waitUntil([&] { return panel->Label1->text() == "CW"; }));
    EXPECT_EQ(main->ComboBox2->currentText(), logMode);

    // A frequency in no band: the panel and the entry's band say "OUT", so the stale band
    // is not logged with it.
    turnDial(8000000);
    ASSERT_TRUE(waitUntil([&] { return main->Edit4->text() == "8000"; }));
    EXPECT_EQ(panel->Label7->text(), QStringLiteral("OUT"));
    EXPECT_EQ(panel->Label9->text(), QStringLiteral("7900"));
    EXPECT_EQ(panel->Label10->text(), QStringLiteral("8100"));
    EXPECT_EQ(main->ComboBox1->currentText(), QStringLiteral("OUT"));

    turnDial(14074500);
    ASSERT_TRUE(waitUntil([&] { return main->Edit4->text() == "14074.5"; }));
    EXPECT_EQ(main->ComboBox1->currentText(), QStringLiteral("20M"));

    // Disconnecting gives the fields back.
    click(panel->conecta);
    EXPECT_FALSE(panel->conectado);
    EXPECT_FALSE(link.last()[0].toBool());
    EXPECT_EQ(panel->conecta->text(), QStringLiteral("Conectar"));
    EXPECT_TRUE(main->Edit4->isEnabled());
    EXPECT_TRUE(main->ComboBox1->isEnabled());
}

// Whatever band the rig is on, the contact is logged on it with the frequency the entry
// shows, in kHz: a frequency with decimals is not read ten times too large, and 60M, 4M,
// the microwave bands and CB below 26.5 MHz are bands like the others.
TEST_F(CatPanelTest, PolledFrequencyIsLoggedOnItsBandInKilohertz)
{
    main->CheckBox1->setChecked(false);
    main->MaskEdit1->setText("14:07");
    main->MaskEdit2->setText("2024/03/05");
    connectPanel();
    struct Case
    {
        qint64 hz;
        const char *shown, *band;
    };
    const Case cases[] = {
        {7023500, "7023.5", "40M"},     {1812500, "1812.5", "160M"},   {5357000, "5357", "60M"},
        {7250000, "7250", "40M"},       {3850000, "3850", "80M"},      {27555000, "27555", "11M"},
        {26100000, "26100", "11M"},     {70200000, "70200", "4M"},     {1296200000, "1296200", "23CM"},
        {146520000, "146520", "2M"},
    };
    int row = 1;
    for (const Case &k : cases) {
        turnDial(k.hz);
        ASSERT_TRUE(waitUntil([&] { return main->Edit4->text() == QLatin1String(k.shown); })) << k.hz;
        EXPECT_EQ(main->ComboBox1->currentText(), QLatin1String(k.band)) << k.hz;
        EXPECT_EQ(panel->Label7->text(), QLatin1String(k.band)) << k.hz;
        main->Edit1->setText(QStringLiteral("EA4AB") + QChar(u'A' + row));
        main->SpeedButton1->click();
        ASSERT_EQ(main->StringGrid1->rowCount(), row + 2) << k.hz;
        EXPECT_EQ(main->StringGrid1->cell(zvk::logcol::Banda, row), QLatin1String(k.band)) << k.hz;
        EXPECT_EQ(main->StringGrid1->cell(zvk::logcol::Frecuencia, row), QLatin1String(k.shown)) << k.hz;
        ++row;
    }
    // In no band: "OUT" is not logged.
    turnDial(8000000);
    ASSERT_TRUE(waitUntil([&] { return main->ComboBox1->currentText() == "OUT"; }));
    main->Edit1->setText(QStringLiteral("EA4XYZ"));
    main->SpeedButton1->click();
    EXPECT_EQ(main->StringGrid1->rowCount(), row + 1);
}

// The duplicate flag follows the band the rig's frequency chooses.
TEST_F(CatPanelTest, DuplicateIsCheckedAgainWhenTheRigChangesBand)
{
    main->CheckBox1->setChecked(false);
    main->MaskEdit1->setText("14:07");
    main->MaskEdit2->setText("2024/03/05");
    connectPanel();
    turnDial(14205000);
    ASSERT_TRUE(waitUntil([&] { return main->ComboBox1->currentText() == "20M"; }));
    main->Edit1->setText(QStringLiteral("EA4ABC"));
    main->SpeedButton1->click();
    ASSERT_EQ(main->StringGrid1->rowCount(), 3);
    turnDial(7205000);
    ASSERT_TRUE(waitUntil([&] { return main->ComboBox1->currentText() == "40M"; }));
    main->Edit1->setText(QStringLiteral("EA4ABC"));
    EXPECT_NE(main->SpeedButton1->text(), QStringLiteral("DUPE!"));
    turnDial(14210000);
    EXPECT_TRUE(waitUntil([&] { return main->SpeedButton1->text() == "DUPE!"; }));
    turnDial(3750000);
    EXPECT_TRUE(waitUntil([&] { return main->SpeedButton1->text() != "DUPE!"; }));
}

TEST_F(CatPanelTest, BandStepAndModeButtonsTuneTheRig)
{
    connectPanel();
    click(buttonWithText(panel, "20M"));
    EXPECT_EQ(panel->Label9->text(), QStringLiteral("14000"));
    EXPECT_TRUE(rigAt(14070000));
    ASSERT_TRUE(waitUntil([&] { return main->Edit4->text() == "14070"; }));
    EXPECT_EQ(main->ComboBox1->currentText(), QStringLiteral("20M"));

    // Each step starts from the frequency the panel holds, so each tuning is awaited
    // before the next press.
    click(buttonWithText(panel, "<<"));
    EXPECT_TRUE(tunedTo(14067500));
    click(buttonWithText(panel, "<<"));
    EXPECT_TRUE(tunedTo(14065000));
    click(buttonWithText(panel, ">"));
    EXPECT_TRUE(tunedTo(14065100));
    click(buttonWithText(panel, ">>"));
    EXPECT_TRUE(tunedTo(14067600));
    click(buttonWithText(panel, "<"));
    EXPECT_TRUE(tunedTo(14067500));

    // 60M tunes to the band's default: on the bar, and the poll reads it back as 60M, so a
    // contact logged there has its band.
    click(buttonWithText(panel, "60M"));
    EXPECT_GE(panel->Shape4->x(), zvk::catbands::kBarLeft);
    EXPECT_LE(panel->Shape4->x(), zvk::catbands::kMarkerMax);
    EXPECT_TRUE(rigAt(5357000));
    ASSERT_TRUE(waitUntil([&] { return main->Edit4->text() == "5357"; }));
    EXPECT_EQ(main->ComboBox1->currentText(), QStringLiteral("60M"));
    EXPECT_EQ(panel->Label7->text(), QStringLiteral("60M"));
    EXPECT_GE(panel->Shape4->x(), zvk::catbands::kBarLeft);
    EXPECT_LE(panel->Shape4->x(), zvk::catbands::kMarkerMax);

    for (const char *mode : {"AM", "FM", "USB", "LSB", "DIG/U", "DIG/L", "CW"}) {
        click(buttonWithText(panel, QString::fromLatin1(mode)));
        EXPECT_EQ(panel->Label1->text(), QString::fromLatin1(mode));
        EXPECT_TRUE(rigIn(QString::fromLatin1(mode))) << mode;
    }
}

TEST_F(CatPanelTest, DraggingTheMarkerTunesAndRemembersTheBand)
{
    connectPanel();
    click(buttonWithText(panel, "40M"));
    ASSERT_TRUE(waitUntil([&] { return panel->Label7->text() == "40M" && panel->frecuenciarig == 7042500; }));
    const int start = panel->Shape4->x();
    QTest::mousePress(panel->Shape4, Qt::LeftButton, {}, QPoint(4, 4));
    QMouseEvent move(QEvent::MouseMove, QPointF(4 + 104, 4), panel->Shape4->mapToGlobal(QPointF(4 + 104, 4)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(panel->Shape4, &move);
    EXPECT_EQ(panel->Shape4->x(), start + 104);
    QTest::mouseRelease(panel->Shape4, Qt::LeftButton, {}, QPoint(4, 4));
    const qint64 tuned = panel->frecuenciarig;
    EXPECT_GT(tuned, 7042500 + 70000);
    EXPECT_TRUE(rigAt(tuned));
    // 40M keeps the dragged frequency for its button.
    // (Each tuning is awaited: rigctld skips a tuning to the frequency it last read, so
    // a read by the test's second client racing the writes could hide the second one.)
    click(buttonWithText(panel, "20M"));
    EXPECT_TRUE(rigAt(14070000));
    click(buttonWithText(panel, "40M"));
    EXPECT_EQ(panel->rememberedHz("40M"), tuned);
    EXPECT_TRUE(rigAt(tuned));
}

TEST_F(CatPanelTest, DaemonGoingAwayMarksTheLinkDownAndThePanelStaysUsable)
{
    connectPanel();
    rig.stop();
    ASSERT_TRUE(waitUntil([&] { return !panel->conectado; }));
    EXPECT_FALSE(panel->conecta->isChecked());
    EXPECT_EQ(panel->conecta->text(), QStringLiteral("Conectar"));
    EXPECT_EQ(panel->LabelEstado->text(), QStringLiteral("Sin conexión con el equipo: rigctld ha cerrado la conexión"));
    EXPECT_TRUE(main->Edit4->isEnabled());
    EXPECT_TRUE(main->ComboBox1->isEnabled());
    EXPECT_TRUE(prompter.messages.isEmpty());

    // Buttons still answer; connecting again fails at once, without a message.
    click(buttonWithText(panel, "20M"));
    EXPECT_EQ(panel->Label7->text(), QStringLiteral("20M"));
    click(panel->conecta);
    ASSERT_TRUE(waitUntil([&] { return !panel->conecta->isChecked(); }));
    EXPECT_FALSE(panel->conectado);
    EXPECT_TRUE(prompter.messages.isEmpty());
    EXPECT_EQ(panel->LabelEstado->text(), QStringLiteral("Sin conexión con el equipo: conexión rehusada"));
    // And the entry panel is the operator's again.
    QTest::keyClicks(main->Edit4, "3");
    EXPECT_TRUE(main->Edit4->text().endsWith(QLatin1Char('3')));
}

TEST_F(CatPanelTest, StalledDaemonMarksTheLinkDown)
{
    connectPanel();
    rig.pause();
    ASSERT_TRUE(waitUntil([&] { return !panel->conectado; }));
    EXPECT_TRUE(panel->LabelEstado->text().startsWith(QStringLiteral("Sin conexión")));
    rig.resume();
}

TEST_F(CatPanelTest, ClosingThePanelStoresItsPlaceAndDisconnects)
{
    connectPanel();
    panel->move(120, 140);
    const QRect frame = panel->frameGeometry(), client = panel->geometry();
    panel->close();
    EXPECT_FALSE(panel->conectado);
    EXPECT_TRUE(main->Edit4->isEnabled());
    EXPECT_EQ(ctx.config->leekey("CatLeft"), QString::number(client.x()));
    EXPECT_EQ(ctx.config->leekey("CatTop"), QString::number(client.y()));
    // Shown again it stands where it stood, not a frame's height away.
    panel->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel));
    EXPECT_EQ(panel->geometry(), client);
    EXPECT_EQ(panel->frameGeometry(), frame);
}

// A place stored on a wider screen brings the panel back whole onto this one; the panel is
// about as wide as its bar (the band buttons in two rows).
TEST_F(CatPanelTest, APlaceFromAWiderScreenKeepsThePanelOnThisOne)
{
    panel->hide();
    ctx.config->grabakey("CatLeft", "1700");
    ctx.config->grabakey("CatTop", "400");
    panel->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel));
    const QRect screen = panel->screen()->availableGeometry();
    EXPECT_TRUE(screen.contains(panel->geometry())) << panel->geometry().x() << "," << panel->geometry().y();
    EXPECT_LT(panel->width(), 520);
}

TEST_F(CatPanelTest, StartsItsOwnRigctldForARigModelAndStopsItOnRelease)
{
    const quint16 own = freeTcpPort();
    ctx.config->grabakey(QStringLiteral("RigctldPort"), QString::number(own));
    ctx.config->grabakey(QStringLiteral("RigctldModel"), QStringLiteral("1"));
    connectPanel();
    EXPECT_EQ(panel->Panel1->text(), QStringLiteral("145000.000")); // its own dummy rig
    click(panel->conecta);
    EXPECT_FALSE(panel->conectado);
    // Released: nothing listens on its port any more.
    QTcpSocket probe;
    probe.connectToHost(QHostAddress::LocalHost, own);
    // Refused at once, not merely unanswered: nothing listens there.
    EXPECT_FALSE(probe.waitForConnected(30000));
    EXPECT_EQ(probe.error(), QAbstractSocket::ConnectionRefusedError);
}

// A rigctld the panel cannot run says why in Spanish, and the panel stays disconnected.
TEST_F(CatPanelTest, ARigctldThatCannotRunIsSaidInSpanish)
{
    ctx.config->grabakey(QStringLiteral("RigctldPort"), QString::number(freeTcpPort()));
    ctx.config->grabakey(QStringLiteral("RigctldModel"), QStringLiteral("1"));
    // No rigctld on the path.
    zvktest::TempFolder empty;
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(empty.path()));
    click(panel->conecta);
    qputenv("PATH", path);
    ASSERT_TRUE(waitUntil([&] { return !panel->conecta->isChecked(); }));
    EXPECT_FALSE(panel->conectado);
    EXPECT_EQ(panel->conecta->text(), QStringLiteral("Conectar"));
    const QString said = panel->LabelEstado->text();
    EXPECT_TRUE(said.startsWith(QStringLiteral("No se pudo iniciar rigctld: no se puede ejecutar el programa")))
        << said.toStdString();
    EXPECT_TRUE(zvktest::englishWords(said).isEmpty()) << said.toStdString();
}

// A rig that never answers the connection attempt.
class SilentRig : public zvk::RigControl
{
public:
    void open() override { m_state = State::Connecting; }
    void close() override { m_state = State::Down; }
    State state() const override { return m_state; }
    void poll() override {}
    void setSimplexMode(qint64) override {}
    void setMode(quint32) override {}
    void setTx(quint32) override {}
    void readTx() override {}

private:
    State m_state = State::Down;
};

TEST_F(CatPanelTest, ConnectionThatNeverAnswersTimesOutWithAMessage)
{
    auto *silent = new TForm13(main.get(), std::make_unique<SilentRig>());
    silent->show();
    silent->Timer2->setInterval(200); // the 10 s time-out, shortened
    click(silent->conecta);
    EXPECT_TRUE(silent->Timer2->isActive());
    ASSERT_TRUE(waitUntil([&] { return !prompter.messages.isEmpty(); }));
    EXPECT_EQ(prompter.messages[0], QStringLiteral("Error al iniciar CAT, compruebe su equipo de radio..."));
    EXPECT_EQ(silent->conecta->text(), QStringLiteral("Connect"));
    EXPECT_TRUE(silent->conecta->isChecked()); // the button stays down
    EXPECT_FALSE(silent->conectado);
    EXPECT_FALSE(silent->Timer2->isActive());
    EXPECT_EQ(silent->rig()->state(), zvk::RigControl::State::Down);
    delete silent;
}

} // namespace
