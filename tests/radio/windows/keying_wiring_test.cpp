// The digital-modes window's keying in the program: the main window's close releases the
// rig before the CAT panel goes down, the link dialog's "Aceptar" frees the keyed port, and
// a CAT panel that goes down while the rig is keyed through it is reported.
#include "core/windows/window_factories.h"
#include "radio/rig_modes.h"
#include "radio/rigctld_client.h"
#include "radio/tx_keying.h"
#include "radio/windows/cat_panel.h"
#include "radio/windows/digital_modes_window.h"
#include "radio/windows/radio_windows.h"
#include "radio/windows/rig_link_dialog.h"
#include "support/pty_pair.h"
#include "support/radio_window_support.h"
#include "support/rigctld_peer.h"

#include <QComboBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>

using namespace zvktest;

namespace {

// Fixture with a rigctld peer on a local port, the three radio windows made by their factories,
// and a separate RigctldClient, dial, that reads and sets the peer's PTT apart from the program's
// own link.
class KeyingWiringTest : public RadioWindowTest
{
protected:
    void SetUp() override
    {
        RadioWindowTest::SetUp();
        ASSERT_TRUE(peer.ready());
        // The program's rigctld port is pointed at the peer before any window is created, so the
        // CAT panel connects to it.
        ctx.config->grabakey(QStringLiteral("RigctldPort"), QString::number(peer.port()));
        zvk::WindowFactories factories;
        zvk::radio::registerWindows(factories);
        for (const char *name : {"TForm11", "TForm12", "TForm13"}) { // the program's order
            const zvk::WindowFactory *make = factories.find(QString::fromLatin1(name));
            ASSERT_TRUE(make) << name;
            (*make)(ctx.forms, {});
        }
        digi = ctx.forms.Form11;
        link = ctx.forms.Form12;
        cat = ctx.forms.Form13;
        ASSERT_TRUE(digi && link && cat);
        main->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
        // Up to three attempts; each closes dial before reopening it, and the assertion below
        // fails the test if all three fail.
        for (int attempt = 0; attempt < 3 && !dial.isUp(); ++attempt) {
            dial.close();
            openDial(dial, peer.port()); // a link the loaded machine lost is tried again
        }
        ASSERT_TRUE(dial.isUp());
    }
    // Selects CAT in the link dialog and presses SpeedButton6; if cat->conectado does not turn
    // true, it unchecks conecta and runs conectaClick to drop the half-made link before pressing
    // again, for at most three retries.
    void connectCat()
    {
        link->setItemIndex(TForm12::Cat);
        clickThroughWindowSystem(main->SpeedButton6);
        for (int attempt = 0; attempt < 3 && !waitUntil([&] { return cat->conectado; }); ++attempt) {
            cat->conecta->setChecked(false); // a link the loaded machine lost is tried again
            cat->conectaClick();
            clickThroughWindowSystem(main->SpeedButton6);
        }
        ASSERT_TRUE(cat->conectado);
    }
    // readPtt gives an optional, so pttBecomes compares it with a bool and an unreadable state
    // never counts as on or off.
    std::optional<bool> ptt() { return zvktest::readPtt(dial); }
    bool pttBecomes(bool on) { return waitUntil([&] { return ptt() == on; }); }

    RigctldPeer peer;
    zvk::RigctldClient dial;
    TForm11 *digi = nullptr;
    TForm12 *link = nullptr;
    TForm13 *cat = nullptr;
};

TEST_F(KeyingWiringTest, ClosingTheProgramReleasesTheRigBeforeTheCatPanelGoes)
{
    connectCat();
    // The rig is keyed straight through the window's keying object, not through the TX button.
    ASSERT_TRUE(digi->keying->key());
    ASSERT_TRUE(pttBecomes(true));
    ASSERT_TRUE(main->FormCloseQuery());
    EXPECT_FALSE(cat->conectado);
    EXPECT_EQ(ptt(), false);
    EXPECT_FALSE(digi->keying->keyed());
    // No message containing "transmi" shows that the close released the rig before the CAT panel
    // went down, so nothing was left to warn about.
    EXPECT_TRUE(prompter.messages.filter(QStringLiteral("transmi")).isEmpty())
        << prompter.messages.join('\n').toStdString();
}

TEST_F(KeyingWiringTest, TheCatPanelGoingDownWhileKeyedIsReported)
{
    connectCat();
    ASSERT_TRUE(digi->keying->key());
    ASSERT_TRUE(pttBecomes(true));
    cat->conecta->setChecked(false);
    cat->conectaClick();
    // Dropping the CAT panel while keyed must give exactly one "puede seguir transmitiendo"
    // message and leave the keying unkeyed.
    ASSERT_EQ(prompter.messages.filter(QStringLiteral("puede seguir transmitiendo")).size(), 1)
        << prompter.messages.join('\n').toStdString();
    EXPECT_FALSE(digi->keying->keyed());
    // The peer's PTT is released through dial, since the program no longer has a link to it.
    dial.setTx(zvk::rigmode::kRx);
    ptt();
}

TEST_F(KeyingWiringTest, AcceptingTheLinkDialogFreesTheKeyedPort)
{
    PtyPair pty;
    ASSERT_TRUE(pty.ready());
    // The keying port must be the serial kind; the test stops here if the cast gives null.
    auto *port = dynamic_cast<zvk::radio::SerialKeyingPort *>(digi->keying->port());
    ASSERT_TRUE(port);
    int lowered = 0;
    // The line setter is replaced so that each call lowering a line is counted and reports success
    // without touching a real line.
    port->setLineSetter([&](zvk::radio::KeyingLine, bool raised, QString *) {
        lowered += raised ? 0 : 1;
        return true;
    });
    link->setItemIndex(TForm12::PuertoSerie);
    // The pty's port name is added to the combo box so it can be chosen as the serial keying port.
    link->ComboBox1->addItem(pty.port());
    link->ComboBox1->setCurrentText(pty.port());
    ASSERT_TRUE(digi->keying->key());
    ASSERT_TRUE(port->isOpen());
    main->ConfigurarCAT1->trigger();
    ASSERT_TRUE(link->isVisible());
    // The count is taken after keying, so the check below sees only the lowering caused by
    // pressing Button1 ("Aceptar"), exactly one.
    const int before = lowered;
    clickThroughWindowSystem(link->Button1);
    EXPECT_FALSE(port->isOpen());
    EXPECT_EQ(lowered, before + 1);
    EXPECT_FALSE(digi->keying->keyed());
}

} // namespace
