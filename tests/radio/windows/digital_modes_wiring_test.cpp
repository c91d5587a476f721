// The digital-modes window in the program: the main window's close stores its transmit
// level always and its place while it shows; a click on its waterfall empties the main
// window's exchange field.
#include "core/windows/window_factories.h"
#include "radio/windows/digital_modes_window.h"
#include "radio/windows/modem_views.h"
#include "radio/windows/radio_windows.h"
#include "support/radio_window_support.h"

#include <QLineEdit>
#include <QSlider>

using namespace zvktest;

namespace {

// Fixture that builds the digital-modes window through the registered "TForm11" factory, so the
// window lands in ctx.forms the way the program makes it, with a stored PWR of 2000 in place
// before creation.
class DigitalModesWiringTest : public RadioWindowTest
{
protected:
    void SetUp() override
    {
        RadioWindowTest::SetUp();
        // PWR must be stored before the factory runs; the window reads it at creation, and the
        // first test checks that TrackBar3 starts at 2000.
        ctx.config->grabakey(QStringLiteral("PWR"), QStringLiteral("2000"));
        zvk::WindowFactories factories;
        zvk::radio::registerWindows(factories);
        const zvk::WindowFactory *make = factories.find(QStringLiteral("TForm11"));
        ASSERT_TRUE(make);
        (*make)(ctx.forms, {});
        // The factory call returns nothing used here; the window is reached only through
        // ctx.forms.Form11, which must be filled by it.
        digi = ctx.forms.Form11;
        ASSERT_TRUE(digi);
        main->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
    }
    void TearDown() override
    {
        // The fixture deletes the window the factory made before the base teardown runs.
        delete digi;
        RadioWindowTest::TearDown();
    }
    TForm11 *digi = nullptr;
};

TEST_F(DigitalModesWiringTest, ClosingTheProgramStoresTheLevelAndThePlaceWhileShowing)
{
    EXPECT_EQ(digi->TrackBar3->value(), 2000) << "restored at creation";
    digi->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(digi));
    digi->TrackBar3->setFocus();
    QTest::keyClick(digi->TrackBar3, Qt::Key_End);
    const int level = digi->TrackBar3->value();
    // The End key must move the level off 2000; otherwise a stored PWR of 2000 could not tell the
    // saved level from the restored one.
    ASSERT_NE(level, 2000);
    digi->move(33, 44);
    ASSERT_TRUE(main->FormCloseQuery());
    zvk::ConfigStore *cfg = ctx.config;
    // The store is opened again before reading, so the checks see what the close wrote and not
    // values held in memory.
    cfg->open();
    EXPECT_EQ(cfg->leekey("PWR"), QString::number(level));
    EXPECT_EQ(cfg->leekey("DigiLeft"), QString::number(digi->x()));
    EXPECT_EQ(cfg->leekey("DigiTop"), QString::number(digi->y()));
    EXPECT_EQ(cfg->leekey("DigiWidth"), QString::number(digi->width()));
    EXPECT_EQ(cfg->leekey("DigiHeight"), QString::number(digi->height()));
}

TEST_F(DigitalModesWiringTest, AHiddenWindowKeepsItsStoredPlace)
{
    ctx.config->grabakey(QStringLiteral("DigiLeft"), QStringLiteral("77"));
    // The window has never been shown, so the close must leave DigiLeft at 77 while still writing
    // PWR, here unchanged at 2000.
    ASSERT_FALSE(digi->isVisible());
    ASSERT_TRUE(main->FormCloseQuery());
    zvk::ConfigStore *cfg = ctx.config;
    cfg->open();
    EXPECT_EQ(cfg->leekey("DigiLeft"), QStringLiteral("77"));
    EXPECT_EQ(cfg->leekey("PWR"), QStringLiteral("2000"));
}

TEST_F(DigitalModesWiringTest, WaterfallClickEmptiesTheExchangeField)
{
    // The field is filled first so that an empty field afterwards can only come from the waterfall
    // click.
    main->Edit5->setText(QStringLiteral("123"));
    digi->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(digi));
    clickThroughWindowSystem(digi->VIEW);
    EXPECT_TRUE(main->Edit5->text().isEmpty());
}

} // namespace
