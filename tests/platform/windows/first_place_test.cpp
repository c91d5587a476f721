// A window's first place: on the screen, off what the operator works with in the main
// window where there is room, then over as little of the other windows as can be.
#include "platform/first_place.h"

#include <QtTest/QTest>
#include <gtest/gtest.h>

using zvk::firstplace::Avoided;
using zvk::firstplace::choose;

namespace {

qint64 covered(const QRect &a, const QRect &b)
{
    const QRect i = a & b;
    return i.isEmpty() ? 0 : qint64(i.width()) * i.height();
}

TEST(FirstPlace, LeavesTheMainWindowsControlsInSightWhereThereIsRoom)
{
    // The main window at the top left: its title bar and buttons, the entry band and the
    // log's first columns are kept; the rest of it is only avoided.
    const auto keptOf = [](const QRect &main) {
        return QList<Avoided>{{QRect(main.left(), main.top(), main.width(), 90), 1},
                              {QRect(main.left(), main.bottom() - 179, main.width(), 180), 1},
                              {QRect(main.left(), main.top() + 90, 400, main.height() - 270), 1}};
    };
    const struct
    {
        const char *what;
        QRect screen, main;
        QSize frame;
        Qt::Corner preferred;
        QRect expected;
    } cases[] = {
        // Room below the main window: the panel goes there, to the preferred side.
        {"large screen", QRect(0, 0, 1280, 1024), QRect(0, 0, 1180, 740), QSize(480, 260), Qt::TopRightCorner,
         QRect(800, 740, 480, 260)},
        {"large screen, bottom left", QRect(0, 0, 1280, 1024), QRect(0, 0, 1180, 740), QSize(480, 260),
         Qt::BottomLeftCorner, QRect(0, 764, 480, 260)},
        // No room beside it: over the main window, beside its first columns, below its
        // buttons and above its entry band.
        {"small screen", QRect(0, 0, 1024, 768), QRect(0, 0, 1024, 768), QSize(480, 260), Qt::TopRightCorner,
         QRect(544, 90, 480, 260)},
        {"small screen, bottom right", QRect(0, 0, 1024, 768), QRect(0, 0, 1024, 768), QSize(480, 260),
         Qt::BottomRightCorner, QRect(544, 328, 480, 260)},
        // Larger than the screen: its top left corner on the screen's.
        {"too large", QRect(0, 0, 1024, 768), QRect(0, 0, 1024, 768), QSize(1100, 800), Qt::TopRightCorner,
         QRect(0, 0, 1100, 800)},
    };
    for (const auto &c : cases) {
        const QRect got = choose(c.frame, c.screen, keptOf(c.main), {{c.main, 1}}, c.preferred);
        EXPECT_EQ(got, c.expected) << c.what;
        if (c.frame.width() <= c.screen.width()) {
            EXPECT_TRUE(c.screen.contains(got)) << c.what;
            for (const Avoided &k : keptOf(c.main))
                EXPECT_EQ(covered(got, k.rect), 0) << c.what;
        }
    }
}

TEST(FirstPlace, CoversAsLittleAsItCanWhereItMustCoverSomething)
{
    const QRect screen(0, 0, 1024, 768);
    // Whatever it does it covers part of the kept band: the least of it.
    const QList<Avoided> keep{{QRect(0, 0, 1024, 300), 1}, {QRect(0, 400, 1024, 368), 1}};
    const QRect got = choose(QSize(300, 200), screen, keep, {}, Qt::TopLeftCorner);
    EXPECT_EQ(covered(got, QRect(0, 300, 1024, 100)), 300 * 100) << "the whole free band used";
    // A window another must not hide (weighted more) wins over the main window's parts.
    const QRect designer(0, 0, 600, 700);
    const QRect card = choose(QSize(420, 300), screen, {{QRect(0, 0, 1024, 90), 1}, {designer, 4}}, {}, Qt::TopRightCorner);
    EXPECT_EQ(covered(card, designer), 0);
    EXPECT_EQ(card, QRect(604, 90, 420, 300));
    // Other windows kept on top are avoided too.
    const QRect cat(544, 90, 480, 260);
    const QRect next = choose(QSize(300, 200), screen, {{QRect(0, 0, 1024, 90), 1}}, {{cat, 4}, {screen, 1}}, Qt::TopRightCorner);
    EXPECT_EQ(covered(next, cat), 0);
}

} // namespace
