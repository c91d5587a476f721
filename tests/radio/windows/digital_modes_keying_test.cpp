// The digital-modes window's transmit side over the loopback engine: TX and TUNE pressed
// through the window system, the lamp and the captions of each transmit state, keying a
// serial line (over a pseudo-terminal) or the rig through a real rigctld, and the release
// when the window or the program closes.
#include "radio/modem/loopback_engine.h"
#include "radio/modem/modem_control.h"
#include "radio/modem/sound_engine.h"
#include "radio/rig_modes.h"
#include "radio/rigctld_client.h"
#include "radio/tx_keying.h"
#include "radio/cat_rig_link.h"
#include "radio/keying_choice.h"
#include "radio/windows/radio_entry.h"
#include "radio/windows/cat_panel.h"
#include "radio/windows/digital_modes_window.h"
#include "radio/windows/rig_link_dialog.h"
#include "radio/windows/status_lamp.h"
#include "support/posted_events.h"
#include "support/pty_pair.h"
#include "support/radio_window_support.h"
#include "support/rigctld_peer.h"
#include "support/source_paths.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>

using namespace zvktest;
using zvk::radio::KeyingLine;

namespace {

// The lamp Shape1 is compared against these two colours: lime while the window receives and red
// while it transmits.
const QColor kLime(0x00, 0xFF, 0x00);
const QColor kRed(0xFF, 0x00, 0x00);

// One call made to the serial port's line setter: which line, and whether it was raised or
// dropped. The equality operator lets EXPECT_EQ compare the last recorded call with the expected
// one.
struct LineCall
{
    KeyingLine line;
    bool raised;
    bool operator==(const LineCall &o) const { return line == o.line && raised == o.raised; }
};

// Builds the link dialog and a digital-modes window over the loopback engine, and records every
// serial line change in `lines`. The modem is switched on before each test, and the forms are torn
// down in reverse order.
class DigitalModesKeyingTest : public RadioWindowTest
{
protected:
    // The link dialog is registered in ctx.forms before the window is created, and it starts on
    // Vox. Tests that key a serial line switch it with useSerial. A failed ASSERT here ends SetUp,
    // so the line recorder is only installed when the port really is a SerialKeyingPort.
    void SetUp() override
    {
        RadioWindowTest::SetUp();
        link = new TForm12(main.get());
        ctx.forms.Form12 = link;
        link->setItemIndex(TForm12::Vox);
        digi = new TForm11(std::make_unique<zvk::modem::LoopbackEngine>(), main.get());
        ctx.forms.Form11 = digi;
        digi->macroFile = zvktest::sourceData("/pordefecto.zvm");
        auto *port = dynamic_cast<zvk::radio::SerialKeyingPort *>(digi->keying->port());
        ASSERT_TRUE(port);
        // Each raise or drop is appended to `lines` and reported as succeeded. The error-text
        // argument is left untouched.
        port->setLineSetter([this](KeyingLine line, bool raised, QString *) {
            lines.push_back({line, raised});
            return true;
        });
        digi->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(digi));
        // Checking BtnActive does not run its handler, so BtnActiveClick is called directly to
        // start the modem. TuneWithTheModemOffStartsNoCountdown undoes this the same way.
        digi->BtnActive->setChecked(true);
        digi->BtnActiveClick();
    }
    // Each ctx.forms entry is cleared before its form is deleted, so nothing reaches a deleted
    // form through the context. The window goes before the dialog it was built against.
    void TearDown() override
    {
        ctx.forms.Form11 = nullptr;
        delete digi;
        ctx.forms.Form12 = nullptr;
        delete link;
        RadioWindowTest::TearDown();
    }
    // Switches keying to the serial port and adds the port name to ComboBox1 so it can be
    // selected. `line` is ComboBox2's index: 0 keys DTR and 1 keys RTS, as the later checks on
    // `lines` expect.
    void useSerial(const QString &port, int line)
    {
        link->setItemIndex(TForm12::PuertoSerie);
        link->ComboBox1->addItem(port);
        link->ComboBox1->setCurrentText(port);
        link->ComboBox2->setCurrentIndex(line);
    }
    void press(QAbstractButton *b) { clickThroughWindowSystem(b); }
    // The modem's TX flag and the Label7 caption change separately, so both are awaited, for up to
    // 30 s. receiving() waits in the same way for the flag to clear and for BtnTX to read "TX"
    // again.
    bool transmitting() { return waitUntil([&] { return digi->VARI->bTX() && digi->Label7->text() == "TX"; }, 30000); }
    bool receiving() { return waitUntil([&] { return !digi->VARI->bTX() && digi->BtnTX->text() == "TX"; }, 30000); }

