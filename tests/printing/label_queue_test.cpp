// The label queue: writers from the log, print marks, the per-call list, grouping into
// labels and the queue file.
#include "printing/label_layout.h"
#include "printing/label_queue.h"
#include "support/printing_fixtures.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

using namespace zvk;
using namespace zvk::labels;
using zvktest::TestContact;

namespace {

// A queue of entries (call, mark); other columns hold the row number as the date.
std::unique_ptr<StringGrid> queuePtr(const std::vector<std::pair<QString, QString>> &entries)
{
    auto q = std::make_unique<StringGrid>();
    initQueue(*q);
    // One row more than there are entries: the queue ends in an empty row that is no entry, which
    // is the row 4 toggled in the mark test and the third row counted in the queue file.
    q->setRowCount(int(entries.size()) + 1);
    for (int r = 0; r < int(entries.size()); ++r) {
        q->setCell(qcol::Impr, r, entries[size_t(r)].second);
        q->setCell(qcol::Para, r, entries[size_t(r)].first);
        q->setCell(qcol::Fecha, r, QString::number(r));
    }
    return q;
}

// Renders groups as call, colon and row numbers in the group's order, groups joined by " | ", so
// an A group holding rows 0, 2 and 3 reads "A:0 2 3"; no groups give an empty string.
QString describe(const std::vector<Group> &groups)
{
    QStringList parts;
    for (const Group &g : groups) {
        QStringList rows;
        for (int r : g.rows)
            rows << QString::number(r);
        parts << g.call + u':' + rows.join(u' ');
    }
    return parts.join(QStringLiteral(" | "));
}

} // namespace

// Only marks exactly "SI" are grouped; a call's group takes later matching entries until it holds
// qsos rows, and the expected strings list the most recently opened group first. Worked example
// with qsos 3: rows 0, 2 and 3 fill the first A group, row 4 opens a second one, so the order is
// A:4, B:1, A:0 2 3.
TEST(LabelGrouping, GroupsByCallNewestFirst)
{
    struct Case
    {
        const char *what;
        std::vector<std::pair<QString, QString>> entries;
        // Most rows one group may hold, as with one contact per label when it is 1.
        int qsos;
        // Expected text in describe's form, read as UTF-8 since some calls carry letters beyond
        // ASCII.
        const char *groups;
    };
    // A group keeps its call as spelled in its first entry, so "ea1abc" names the group that also
    // takes "EA1ABC"; "STRASSE" opens its own group because ß folds to itself, not to "ss", while
    // "STRAßE" joins "straße".
    const std::vector<Case> cases = {
        {"worked example", {{"A", "SI"}, {"B", "SI"}, {"A", "SI"}, {"A", "SI"}, {"A", "SI"}}, 3,
         "A:4 | B:1 | A:0 2 3"},
        {"one contact per label: last entry first", {{"A", "SI"}, {"B", "SI"}, {"A", "SI"}}, 1, "A:2 | B:1 | A:0"},
        {"NO and lower-case si left out", {{"A", "SI"}, {"A", "NO"}, {"A", "si"}, {"A", "SI"}}, 4, "A:0 3"},
        {"call compared without letter case", {{"ea1abc", "SI"}, {"EA1ABC", "SI"}}, 3, "ea1abc:0 1"},
        {"a full group starts a new one", {{"A", "SI"}, {"A", "SI"}, {"A", "SI"}}, 2, "A:2 | A:0 1"},
        {"letters beyond ASCII compared without case", {{u8"eñ1a", "SI"}, {u8"EÑ1A", "SI"}}, 3, "eñ1a:0 1"},
        {"a letter folded alone, not as two", {{u8"straße", "SI"}, {"STRASSE", "SI"}, {u8"STRAßE", "SI"}}, 3,
         "STRASSE:1 | straße:0 2"},
        {"the newest group of a call fills first", {{"A", "SI"}, {"B", "SI"}, {"a", "SI"}, {"b", "SI"}, {"A", "SI"}},
         2, "A:4 | B:1 3 | A:0 2"},
        {"empty queue", {}, 3, ""},
    };
    // Each mismatch is reported with its case's description.
    for (const Case &c : cases)
        EXPECT_EQ(describe(groupQueue(*queuePtr(c.entries), c.qsos)), QString::fromUtf8(c.groups)) << c.what;
}

