#include "support/qt_printers.h"
#include "core/entry_search.h"
#include "platform/grid_rows_model.h"
#include "core/log_columns.h"
#include "core/log_grid_ops.h"
#include "core/log_index.h"
#include "platform/numbers.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <QSet>


using namespace zvk;

namespace {

void putContact(StringGrid &g, int r, const QString &call, const QString &band,
                const QString &mode, qint64 number = 0)
{
    g.setCell(logcol::Numeral, r, formatContactNumber(number ? number : r));
    g.setCell(logcol::Distintivo, r, call);
    g.setCell(logcol::Banda, r, band);
    g.setCell(logcol::Modo, r, mode);
}

// The answers the index must give, worked out by scanning the grid.
struct Scan
{
    static std::vector<int> prefix(const StringGrid &g, const QString &p)
    {
        std::vector<int> rows;
        for (int r = 1; r < g.rowCount(); ++r)
            if (!g.cell(1, r).isEmpty() && g.cell(1, r).startsWith(p))
                rows.push_back(r);
        return rows;
    }
    static LogStatistics stats(const StringGrid &g)
    {
        QSet<QString> s[4];
        for (int r = 1; r <= g.rowCount() - 2; ++r)
            for (int i = 0; i < 4; ++i)
                s[i].insert(g.cell(8 + i, r).toUpper());
        return {qint32(s[0].size()), qint32(s[1].size()), qint32(s[2].size()),
                qint32(s[3].size()), qint32(std::max(0, g.rowCount() - 2))};
    }
    static LogConfirmations marks(const StringGrid &g)
    {
        LogConfirmations m;
        for (int r = 1; r <= g.rowCount() - 2; ++r) {
            m.qslSent += g.cell(14, r) == "Y";
            m.qslRecv += g.cell(15, r) == "Y";
            m.eqslSent += g.cell(17, r) == "Y";
            m.eqslRecv += g.cell(18, r) == "Y";
        }
        return m;
    }
    static std::optional<qint64> highest(const StringGrid &g)
    {
        std::optional<qint64> h;
        for (int r = 1; r <= g.rowCount() - 2; ++r)
            if (auto n = toWholeNumber(g.cell(0, r)))
                h = std::max(h.value_or(*n), *n);
        return h;
    }
};

} // namespace

TEST(LogIndex, FollowsEveryKindOfGridChange)
{
    StringGrid g(logcol::kCount, 2);
    LogIndex index(&g);
    QRandomGenerator rng(11);
    const QStringList calls = {"EA4ABC", "EA4AB", "EA4", "DL1XX", "ea4abc", "K1AB", ""};
    const QStringList texts = {"EA", "ea", "DL", "", "14", "Y", "y", "N"};
    auto pick = [&](const QStringList &l) { return l[int(rng.bounded(l.size()))]; };
    int done[10] = {};
    int maxRows = 0;
    for (int step = 0; step < 1500; ++step) {
        const int op = int(rng.bounded(10));
        maxRows = std::max(maxRows, g.rowCount());
        ++done[op];
        const int rows = g.rowCount();
        if (op <= 3 && rows > 1) { // edit a cell of a watched column
            static const int cols[] = {0, 1, 8, 9, 10, 11, 14, 15, 17, 18};
            const int c = cols[rng.bounded(10)];
            const int r = 1 + int(rng.bounded(rows - 1));
            g.setCell(c, r, c == 0 ? QString::number(rng.bounded(40)) : c == 1 ? pick(calls) : pick(texts));
        } else if (op == 4 || (op == 9 && rows < 6)) { // append a row as the add road does
            g.setRowCount(rows + 1);
            g.setCell(0, rows, ">>");
        } else if (op == 5 && rows > 3) {
            g.deleteRow(1 + int(rng.bounded(rows - 2)));
        } else if (op == 6 && rows > 3) {
            logsort::sortLog(g, int(rng.bounded(12)), rng.bounded(2));
        } else if (op == 7 && rows > 3) {
            g.setRowCount(rows - 1);
        } else if (op == 8 && rows > 1) {
            std::vector<QString> cells(logcol::kCount);
            cells[1] = pick(calls);
            cells[8] = pick(texts);
            cells[15] = "Y";
            g.setRowCells(1 + int(rng.bounded(rows - 1)), cells);
        } else if (op == 9 && rng.bounded(30) == 0) {
            emptyLog(g);
        }
        for (const QString p : {"EA", "EA4A", "DL", "X", "EA4ABC"})
            ASSERT_EQ(index.rowsWithCallPrefix(p), Scan::prefix(g, p)) << "step " << step << " " << p.toStdString();
        ASSERT_EQ(index.statistics(), Scan::stats(g)) << "step " << step;
        ASSERT_EQ(index.confirmations(), Scan::marks(g)) << "step " << step;
        ASSERT_EQ(index.highestNumber(), Scan::highest(g)) << "step " << step;
    }
    EXPECT_GT(maxRows, 8);
    for (int op = 0; op < 10; ++op)
        EXPECT_GT(done[op], 50) << op;
}