    TForm12 *link = nullptr;
    TForm11 *digi = nullptr;
    std::vector<LineCall> lines;
};

// A full round trip over a pseudo-terminal with RTS as the keying line. It checks the lamp, the
// button captions, the line calls and the port state on the way in and on the way out.
TEST_F(DigitalModesKeyingTest, TxAndBackThroughTheSerialLineWithLampAndCaptions)
{
    PtyPair pty;
    ASSERT_TRUE(pty.ready());
    useSerial(pty.port(), 1); // RTS
    typeInto(digi->RichEdit2, QStringLiteral("CQ DE EA1ABC"));
    EXPECT_EQ(digi->Shape1->color(), kLime);
    press(digi->BtnTX);
    ASSERT_TRUE(transmitting());
    EXPECT_EQ(digi->Shape1->color(), kRed);
    EXPECT_EQ(digi->BtnTX->text(), QStringLiteral("RX"));
    EXPECT_TRUE(digi->BtnTX->isChecked());
    EXPECT_EQ(digi->BtnTune->text(), QStringLiteral("TUNE"));
    EXPECT_TRUE(digi->keying->serialKeyed());
    EXPECT_TRUE(digi->keying->port()->isOpen());
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), (LineCall{KeyingLine::Rts, true}));
    // modemLines() may return nothing, so the real pty line state is only checked when it can be
    // read.
    if (const auto bits = pty.modemLines()) {
        EXPECT_EQ(*bits, TIOCM_RTS);
    }
    ASSERT_TRUE(waitUntil([&] { return digi->RichEdit1->toPlainText().contains("CQ DE EA1ABC"); }, 30000));
    // The operator switches to DTR while transmitting: the release still drops RTS.
    link->ComboBox2->setCurrentIndex(0);
    press(digi->BtnTX);
    ASSERT_TRUE(receiving());
    EXPECT_EQ(lines.back(), (LineCall{KeyingLine::Rts, false}));
    // Returning to receive closes the port as well as dropping the line.
    EXPECT_FALSE(digi->keying->port()->isOpen());
    EXPECT_EQ(digi->Label7->text(), QStringLiteral("RX"));
    EXPECT_EQ(digi->Shape1->color(), kLime);
    EXPECT_FALSE(digi->BtnTX->isChecked());
    EXPECT_TRUE(digi->BtnTune->isChecked());
    // After the release the sent text is cleared from the transmit window, the send pointer goes
    // back to 0 and Label14 shows its idle "----".
    EXPECT_TRUE(digi->RichEdit2->toPlainText().isEmpty());
    EXPECT_EQ(digi->punterotx, 0);
    EXPECT_EQ(digi->Label14->text(), QStringLiteral("----"));
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.messages.join('\n').toStdString();
}

