#pragma once
// A window test around a main window of type W whose menus the test clicks.
#include "support/typing.h"
#include "support/window_fixture.h"

#include <QMenu>
#include <memory>

template <class W>
class MainWindowFixture : public zvktest::WindowTest
{
protected:
    void TearDown() override
    {
        main.reset();
        WindowTest::TearDown();
    }
    // Shows the main window and waits until it is on screen.
    void showMain()
    {
        main->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
    }
    // Pops a menu up over the main window and clicks the (enabled) entry.
    void choose(QMenu *menu, QAction *action)
    {
        ASSERT_TRUE(action->isEnabled());
        zvktest::chooseFromMenu(menu, action, main->mapToGlobal(QPoint(40, 40)));
    }
    std::unique_ptr<W> main;
};
