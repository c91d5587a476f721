#include "platform/string_grid.h"
#include "platform/timer.h"
#include "support/qt_print.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QStringList>
#include <QTimer>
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

// Rows selected while a hold lives are told once, when the last hold ends, with the row
// selected then; the grid's row is always the one selected. Nothing selected, nothing told.
TEST(StringGrid, SelectionsUnderAHoldAreToldOnceAtItsEnd)
{
    StringGrid g(3, 10);
    QList<int> told;
    QObject::connect(&g, &StringGrid::rowSelected, [&](int r) { told << r; });
    {
        StringGrid::SelectionHold outer(g);
        {
            StringGrid::SelectionHold inner(g);
            for (int r = 2; r < 8; ++r) {
                g.setRow(r);
                EXPECT_EQ(g.row(), r);
            }
        }
        EXPECT_TRUE(told.isEmpty()) << "told before the outer hold ended";
    }
    EXPECT_EQ(told, QList<int>{7});
    {
        StringGrid::SelectionHold quiet(g);
        g.setRow(7); // the row already selected
    }
    EXPECT_EQ(told, QList<int>{7});
    g.setRow(3); // no hold: told at once
    EXPECT_EQ(told, (QList<int>{7, 3}));
}

TEST(Timer, ASecondStartDoesNotRestartTheCount)
{
    // Told by the order of events, not by a clock: halfway through the count the timer is
    // started again and a witness set to run out a quarter of the count earlier than a
    // restarted timer would. A timer that keeps its count runs out before the witness
    // (full count < half + three quarters); a restarted one would run out after it.
    constexpr int kCount = 1000;
    Timer t(kCount);
    QTimer half;
    QTimer witness;
    half.setSingleShot(true);
    witness.setSingleShot(true);
    half.setInterval(kCount / 2);
    witness.setInterval(kCount * 3 / 4);
    QStringList order;
    QObject::connect(&t, &Timer::timeout, [&] {
        order << QStringLiteral("timer");
        t.stop();
    });
    QObject::connect(&half, &QTimer::timeout, [&] {
        order << QStringLiteral("half");
        t.start(); // must not push the timeout to half + the full count
        witness.start();
    });
    QObject::connect(&witness, &QTimer::timeout, [&] { order << QStringLiteral("witness"); });
    t.start();
    half.start();
    QDeadlineTimer deadline(60000);
    while (!order.contains(QStringLiteral("witness")) && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_EQ(order, QStringList({"half", "timer", "witness"}));
}