// With no sound card nothing is keyed, whatever asks (TX, a macro with <TX>, TUNE, the
// wake-up pulse): the lamp stays "RX", the serial line is never raised, nothing is echoed.
// The reason shows beside the lamp and stays when a macro empties the transmit window.
TEST_F(RadioWindowTest, WithoutASoundCardNothingIsKeyedAndTheReasonStays)
{
    // This test uses the plain RadioWindowTest fixture. It builds its own serial-keyed link dialog
    // on an invented port name and a SoundEngine pointed at devices that do not exist, so the
    // window has no working sound card.
    auto *link = new TForm12(main.get());
    ctx.forms.Form12 = link;
    link->setItemIndex(TForm12::PuertoSerie);
    link->ComboBox1->addItem(QStringLiteral("ttyZVK0"));
    link->ComboBox1->setCurrentText(QStringLiteral("ttyZVK0"));
    auto engine = std::make_unique<zvk::modem::SoundEngine>();
    engine->setDevices(QStringLiteral("no such card"), QStringLiteral("no such card either"));
    auto *digi = new TForm11(std::move(engine), main.get());
    ctx.forms.Form11 = digi;
    digi->macroFile = zvktest::sourceData("/pordefecto.zvm");
    std::vector<LineCall> lines;
    auto *port = dynamic_cast<zvk::radio::SerialKeyingPort *>(digi->keying->port());
    ASSERT_TRUE(port);
    port->setLineSetter([&](KeyingLine line, bool raised, QString *) {
        lines.push_back({line, raised});
        return true;
    });
    digi->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(digi));
    clickThroughWindowSystem(digi->BtnActive);
    ASSERT_TRUE(digi->VARI->bActive());
    // LabelSonido only appears once the engine has failed to open the card, so the test waits up
    // to 10 s before reading its text.
    ASSERT_TRUE(waitUntil([&] { return digi->LabelSonido->isVisible(); }, 10000));
    EXPECT_TRUE(digi->LabelSonido->text().contains(QStringLiteral("tarjeta de sonido"))) << digi->LabelSonido->text().toStdString();

    typeInto(digi->RichEdit2, QStringLiteral("CQ DE EA1ABC"));
    clickThroughWindowSystem(digi->BtnTX);
    // Searches the loaded macro set from the second macro on and stops at the first text
    // containing "<TX>". If none has it, withTx stays -1 and the ASSERT below fails.
    int withTx = -1;
    for (int i = 1; i < zvk::radio::kMacroCount && withTx < 0; ++i)
        if (digi->macroSet.texts[size_t(i)].contains(QStringLiteral("<TX>")))
            withTx = i;
    ASSERT_GE(withTx, 0);
    clickThroughWindowSystem(digi->macros[withTx]);
    clickThroughWindowSystem(digi->BtnTune);
    clickThroughWindowSystem(digi->macros[0]); // empties the transmit window first
    // The wake-up pulse of the first second has come and gone, and all the modem posted.
    ASSERT_TRUE(waitUntil([&] { return digi->pulsoinicial; }, 10000));
    // Waits until every event the modem posted has been delivered, so the checks below see its
    // final state.
    ASSERT_TRUE(zvktest::postedDelivered(digi->VARI));

    EXPECT_FALSE(digi->VARI->bTX());
    EXPECT_EQ(digi->Label7->text(), QStringLiteral("RX"));
    EXPECT_EQ(digi->Shape1->color(), kLime);
    EXPECT_TRUE(lines.empty());
    EXPECT_FALSE(digi->keying->port()->isOpen());
    EXPECT_EQ(digi->RichEdit1->toPlainText(), QString()); // no echo
    EXPECT_TRUE(digi->LabelSonido->isVisible());
    EXPECT_TRUE(digi->LabelSonido->text().contains(QStringLiteral("tarjeta de sonido")));

    // Same teardown order as the fixture: clear the context entry, then delete the form.
    ctx.forms.Form11 = nullptr;
    delete digi;
    ctx.forms.Form12 = nullptr;
    delete link;
}

