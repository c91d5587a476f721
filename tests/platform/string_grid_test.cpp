#include "platform/string_grid.h"
#include "platform/timer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <gtest/gtest.h>

using namespace zvk;

TEST(StringGrid, CellsOutsideTheGridReadEmptyAndIgnoreWrites)
{
    StringGrid g(3, 2);
    g.setCell(2, 1, "x");
    EXPECT_EQ(g.cell(2, 1), QStringLiteral("x"));
    g.setCell(5, 9, "lost");
    g.setCell(-1, 0, "lost");
    EXPECT_EQ(g.cell(5, 9), QString());
    EXPECT_EQ(g.cell(-1, -1), QString());
    EXPECT_EQ(g.rowCount(), 2);
    EXPECT_EQ(g.colCount(), 3);
}

TEST(StringGrid, ResizingKeepsCellsAndFixedRowsNeedRoom)
{
    StringGrid g(2, 3);
    g.setCell(1, 2, "keep");
    g.setRowCount(10);
    g.setColCount(5);
    EXPECT_EQ(g.cell(1, 2), QStringLiteral("keep"));
    EXPECT_EQ(g.rowCells(9).size(), 5u);
    g.setRowCount(2);
    EXPECT_EQ(g.cell(1, 2), QString());
    StringGrid one(1, 1);
    EXPECT_FALSE(one.setFixedRows(1));
    EXPECT_FALSE(one.setFixedCols(1));
    EXPECT_TRUE(g.setFixedRows(1));
}

TEST(StringGrid, SortMovesWholeRowsAndDeleteInsertShiftRows)
{
    StringGrid g(2, 5);
    const char *calls[] = {"T", "C", "A", "B", ">>"};
    for (int r = 0; r < 5; ++r) {
        g.setCell(0, r, calls[r]);
        g.setCell(1, r, QString::number(r));
    }
    g.sortRows(1, 3, [](const auto &a, const auto &b) { return a[0] < b[0]; });
    EXPECT_EQ(g.cell(0, 1), QStringLiteral("A"));
    EXPECT_EQ(g.cell(1, 1), QStringLiteral("2"));
    EXPECT_EQ(g.cell(0, 3), QStringLiteral("C"));
    EXPECT_EQ(g.cell(1, 3), QStringLiteral("1"));
    EXPECT_EQ(g.cell(0, 4), QStringLiteral(">>"));
    g.deleteRow(1);
    EXPECT_EQ(g.rowCount(), 4);
    EXPECT_EQ(g.cell(0, 1), QStringLiteral("B"));
    g.insertRow(1);
    EXPECT_EQ(g.cell(0, 1), QString());
    EXPECT_EQ(g.cell(0, 2), QStringLiteral("B"));
}

TEST(StringGrid, HoldsAHundredThousandContactsCompactly)
{
    StringGrid g(30, 100'002);
    for (int r = 1; r <= 100'000; ++r) {
        g.setCell(4, r, StringGrid::intern(QStringLiteral("20M")));
        g.setCell(1, r, QStringLiteral("EA%1ABC").arg(r % 9));
    }
    EXPECT_EQ(g.cell(4, 100'000), QStringLiteral("20M"));
    EXPECT_EQ(g.rowCount(), 100'002);
}

TEST(Timer, ASecondStartDoesNotRestartTheCount)
{
    Timer t(1000);
    int fired = 0;
    QElapsedTimer clock;
    qint64 firedAt = -1;
    QObject::connect(&t, &Timer::timeout, [&] {
        if (fired++ == 0)
            firedAt = clock.elapsed();
        t.stop();
    });
    clock.start();
    t.start();
    QThread::msleep(500);
    QCoreApplication::processEvents();
    t.start(); // must not push the timeout to 1500 ms
    while (fired == 0 && clock.elapsed() < 4000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    ASSERT_EQ(fired, 1);
    EXPECT_LT(firedAt, 1400);
}
