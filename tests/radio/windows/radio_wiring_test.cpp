// The radio windows in the program: the main window's menu items and transceiver button
// open them, the band list knows when the rig sets the frequency, and closing the main
// window stores their places and stops the links.
#include "radio/windows/cat_panel.h"
#include "radio/windows/cluster_window.h"
#include "radio/windows/radio_windows.h"
#include "radio/windows/rig_link_dialog.h"
#include "core/logbook.h"
#include "radio/rigctld_client.h"
#include "core/rig_link.h"
#include "core/windows/window_factories.h"
#include "support/radio_window_support.h"
#include "support/rigctld_peer.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>

using namespace zvktest;

namespace {

class RadioWiringTest : public RadioWindowTest
{
protected:
    void SetUp() override
    {
        RadioWindowTest::SetUp();
        zvk::WindowFactories factories;
        zvk::radio::registerWindows(factories);
        for (const char *name : {"TForm39", "TForm12", "TForm13", "TForm33"}) {
            const zvk::WindowFactory *make = factories.find(QString::fromLatin1(name));
            ASSERT_TRUE(make) << name;
            (*make)(ctx.forms, {});
        }
        main->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
    }
};

TEST_F(RadioWiringTest, TransceiverButtonNeedsTheCatLink)
{
    TForm12 *link = ctx.forms.Form12;
    TForm13 *cat = ctx.forms.Form13;
    ASSERT_TRUE(link && cat && ctx.forms.Form33 && ctx.forms.Form39);

    // With "Vox" (the default) the button does nothing.
    click(main->SpeedButton6);
    EXPECT_FALSE(cat->isVisible());

    RigctldPeer rig;
    ASSERT_TRUE(rig.ready());
    main->ConfigurarCAT1->trigger();
    ASSERT_TRUE(link->isVisible());
    EXPECT_TRUE(link->isModal());
    auto *catItem = link->findChild<QAbstractButton *>("RadioGroup1Item2");
    QTest::mouseClick(catItem, Qt::LeftButton, {}, QPoint(6, catItem->height() / 2));
    link->EditRigPort->clear();
    QTest::keyClicks(link->EditRigPort, QString::number(rig.port()));
    click(link->Button1);
    EXPECT_FALSE(link->isVisible());

    // The panel is the log book's rig link.
    ASSERT_TRUE(ctx.logBook().rigLink());
    EXPECT_FALSE(ctx.logBook().rigConnected());
    click(main->SpeedButton6);
    EXPECT_TRUE(cat->isVisible());
    EXPECT_TRUE(cat->conecta->isChecked());
    ASSERT_TRUE(waitUntil([&] { return cat->conectado && main->Edit4->text() != "00000"; }));
    EXPECT_EQ(main->Edit4->text(), QStringLiteral("145000")); // the dummy rig starts on 145 MHz
    EXPECT_EQ(main->ComboBox1->currentText(), QStringLiteral("2M"));
    EXPECT_TRUE(ctx.logBook().rigConnected());

    // The rig's 5,357 kHz is 60M for the panel and the log alike (one band plan).
    zvk::RigctldClient dial;
    ASSERT_TRUE(openDial(dial, rig.port()));
    dial.setSimplexMode(5357000);
    ASSERT_TRUE(waitUntil([&] { return main->Edit4->text() == "5357"; }));
    EXPECT_EQ(cat->Label7->text(), QStringLiteral("60M"));
    EXPECT_EQ(main->ComboBox1->currentText(), QStringLiteral("60M"));

    // While the rig sets the frequency, choosing a band does not put its default in.
    cat->conecta->setChecked(false);
    cat->conectaClick();
    main->Edit4->setText(QStringLiteral("14200"));
    cat->conecta->setChecked(true);
    cat->conectaClick();
    ASSERT_TRUE(waitUntil([&] { return cat->conectado; }));
    main->ComboBox1->setEnabled(true); // as between two polls
    main->ComboBox1->setFocus();
    QTest::keyClick(main->ComboBox1, Qt::Key_Up);
    EXPECT_NE(main->Edit4->text(), QStringLiteral("70150")); // 4M's default stays out
}

TEST_F(RadioWiringTest, ClusterMenuShowsTheWindowAndClosingStoresPlaces)
{
    main->DXSpiderCluster1->trigger();
    TForm33 *cluster = ctx.forms.Form33;
    ASSERT_TRUE(cluster->isVisible());
    cluster->move(150, 160);
    ctx.forms.Form13->move(170, 180); // never shown: it has no place to keep
    zvk::ConfigStore *cfg = ctx.config;
    ASSERT_TRUE(main->FormCloseQuery());
    cfg->open();
    EXPECT_EQ(cfg->leekey("SpotLeft"), QString::number(cluster->geometry().x()));
    EXPECT_EQ(cfg->leekey("SpotTop"), QString::number(cluster->geometry().y()));
    EXPECT_EQ(cfg->leekey("CatLeft"), QString());
    EXPECT_EQ(cfg->leekey("CatTop"), QString());
    EXPECT_FALSE(cluster->Timer2->isActive());
    EXPECT_FALSE(ctx.forms.Form13->conectado);
}

} // namespace