// TUNE shows "Tone" on BtnTX and a countdown on BtnTune that starts at 20, driven by Timer2.
TEST_F(DigitalModesKeyingTest, TuneCountsDownTwentySecondsThenEnds)
{
    press(digi->BtnTune);
    ASSERT_TRUE(waitUntil([&] { return digi->BtnTX->text() == "Tone"; }));
    EXPECT_TRUE(digi->Timer2->isActive());
    EXPECT_EQ(digi->BtnTune->text(), QStringLiteral("20"));
    EXPECT_FALSE(digi->BtnTune->isChecked());
    EXPECT_TRUE(digi->BtnTX->isChecked());
    EXPECT_EQ(digi->Label7->text(), QStringLiteral("TX"));
    digi->Timer2->stop(); // the test drives the seconds
    for (int left = 19; left >= 1; --left) {
        digi->Timer2Timer();
        EXPECT_EQ(digi->BtnTune->text(), QString::number(left));
        EXPECT_TRUE(digi->VARI->bTX());
    }
    digi->Timer2Timer();
    ASSERT_TRUE(receiving());
    EXPECT_EQ(digi->BtnTune->text(), QStringLiteral("TUNE"));
    EXPECT_EQ(digi->Label7->text(), QStringLiteral("RX"));
    EXPECT_FALSE(digi->Timer2->isActive());
}

TEST_F(DigitalModesKeyingTest, TxDuringTheToneEndsItAtOnce)
{
    // Pressing TX while the tone is on returns to receive, stops the countdown timer and restores
    // the TUNE caption.
    press(digi->BtnTune);
    ASSERT_TRUE(waitUntil([&] { return digi->BtnTX->text() == "Tone"; }));
    press(digi->BtnTX);
    ASSERT_TRUE(receiving());
    EXPECT_FALSE(digi->Timer2->isActive());
    EXPECT_EQ(digi->BtnTune->text(), QStringLiteral("TUNE"));
}

TEST_F(DigitalModesKeyingTest, TuneWhileSendingOnlyAsksForReceive)
{
    typeInto(digi->RichEdit2, QStringLiteral("RYRYRYRYRYRYRYRY"));
    press(digi->BtnTX);
    ASSERT_TRUE(transmitting());
    // TUNE during a text transmission starts no countdown and never shows "Tone". It only asks for
    // receive, shown by the "ReqRX" caption before the window gets back to receive.
    press(digi->BtnTune);
    EXPECT_FALSE(digi->Timer2->isActive());
    EXPECT_NE(digi->BtnTX->text(), QStringLiteral("Tone"));
    ASSERT_TRUE(waitUntil([&] { return digi->BtnTX->text() == "ReqRX"; }));
    ASSERT_TRUE(receiving());
}

TEST_F(DigitalModesKeyingTest, TuneWithTheModemOffStartsNoCountdown)
{
    // The modem is switched off the same way SetUp switched it on.
    digi->BtnActive->setChecked(false);
    digi->BtnActiveClick();
    press(digi->BtnTune);
    EXPECT_FALSE(digi->Timer2->isActive());
    EXPECT_EQ(digi->BtnTune->text(), QStringLiteral("TUNE"));
    EXPECT_FALSE(digi->VARI->bTX());
}

TEST_F(DigitalModesKeyingTest, AnUnopenablePortIsReportedByNameAndTheTransmissionStops)
{
    // An unopenable path on DTR: the message must name the path, no line call is recorded and
    // nothing is left keyed.
    useSerial(QStringLiteral("/dev/zvk-no-existe"), 0);
    typeInto(digi->RichEdit2, QStringLiteral("CQ CQ"));
    press(digi->BtnTX);
    ASSERT_TRUE(waitUntil([&] { return !prompter.messages.isEmpty(); }));
    EXPECT_TRUE(prompter.messages[0].contains(QStringLiteral("/dev/zvk-no-existe"))) << prompter.messages[0].toStdString();
    ASSERT_TRUE(receiving());
    EXPECT_TRUE(lines.empty());
    EXPECT_FALSE(digi->keying->keyed());
    EXPECT_EQ(digi->Label7->text(), QStringLiteral("RX"));
}