// Groups for A, B, A with qsos 3 are B:1 and A:0 2; the grid leaves row 0 empty and puts each
// group on the next row, call in column 0 and row numbers in column 1, three rows in all.
TEST(LabelGrouping, GroupGridKeepsAnEmptyFirstRow)
{
    StringGrid grid;
    groupsToGrid(groupQueue(*queuePtr({{"A", "SI"}, {"B", "SI"}, {"A", "SI"}}), 3), grid);
    ASSERT_EQ(grid.rowCount(), 3);
    // cell takes the column first, then the row, as setCell does in queuePtr.
    EXPECT_EQ(grid.cell(0, 0), QString());
    EXPECT_EQ(grid.cell(0, 1), QStringLiteral("B"));
    EXPECT_EQ(grid.cell(1, 1), QStringLiteral("1"));
    EXPECT_EQ(grid.cell(1, 2), QStringLiteral("0 2"));
}

// Every entry counts whatever its mark; calls match without letter case and keep the first
// spelling met (ea1a, count 2), and the list is sorted ignoring case, which puts DL1X before ea1a
// and ea1a before EA4B.
TEST(LabelQueue, PerCallListCountsEveryEntryOncePerCall)
{
    const auto list = perCallList(*queuePtr({{"EA4B", "SI"}, {"ea1a", "NO"}, {"EA1A", "SI"}, {"DL1X", "si"}}));
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].call, QStringLiteral("DL1X"));
    EXPECT_EQ(list[1].call, QStringLiteral("ea1a"));
    EXPECT_EQ(list[1].count, 2);
    EXPECT_EQ(list[2].call, QStringLiteral("EA4B"));
    // A queue holding only its empty last row gives an empty list.
    EXPECT_TRUE(perCallList(*queuePtr({})).empty());
}

// Toggling turns exactly "SI" into "NO" and any other mark, "si" and the empty one included, into
// "SI".
TEST(LabelQueue, MarksToggleAndFollowTheChoice)
{
    auto qp = queuePtr({{"A", "SI"}, {"B", "NO"}, {"C", "si"}, {"D", ""}});
    StringGrid &q = *qp;
    for (int r = 0; r < 4; ++r)
        toggleMark(q, r);
    EXPECT_EQ(q.cell(0, 0), QStringLiteral("NO"));
    EXPECT_EQ(q.cell(0, 1), QStringLiteral("SI"));
    EXPECT_EQ(q.cell(0, 2), QStringLiteral("SI"));
    EXPECT_EQ(q.cell(0, 3), QStringLiteral("SI"));
    toggleMark(q, 4); // the empty last row is no entry
    EXPECT_EQ(q.cell(0, 4), QString());
    // Clearing all marks writes "NO" to each entry and still leaves the empty last row alone.
    setAllMarks(q, false);
    EXPECT_EQ(q.cell(0, 2), QStringLiteral("NO"));
    EXPECT_EQ(q.cell(0, 4), QString());
}

TEST(LabelQueue, WritersFillTheStationColumnAsEachOneShould)
{
    // Contacts sit from log row 1 and the log's last row is the entry row; date, time and band
    // come from testLog's defaults since these contacts do not set them.
    const auto log = zvktest::testLog({
        {.call = "EA1AAA", .mode = "CW", .rst = "599", .op = "OP1", .qslRec = "N", .via = "EA1VIA"},
        {.call = "EA2BBB", .op = "OP2", .qslRec = "Y"},
        {.call = "EA1AAA", .op = "OP3", .qslRec = "N"},
    });
    StringGrid q;
    initQueue(q);

    // Appending keeps the empty last row at the end, so two appends give three rows.
    appendFromLog(q, *log, 1);
    appendFromLog(q, *log, log->rowCount() - 1); // the entry row
    ASSERT_EQ(q.rowCount(), 3);
    const std::vector<QString> first = q.rowCells(0);
    // A new entry is marked "SI", QSL received "N" becomes "PSE", and the station column stays
    // empty.
    EXPECT_EQ(first, (std::vector<QString>{"SI", "EA1AAA", "EA1VIA", "2024/03/05", "14:07", "20M", "CW", "599", "PSE", ""}));
    // The entry row appends as an entry with no call, still marked "PSE".
    EXPECT_EQ(q.cell(qcol::Para, 1), QString());
    EXPECT_EQ(q.cell(qcol::QSL, 1), QStringLiteral("PSE"));
    EXPECT_EQ(q.cell(qcol::Impr, 2), QString());

    // Filling replaces the queue with the given rows; Always writes each operator into the station
    // column, and QSL received "Y" becomes "TNX".
    fillFromLog(q, *log, contactRows(*log), StationColumn::Always);
    ASSERT_EQ(entryCount(q), 3);
    EXPECT_EQ(q.cell(qcol::Estacion, 1), QStringLiteral("OP2"));
    EXPECT_EQ(q.cell(qcol::QSL, 1), QStringLiteral("TNX"));

    // WhenPse writes the operator only on "PSE" rows, so the "TNX" row is left empty.
    fillFromLog(q, *log, contactRows(*log), StationColumn::WhenPse);
    EXPECT_EQ(q.cell(qcol::Estacion, 0), QStringLiteral("OP1"));
    EXPECT_EQ(q.cell(qcol::Estacion, 1), QString());

    // Only the two EA1AAA contacts come in, the second carrying OP3; rowsWithCall compares the
    // call with its letter case.
    fillFromLog(q, *log, rowsWithCall(*log, "EA1AAA"), StationColumn::WhenPse);
    ASSERT_EQ(entryCount(q), 2);
    EXPECT_EQ(q.cell(qcol::Estacion, 1), QStringLiteral("OP3"));
    EXPECT_TRUE(rowsWithCall(*log, "ea1aaa").isEmpty());
}

