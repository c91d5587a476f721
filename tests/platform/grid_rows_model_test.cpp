#include "platform/grid_rows_model.h"

#include <gtest/gtest.h>

using namespace zvk;

namespace {
// Rows 1..4 with calls; row 5 the entry row.
void fill(StringGrid &g)
{
    g.setColCount(2);
    g.setRowCount(6);
    const char *calls[] = {"T", "EA4B", "DL1A", "EA1Z", "EA4A", ">>"};
    for (int r = 0; r < 6; ++r)
        g.setCell(1, r, calls[r]);
}
} // namespace

TEST(GridRowsModel, ShowsTheListedRowsCallsAndKeepsThemWhenRowsMove)
{
    struct Case
    {
        const char *what;
        std::function<void(StringGrid &)> change;
    };
    const Case cases[] = {
        {"sort", [](StringGrid &g) { g.sortRows(1, 4, [](const auto &a, const auto &b) { return a[1] < b[1]; }); }},
        {"delete", [](StringGrid &g) { g.deleteRow(1); }},
        {"insert before", [](StringGrid &g) { g.insertRow(1); }},
        {"new grid", [](StringGrid &g) { g.replaceAll(GridData{}); }},
    };
    for (const Case &c : cases) {
        StringGrid g;
        fill(g);
        GridRowsModel m(&g, 1);
        m.setRows({1, 3, 4});
        ASSERT_EQ(m.texts(), (QStringList{"EA4B", "EA1Z", "EA4A"}));
        c.change(g);
        EXPECT_EQ(m.texts(), (QStringList{"EA4B", "EA1Z", "EA4A"})) << c.what;
        EXPECT_EQ(m.rowCount(), 3) << c.what;
        EXPECT_EQ(m.index(2, 0).data().toString(), "EA4A") << c.what;
        m.setRows({2});
        EXPECT_EQ(m.texts(), QStringList{g.cell(1, 2)}) << c.what;
    }
    // A row added after the listed ones moves nothing: the list still reads the grid.
    StringGrid g;
    fill(g);
    GridRowsModel m(&g, 1);
    m.setRows({1, 2});
    g.setRowCount(7);
    EXPECT_EQ(m.rows().size(), 2u);
    g.setCell(1, 2, "EA9X");
    EXPECT_EQ(m.text(1), "EA9X");
}