// A large log grown one contact at a time, as a received burst grows it, with old contacts
// edited and their bands changed on the way, then sorted and cut: the calls' answers stay
// those of a scan of the grid all along (the newest calls are kept apart from the bulk
// and merged into it from time to time).
TEST(LogIndex, ALogGrownContactByContactAnswersAsAScan)
{
    StringGrid g(logcol::kCount, 2);
    g.setCell(0, 1, ">>");
    LogIndex index(&g);
    QRandomGenerator rng(7);
    const auto rowsOfCall = [&](const QString &call) {
        std::vector<int> rows;
        for (int r = 1; r < g.rowCount(); ++r)
            if (g.cell(1, r) == call)
                rows.push_back(r);
        return rows;
    };
    const auto check = [&](int step) {
        for (const QString p : {"EA", "EA1", "EA12", "DL", "EA4ZZ"})
            ASSERT_EQ(index.rowsWithCallPrefix(p), Scan::prefix(g, p)) << "step " << step << " " << p.toStdString();
        for (const QString c : {"EA1", "EA12", "DL7", "EA4ZZ"})
            ASSERT_EQ(index.rowsWithCall(c), rowsOfCall(c)) << "step " << step << " " << c.toStdString();
        bool same = false;
        for (const int r : Scan::prefix(g, "EA12"))
            same = same || (g.cell(4, r) == "40M" && g.cell(5, r) == "CW");
        EXPECT_EQ(index.callPrefixMatches(u"EA12", "40M", "CW").sameBandAndMode, same) << "step " << step;
    };
    constexpr int kAdds = 9000;
    for (int i = 0; i < kAdds; ++i) {
        const int entry = g.rowCount() - 1;
        std::vector<QString> cells(logcol::kCount);
        cells[0] = formatContactNumber(i + 1);
        // Calls that repeat (so equal calls sit in both parts) and calls of their own.
        cells[1] = i % 3 == 0 ? QStringLiteral("EA%1").arg(i % 40) : QStringLiteral("DL%1").arg(i);
        cells[4] = i % 2 ? "40M" : "20M";
        cells[5] = "SSB";
        g.setRowCells(entry, std::move(cells));
        g.setRowCount(entry + 2);
        g.setCell(0, entry + 1, ">>");
        if (i % 97 == 0 && entry > 1) { // an older contact edited: its call, or its band and mode
            const int r = 1 + int(rng.bounded(entry - 1));
            if (rng.bounded(2))
                g.setCell(1, r, QStringLiteral("EA4ZZ"));
            else {
                g.setCell(4, r, "40M");
                g.setCell(5, r, "CW");
            }
        }
        if (i % 500 == 0 || i == kAdds - 1)
            check(i);
    }
    logsort::sortLog(g, 2, true);
    check(kAdds);
    g.deleteRow(5);
    check(kAdds + 1);
}

// A whole log read at once (as when a log is opened): texts sharing buffers, the same text
// in other letter cases and in buffers of its own, repeated calls and contact numbers, and
// cells that are not numbers give the same answers as a scan of the grid.
TEST(LogIndex, LogReadWholeAnswersAsAScan)
{
    // A large log is read in slices side by side: runs of one call, one number and one
    // entity cross the slices' ends.
    for (const int kRows : {6000, 70000}) {
        SCOPED_TRACE(kRows);
        StringGrid g(logcol::kCount, kRows + 2);
        QStringList shared; // one buffer per text, used by many rows
        for (int i = 0; i < 700; ++i)
            shared << QStringLiteral("Ent%1").arg(i);
        shared << "EA" << "ea" << "Ea" << "" << "Entidad muy larga" << "ENTIDAD MUY LARGA" << "ñandú";
        const QStringList calls = {"EA4ABC", "EA4AB", "DL1XX", "ea4abc", "K1AB", "", "EA4ABC/P"};
        QRandomGenerator rng(27);
        for (int r = 1; r <= kRows; ++r) {
            const QString &call = calls[int(rng.bounded(calls.size()))];
            // Calls repeat in buffers of their own as well as in shared ones.
            putContact(g, r, rng.bounded(2) ? call : QString(call.constData(), call.size()), "20M", "SSB",
                       1 + rng.bounded(kRows / 2));
            for (int c = 8; c <= 11; ++c) {
                const QString &t = shared[int(rng.bounded(shared.size()))];
                g.setCell(c, r, rng.bounded(4) ? t : t.toLower());
            }
            for (int c : {14, 15, 17, 18})
                g.setCell(c, r, rng.bounded(3) == 0 ? "Y" : "N");
            if (rng.bounded(50) == 0)
                g.setCell(0, r, rng.bounded(2) ? "abc" : "");
        }
        g.setCell(0, kRows + 1, ">>");
        LogIndex index(&g);
        index.rebuild();
        EXPECT_EQ(index.statistics(), Scan::stats(g));
        EXPECT_EQ(index.confirmations(), Scan::marks(g));
        EXPECT_EQ(index.highestNumber(), Scan::highest(g));
        for (const QString p : {"EA", "EA4ABC", "ea", "DL1", "K", "Z"})
            EXPECT_EQ(index.rowsWithCallPrefix(p), Scan::prefix(g, p)) << p.toStdString();
        for (const QString &call : calls) {
            std::vector<int> rows;
            for (int r = 1; r < g.rowCount(); ++r)
                if (!call.isEmpty() && g.cell(1, r) == call)
                    rows.push_back(r);
            EXPECT_EQ(index.rowsWithCall(call), rows) << call.toStdString();
        }
        EXPECT_TRUE(index.callPrefixMatches(u"K1", "20M", "SSB").sameBandAndMode);
        EXPECT_FALSE(index.callPrefixMatches(u"K1", "40M", "SSB").sameBandAndMode);
        // The highest number held twice stays when one of its rows goes.
        const qint64 top = *Scan::highest(g);
        int at = 1;
        while (toWholeNumber(g.cell(0, at)) != top)
            ++at;
        putContact(g, at + 1 <= kRows ? at + 1 : at - 1, "EA4ZZ", "40M", "CW", top);
        g.setCell(0, at, "1");
        EXPECT_EQ(index.highestNumber(), Scan::highest(g));
        EXPECT_EQ(index.statistics(), Scan::stats(g));
    }
}