// Entries of the copy whose call is exactly "EA1A" are copied in order and each marked "SI", even
// where the copy holds "NO"; Fecha "2" shows the second one is copy row 2.
TEST(LabelQueue, FilterCopiesExactCallsMarkedForPrinting)
{
    auto copyp = queuePtr({{"EA1A", "NO"}, {"ea1a", "NO"}, {"EA1A", "SI"}});
    const StringGrid &copy = *copyp;
    StringGrid q;
    initQueue(q);
    filterFromCopy(q, copy, "EA1A");
    ASSERT_EQ(entryCount(q), 2);
    EXPECT_EQ(q.cell(qcol::Impr, 0), QStringLiteral("SI"));
    EXPECT_EQ(q.cell(qcol::Fecha, 1), QStringLiteral("2"));
}

// The file opens with three count lines, 10 matching the ten cells of a row and 3 the two entries
// plus the empty last row; it is read as Latin-1 split on CRLF, and the Ñ in DL1Ñ comes back
// unchanged.
TEST(LabelQueue, QueueFileKeepsEveryRow)
{
    zvktest::TempFolder t;
    auto qp = queuePtr({{"EA1A", "SI"}, {"DL1Ñ", "NO"}});
    StringGrid &q = *qp;
    ASSERT_TRUE(saveQueue(q, t.file("cola.cie")));
    const QStringList lines = QString::fromLatin1(t.read("cola.cie")).split(QStringLiteral("\r\n"));
    EXPECT_EQ(lines.mid(0, 3), (QStringList{"10", "3", "9"}));

    StringGrid back;
    initQueue(back);
    // Loading leaves the grid with no fixed rows or columns.
    ASSERT_TRUE(loadQueue(back, t.file("cola.cie")).ok());
    EXPECT_EQ(back.rowCount(), 3);
    EXPECT_EQ(back.fixedRows(), 0);
    EXPECT_EQ(back.fixedCols(), 0);
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(back.rowCells(r), q.rowCells(r)) << r;

    // A damaged file changes nothing.
    t.write("rota.cie", "10\r\nmuchas\r\n9\r\n");
    // Here the row count line is not a number, so loading fails and back keeps the rows loaded
    // before.
    EXPECT_FALSE(loadQueue(back, t.file("rota.cie")).ok());
    EXPECT_EQ(back.cell(qcol::Para, 1), QStringLiteral("DL1Ñ"));
    EXPECT_FALSE(loadQueue(back, t.file("missing.cie")).ok());
}

// labelSlots places 100 labels from start position 1, and the test relies on them spilling past
// page 0, so counting page-0 slots gives labels per page. Models 7 and up may start on any slot up
// to that count, the others up to one less.
TEST(SheetModels, StartMaximumFollowsTheSheet)
{
    for (int m = 0; m < int(sheetModels().size()); ++m) {
        const SheetModel &model = sheetModel(m);
        // Labels on the first page when the page is filled.
        const auto places = labelSlots(model, 1, 100);
        int perPage = 0;
        while (places[size_t(perPage)].page == 0)
            ++perPage;
        const bool a5 = m >= 7;
        EXPECT_EQ(model.startMax, a5 ? perPage : perPage - 1) << m;
        EXPECT_TRUE(templatePath(model).startsWith(QStringLiteral("etiquetas/"))) << m;
    }
    // An index past the list gives back model 0.
    EXPECT_STREQ(sheetModel(99).caption, sheetModel(0).caption);
}
