// Where a restored window lands: always on a screen, with room for its title bar.
#include "platform/widgets.h"

#include <gtest/gtest.h>

TEST(WindowPlacement, RestoredWindowsStayOnAScreen)
{
    const QRect left(0, 0, 1920, 1050);    // available area, a panel below
    const QRect right(1920, 0, 1280, 1024);
    struct Case
    {
        const char *what;
        QRect client;
        QList<QRect> screens;
        QRect expected;
    };
    const Case cases[] = {
        {"well placed", {100, 80, 1177, 685}, {left}, {100, 80, 1177, 685}},
        {"title bar above the screen", {0, 0, 1177, 685}, {left}, {0, 32, 1177, 685}},
        {"far off to the left and top", {-3000, -500, 800, 600}, {left}, {0, 32, 800, 600}},
        {"below the bottom", {200, 5000, 800, 600}, {left}, {200, 450, 800, 600}},
        {"larger than the screen", {0, 0, 4000, 3000}, {left}, {0, 32, 1920, 1018}},
        {"on the second screen", {2000, 100, 800, 600}, {left, right}, {2000, 100, 800, 600}},
        {"half over the second screen's edge", {2900, 100, 800, 600}, {left, right}, {2400, 100, 800, 600}},
        {"a screen that went away", {4000, 100, 800, 600}, {left}, {1120, 100, 800, 600}},
        {"no screens known", {-10, -10, 50, 50}, {}, {-10, -10, 50, 50}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(zvk::keepOnScreens(c.client, c.screens), c.expected) << c.what;
}