QStringList calls(const StringGrid &g, const std::vector<int> &rows)
{
    return columnTexts(g, logcol::Distintivo, rows);
}

TEST(DupCheck, ListsByPrefixAndFlagsSameBandAndMode)
{
    StringGrid g(logcol::kCount, 6);
    putContact(g, 1, "EA4ABC", "20M", "SSB");
    putContact(g, 2, "DL1XX", "20M", "SSB");
    putContact(g, 3, "EA4ABC", "40M", "CW");
    putContact(g, 4, "EA4XY", "40M", "SSB");
    g.setCell(0, 5, ">>");
    LogIndex index(&g);

    // One character: nothing.
    auto r = compruebapartereves(index, g, "E", "20M", "SSB");
    EXPECT_TRUE(r.rows.empty());
    EXPECT_FALSE(r.dupe);
    // Two characters: every call beginning with them, in log order, once per contact.
    r = compruebapartereves(index, g, "EA", "20M", "SSB");
    EXPECT_EQ(calls(g, r.rows), QStringList({"EA4ABC", "EA4ABC", "EA4XY"}));
    EXPECT_TRUE(r.dupe);
    // A blank inside is removed; the flag needs band and mode both.
    r = compruebapartereves(index, g, "EA4 X", "40M", "CW");
    EXPECT_EQ(calls(g, r.rows), QStringList({"EA4XY"}));
    EXPECT_FALSE(r.dupe);
    r = compruebapartereves(index, g, "EA4A", "40M", "CW");
    EXPECT_TRUE(r.dupe);
    // Exact comparison: lower case does not match.
    EXPECT_TRUE(compruebapartereves(index, g, "ea", "20M", "SSB").rows.empty());
    EXPECT_EQ(calls(g, compruebabuscar(index, g, "DL")), QStringList({"DL1XX"}));
    EXPECT_TRUE(compruebabuscar(index, g, "D").empty());

    // The list follows edits and sorts.
    g.setCell(1, 2, "EA1ZZ");
    EXPECT_EQ(calls(g, compruebabuscar(index, g, "EA")), QStringList({"EA4ABC", "EA1ZZ", "EA4ABC", "EA4XY"}));
    logsort::sortLog(g, 2, true);
    EXPECT_EQ(calls(g, compruebabuscar(index, g, "EA")), QStringList({"EA1ZZ", "EA4ABC", "EA4ABC", "EA4XY"}));
}

TEST(DupCheck, EarlierContactsOfACall)
{
    StringGrid g(logcol::kCount, 6);
    putContact(g, 1, "EA4ABC", "20M", "SSB");
    putContact(g, 2, "ea4abc", "20M", "SSB");
    putContact(g, 3, "EA4ABC", "40M", "CW");
    putContact(g, 4, "EA4ABC", "10M", "FM");
    LogIndex index(&g);
    EXPECT_EQ(earlierContactRows(index, g, "EA4ABC"), (std::vector<int>{1, 3, 4}));
    EXPECT_EQ(firstRowOfCall(g, "EA4abc"), 1);
    EXPECT_EQ(firstRowOfCall(g, "K1AB"), -1);
}