TEST_F(DigitalModesKeyingTest, TheWakeUpPulseKeysNothingAndKeepsTheTextToSend)
{
    PtyPair pty;
    ASSERT_TRUE(pty.ready());
    useSerial(pty.port(), 0);
    typeInto(digi->RichEdit2, QStringLiteral("PREPARADO"));
    // The spies count the modem's PTT and transmit-state signals. At least two of each show that
    // the pulse went through before the checks run.
    QSignalSpy ptt(digi->VARI, &zvk::modem::ModemControl::OnPTT);
    QSignalSpy states(digi->VARI, &zvk::modem::ModemControl::OnTxState);
    // Clearing pulsoinicial and calling Timer3Timer directly fires the wake-up pulse now instead
    // of waiting for the timer.
    digi->pulsoinicial = false;
    digi->Timer3Timer();
    ASSERT_TRUE(waitUntil([&] { return ptt.count() >= 2 && states.count() >= 2; }));
    ASSERT_TRUE(postedDelivered(digi->VARI)); // and whatever else the pulse brought
    EXPECT_TRUE(digi->pulsoinicial);
    EXPECT_TRUE(lines.empty());
    EXPECT_FALSE(digi->keying->port()->isOpen());
    EXPECT_EQ(digi->Label7->text(), QStringLiteral("RX"));
    EXPECT_EQ(digi->Shape1->color(), kLime);
    EXPECT_EQ(digi->RichEdit2->toPlainText(), QStringLiteral("PREPARADO"));
    // After the pulse the keying no longer ignores transmit states, which is why the next TX below
    // keys DTR as usual.
    EXPECT_FALSE(digi->keying->ignoringPulse());
    // The next real transmission keys as usual.
    press(digi->BtnTX);
    ASSERT_TRUE(transmitting());
    EXPECT_EQ(lines.back(), (LineCall{KeyingLine::Dtr, true}));
}

TEST_F(DigitalModesKeyingTest, ClosingTheWindowReleasesTheLineAndPort)
{
    PtyPair pty;
    ASSERT_TRUE(pty.ready());
    useSerial(pty.port(), 0);
    typeInto(digi->RichEdit2, QStringLiteral("CQ CQ CQ CQ CQ CQ CQ CQ CQ CQ CQ CQ CQ CQ"));
    press(digi->BtnTX);
    ASSERT_TRUE(transmitting());
    ASSERT_TRUE(digi->keying->serialKeyed());
    link->setItemIndex(TForm12::Vox); // chosen since: the release still frees the port
    digi->close();
    // Closing the window while keyed drops the DTR that was raised and closes the port, even
    // though Vox is now chosen.
    EXPECT_EQ(lines.back(), (LineCall{KeyingLine::Dtr, false}));
    EXPECT_FALSE(digi->keying->port()->isOpen());
    EXPECT_FALSE(digi->keying->keyed());
    EXPECT_EQ(digi->Label7->text(), QStringLiteral("RX"));
    EXPECT_FALSE(digi->VARI->bTX());
}

TEST_F(DigitalModesKeyingTest, AcceptingTheLinkDialogFreesTheKeyedPort)
{
    PtyPair pty;
    ASSERT_TRUE(pty.ready());
    useSerial(pty.port(), 1);
    // The test connects keyingChoice's confirmed signal to cierraPuertoSerie itself. The RTS drop
    // and the closed port checked below show that accepting the dialog led to that call.
    QObject::connect(&zvk::radio::keyingChoice(), &zvk::radio::KeyingChoiceState::confirmed, digi,
                     [this] { digi->cierraPuertoSerie(); });
    typeInto(digi->RichEdit2, QStringLiteral("CQ CQ CQ CQ CQ CQ CQ CQ CQ CQ CQ CQ CQ CQ"));
    press(digi->BtnTX);
    ASSERT_TRUE(transmitting());
    link->Button1Click();
    EXPECT_EQ(lines.back(), (LineCall{KeyingLine::Rts, false}));
    EXPECT_FALSE(digi->keying->port()->isOpen());
}

