// Showing a window by class name through the program's navigation: the window the
// registry names is shown, not another of the same class; a name the registry has no
// window for, or does not know at all, is refused.
#include "core/navigation.h"
#include "core/windows/contest_pickers.h"
#include "support/window_fixture.h"

#include <QTest>
#include <memory>

using zvktest::WindowTest;

class WindowNavigation : public WindowTest
{
};

TEST_F(WindowNavigation, ShowsTheRegisteredWindowAndRefusesTheRest)
{
    auto registered = std::make_unique<TForm48>();
    auto other = std::make_unique<TForm48>(); // same class, not in the registry
    ctx.forms.Form48 = registered.get();

    zvk::Navigation &nav = ctx.navigation();
    EXPECT_TRUE(nav.show(QStringLiteral("TForm48"), zvk::Navigation::Modality::Application));
    QTRY_VERIFY(registered->isVisible());
    EXPECT_EQ(registered->windowModality(), Qt::ApplicationModal);
    EXPECT_FALSE(other->isVisible());

    EXPECT_FALSE(nav.show(QStringLiteral("TForm49"))); // not created
    EXPECT_FALSE(nav.show(QStringLiteral("TForm15"))); // no such window in the program
    EXPECT_FALSE(nav.show(QStringLiteral("QDialog")));

    registered->hide();
    registered.reset(); // its destructor empties the registry's place
    EXPECT_EQ(nav.find(QStringLiteral("TForm48")), nullptr);
    EXPECT_FALSE(nav.show(QStringLiteral("TForm48")));
    EXPECT_FALSE(other->isVisible());
}