TEST_F(DigitalModesKeyingTest, AStoredPortThatIsGoneLeavesNoPortChosen)
{
    // The index once pointed at a port that is no longer there: it must not key whatever
    // device now sits at that index.
    ASSERT_TRUE(ctx.config);
    link->ComboBox1->clear();
    link->setItemIndex(TForm12::PuertoSerie);
    link->Button1Click(); // stores the empty port
    EXPECT_EQ(ctx.config->leekey(QStringLiteral("ComportName")), QString());
    // Stores index 0 together with a port name that is not in the list. After Button2Click the
    // combo must show the empty last entry, not whatever sits at index 0.
    ctx.config->grabakey(QStringLiteral("Comport"), QStringLiteral("0"));
    ctx.config->grabakey(QStringLiteral("ComportName"), QStringLiteral("/dev/zvk-desenchufado"));
    link->Button2Click();
    EXPECT_EQ(link->ComboBox1->currentText(), QString());
    EXPECT_EQ(link->ComboBox1->currentIndex(), link->ComboBox1->count() - 1);
    typeInto(digi->RichEdit2, QStringLiteral("CQ"));
    press(digi->BtnTX);
    ASSERT_TRUE(waitUntil([&] { return !prompter.messages.isEmpty(); }));
    // TX then complains about the serial port and touches no line instead of keying a device.
    EXPECT_TRUE(prompter.messages[0].contains(QStringLiteral("puerto serie"))) << prompter.messages[0].toStdString();
    EXPECT_TRUE(lines.empty());
    ASSERT_TRUE(receiving());
}

TEST_F(DigitalModesKeyingTest, UnsendableCharactersStayOutOfTheTextToSend)
{
    // RTTY cannot send "ñ", "€" or "@": typed, they do not stay to be sent.
    digi->CBMode->setCurrentIndex(2);
    typeInto(digi->RichEdit2, QStringLiteral("CQ ñ€@ DE EA1ABC"));
    // Only the three unsendable characters are dropped: "CQ ñ€@ DE EA1ABC" loses "ñ€@" and keeps
    // both spaces around them, giving "CQ  DE EA1ABC".
    ASSERT_TRUE(waitUntil([&] { return digi->RichEdit2->toPlainText() == "CQ  DE EA1ABC"; }))
        << digi->RichEdit2->toPlainText().toStdString();
    press(digi->BtnTX);
    ASSERT_TRUE(waitUntil([&] { return digi->RichEdit1->toPlainText().contains("CQ  DE EA1ABC"); }, 30000))
        << digi->RichEdit1->toPlainText().toStdString();
}

TEST_F(DigitalModesKeyingTest, TextTheModeCannotSendIsPassedOverNotStalled)
{
    // Typed in PSK, where "é" goes out; sent in RTTY, where it cannot.
    typeInto(digi->RichEdit2, QStringLiteral("CAFé OK"));
    // In the starting mode "é" is accepted into the transmit window.
    ASSERT_EQ(digi->RichEdit2->toPlainText(), QStringLiteral("CAFé OK"));
    digi->CBMode->setCurrentIndex(2);
    press(digi->BtnTX);
    ASSERT_TRUE(transmitting());
    // Sent in RTTY, the echo reads "CAF OK": the unsendable "é" is skipped and the rest still goes
    // out.
    ASSERT_TRUE(waitUntil([&] { return digi->RichEdit1->toPlainText().contains("CAF OK"); }, 30000))
        << digi->RichEdit1->toPlainText().toStdString();
}

TEST_F(DigitalModesKeyingTest, ANoticeRightAfterUnsendableTextDoesNotGoOut)
{
    typeInto(digi->RichEdit2, QStringLiteral("CAFé"));
    digi->CBMode->setCurrentIndex(2); // RTTY: "é" cannot go out
    digi->VARI->setDblSpeed(999);     // the modem's notice line follows it
    // Waits for the modem's notice containing "Velocidad" to land in the transmit window, right
    // after the unsendable "é".
    ASSERT_TRUE(waitUntil([&] { return digi->RichEdit2->toPlainText().contains(QStringLiteral("Velocidad")); }));
    // The cursor is moved to the end so "OK OK" is typed after the notice, not in front of it.
    QTextCursor end(digi->RichEdit2->document());
    end.movePosition(QTextCursor::End);
    digi->RichEdit2->setTextCursor(end);
    typeText(digi->RichEdit2, QStringLiteral("OK OK"));
    press(digi->BtnTX);
    ASSERT_TRUE(waitUntil([&] { return digi->RichEdit1->toPlainText().contains(QStringLiteral("OK OK")); }, 30000))
        << digi->RichEdit1->toPlainText().toStdString();
    // The text before the "é" is echoed, but the notice text never is.
    EXPECT_TRUE(digi->RichEdit1->toPlainText().contains(QStringLiteral("CAF")));
    EXPECT_FALSE(digi->RichEdit1->toPlainText().contains(QStringLiteral("VELOCIDAD"), Qt::CaseInsensitive))
        << digi->RichEdit1->toPlainText().toStdString();
}

// ---- CAT ------------------------------------------------------------------------------

class DigitalModesCatTest : public DigitalModesKeyingTest
{
protected:
    // The rigctld peer's port is stored in the config before the CAT panel is created, and the
    // link dialog is switched to CAT. `dial` is a second connection of the test's own to the same
    // peer, used to read and set PTT without going through the panel.
    void SetUp() override
    {
        DigitalModesKeyingTest::SetUp();
        ASSERT_TRUE(peer.ready());
        ctx.config->grabakey(QStringLiteral("RigctldPort"), QString::number(peer.port()));
        panel = new TForm13(main.get(), patientClient());
        ctx.forms.Form13 = panel;
        zvk::radio::installCatRigLink(panel, ctx.logBook());
        link->setItemIndex(TForm12::Cat);
        ASSERT_TRUE(zvktest::openRig(dial, peer));
    }
    // The panel is deleted before the base TearDown removes the window and the link dialog.
    void TearDown() override
    {
        ctx.forms.Form13 = nullptr;
        delete panel;
        DigitalModesKeyingTest::TearDown();
    }
    // Shows the panel and connects it, toggling `conecta` off and on up to three times. The ASSERT
    // fails the test if the panel is still not connected.
    void connectPanel()
    {
        panel->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel));
        // A link the loaded machine lost on the way is tried again.
        for (int attempt = 0; attempt < 3 && !panel->conectado; ++attempt) {
            panel->conecta->setChecked(false);
            panel->conectaClick();
            panel->conecta->setChecked(true);
            panel->conectaClick();
            waitUntil([&] { return panel->conectado; });
        }
        ASSERT_TRUE(panel->conectado);
    }
    // ptt() returns nothing when the read fails. pttBecomes compares that with a bool, so a failed
    // read never counts as a match and the wait continues.
    std::optional<bool> ptt() { return zvktest::readPtt(dial); }
    bool pttBecomes(bool on) { return waitUntil([&] { return ptt() == on; }); }

    RigctldPeer peer;
    zvk::RigctldClient dial;
    TForm13 *panel = nullptr;
};

TEST_F(DigitalModesCatTest, TxKeysTheRigAndBackReleasesIt)
{
    connectPanel();
    typeInto(digi->RichEdit2, QStringLiteral("CQ CQ CQ CQ CQ CQ CQ CQ CQ CQ CQ CQ"));
    press(digi->BtnTX);
    ASSERT_TRUE(transmitting());
    // PTT is read through the test's own link, so this checks the rig itself, not the window's
    // view of it.
    EXPECT_TRUE(pttBecomes(true));
    press(digi->BtnTX);
    EXPECT_TRUE(pttBecomes(false));
    ASSERT_TRUE(receiving());
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.messages.join('\n').toStdString();
}

TEST_F(DigitalModesCatTest, WithoutTheCatPanelTxRefuses)
{
    // The panel exists but was never connected, so TX must refuse with exactly one message and
    // leave the modem and the button in receive.
    typeInto(digi->RichEdit2, QStringLiteral("CQ"));
    press(digi->BtnTX);
    ASSERT_EQ(prompter.messages.size(), 1);
    EXPECT_EQ(prompter.messages[0], QStringLiteral("Antes debe de abrir el control del CAT..."));
    ASSERT_TRUE(postedDelivered(digi->VARI));
    EXPECT_FALSE(digi->VARI->bTX());
    EXPECT_FALSE(digi->BtnTX->isChecked());
}

TEST_F(DigitalModesCatTest, ARigAlreadyTransmittingIsNotKeyedAgain)
{
    connectPanel();
    // The rig is put into transmit from outside, before the window asks for anything.
    dial.setTx(zvk::rigmode::kTx);
    ASSERT_TRUE(pttBecomes(true));
    typeInto(digi->RichEdit2, QStringLiteral("CQ"));
    QSignalSpy answered(panel->rig(), &zvk::RigControl::txRead);
    press(digi->BtnTX);
    ASSERT_TRUE(waitUntil([&] { return answered.count() >= 1; }, 30000)); // the rig transmits
    // A read of the test's own on the panel's link is answered after any further read
    // the keying asked for: once it is in, the keying has had every answer it will get.
    panel->rig()->readTx();
    ASSERT_TRUE(waitUntil([&] { return answered.count() >= 2; }, 30000));
    // With the rig already transmitting, the window must not have gone into TX.
    EXPECT_FALSE(digi->VARI->bTX());
    // The rig is put back into receive through the test's own link.
    dial.setTx(zvk::rigmode::kRx);
}

TEST_F(DigitalModesCatTest, ClosingTheWindowAndTheProgramReleaseTheRig)
{
    connectPanel();
    typeInto(digi->RichEdit2, QStringLiteral("CQ CQ CQ CQ CQ CQ CQ CQ CQ CQ CQ CQ"));
    press(digi->BtnTX);
    ASSERT_TRUE(transmitting());
    ASSERT_TRUE(pttBecomes(true));
    // Closing the window alone must bring PTT back off.
    digi->close();
    EXPECT_TRUE(pttBecomes(false));

    // Program end: released and confirmed before the CAT panel goes down.
    digi->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(digi));
    digi->BtnActive->setChecked(true);
    digi->BtnActiveClick();
    typeInto(digi->RichEdit2, QStringLiteral("CQ CQ CQ CQ CQ CQ CQ CQ CQ CQ CQ CQ"));
    press(digi->BtnTX);
    ASSERT_TRUE(transmitting());
    ASSERT_TRUE(pttBecomes(true));
    // sueltaTransmisor(true) runs before the panel disconnects. PTT is read once, without waiting,
    // right after the disconnect, so the release must already be complete by then.
    digi->sueltaTransmisor(true);
    panel->conecta->setChecked(false);
    panel->conectaClick();
    EXPECT_EQ(ptt(), false);
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.messages.join('\n').toStdString();
}

TEST_F(DigitalModesCatTest, DisconnectingTheCatPanelWhileKeyedIsReported)
{
    connectPanel();
    // As the program wires it: the log book's CAT link tells its going down.
    zvk::radio::CatRigLink *link = zvk::radio::catRigLink(ctx.logBook());
    ASSERT_TRUE(link);
    // Only a link going down calls rigLost. A true value is ignored.
    QObject::connect(link, &zvk::radio::CatRigLink::connectedChanged, digi, [this](bool up) {
        if (!up)
            digi->keying->rigLost();
    });
    typeInto(digi->RichEdit2, QStringLiteral("CQ CQ CQ CQ CQ CQ CQ CQ CQ CQ CQ CQ"));
    press(digi->BtnTX);
    ASSERT_TRUE(transmitting());
    ASSERT_TRUE(pttBecomes(true));
    panel->conecta->setChecked(false);
    panel->conectaClick();
    // Disconnecting while keyed gives exactly one message, warning that the rig may go on
    // transmitting.
    ASSERT_EQ(prompter.messages.size(), 1);
    EXPECT_TRUE(prompter.messages[0].contains(QStringLiteral("puede seguir transmitiendo")));
    // The rig is returned to receive through the test's own link, and the value of the following
    // read is not checked.
    dial.setTx(zvk::rigmode::kRx);
    ptt();
}

} // namespace
