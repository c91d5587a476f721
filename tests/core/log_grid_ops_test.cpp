/*
 * Tests the log grid operations: contact and serial number formats, sorting by each list item,
 * renumbering, deleting, emptying, QSL marks, and the fast order keys behind sorting. makeLog
 * builds a grid with a title row, n contacts and a last entry row holding ">>" in column 0, and
 * rowSignature joins a row's cells so tests can tell whether rows moved whole. The sort tests
 * check adjacent rows with compareSortKeys, or replay the same order with std::stable_sort. The
 * order key tests require that whenever two keys differ, their order agrees with
 * QStringView::compare.
 */
#include "support/qt_printers.h"
#include "core/log_columns.h"
#include "core/log_grid_ops.h"
#include "core/order_prefix.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>


using namespace zvk;

namespace {

// A log grid with `n` contacts whose cells are "<col>-<id>" and the given calls/dates.
std::unique_ptr<StringGrid> makeLog(int n)
{
    // The grid has n+2 rows: row 0 holds the titles, rows 1..n the contacts, and row n+1 the entry
    // row.
    auto g = std::make_unique<StringGrid>(logcol::kCount, n + 2);
    for (int c = 0; c < logcol::kCount; ++c)
        g->setCell(c, 0, logcol::titles()[c]);
    // The fixed seed gives the same log on every run, so a failure reproduces.
    QRandomGenerator rng(7);
    const QStringList bands = {"20M", "40M", "10M", "160M"};
    // The calls include pairs that differ only in case, and calls that start with digits, so the
    // case and digit rules of the call sort are reached.
    const QStringList calls = {"EA4ABC", "ea4abc", "DL1XX", "K1AB", "EA8ZZ", "9A1A", "10Z"};
    for (int r = 1; r <= n; ++r) {
        for (int c = 0; c < logcol::kCount; ++c)
            g->setCell(c, r, QStringLiteral("%1-%2").arg(c).arg(rng.bounded(50)));
        g->setCell(logcol::Numeral, r, formatContactNumber(r));
        g->setCell(logcol::Distintivo, r, calls[int(rng.bounded(calls.size()))]);
        g->setCell(logcol::Banda, r, bands[int(rng.bounded(bands.size()))]);
        // Dates come out like "2023/04/07": year 2020 to 2024, and a two-digit month and day with
        // the day at most 28.
        g->setCell(logcol::Fecha, r, QStringLiteral("20%1/%2/%3").arg(20 + rng.bounded(5))
                                          .arg(1 + rng.bounded(12), 2, 10, QLatin1Char('0'))
                                          .arg(1 + rng.bounded(28), 2, 10, QLatin1Char('0')));
        g->setCell(logcol::UTC, r, QStringLiteral("%1:%2").arg(rng.bounded(24), 2, 10, QLatin1Char('0'))
                                        .arg(rng.bounded(60), 2, 10, QLatin1Char('0')));
        g->setCell(logcol::QslRec, r, rng.bounded(2) ? "Y" : "N");
        // A row id kept in an unsorted column so we can check rows move whole.
        g->setCell(logcol::Diplomas, r, QString::number(r));
    }
    // Only column 0 of the entry row is set, so its signature is ">>" followed by 29 empty cells
    // and 29 bars.
    g->setCell(logcol::Numeral, n + 1, ">>");
    return g;
}

// Joins every cell with '|'. For example, a three-column row with A, B and an empty cell gives
// "A|B|".
QString rowSignature(const StringGrid &g, int r)
{
    QStringList s;
    for (int c = 0; c < g.colCount(); ++c)
        s << g.cell(c, r);
    return s.join('|');
}

} // namespace

TEST(ContactNumbers, Formats)
{
    // Contact numbers pad to five digits, and 100000 keeps all six.
    EXPECT_EQ(formatContactNumber(1), "00001");
    EXPECT_EQ(formatContactNumber(100), "00100");
    EXPECT_EQ(formatContactNumber(100000), "100000");
    EXPECT_EQ(formatSerial(1), "001");
    EXPECT_EQ(formatSerial(1234), "1234");
}

TEST(LogSort, EveryItemBothDirectionsOrdersRowsWholeAndKeepsEntryRowLast)
{
    auto g = makeLog(300);
    // The map is filled before any sort, so after each sort every row can be matched back by its
    // id.
    QMap<QString, QString> byId; // row id -> whole row
    for (int r = 1; r <= 300; ++r)
        byId[g->cell(logcol::Diplomas, r)] = rowSignature(*g, r);
    for (int item = 0; item < logsort::itemTexts().size(); ++item) {
        for (bool asc : {true, false}) {
            // Each sort starts from the order the previous one left.
            ASSERT_TRUE(logsort::sortLog(*g, item, asc));
            const int col = logsort::columnOf(item);
            // For items that sort only ascending, the ascending check applies even when asc is
            // false.
            const bool effAsc = asc || logsort::ascendingOnly(item);
            EXPECT_EQ(g->rowCount(), 302);
            EXPECT_EQ(g->cell(0, 301), ">>") << item;
            EXPECT_EQ(rowSignature(*g, 301), QString(">>") + QString("|").repeated(29));
            EXPECT_EQ(g->cell(0, 0), "Numeral");
            for (int r = 1; r <= 300; ++r)
                EXPECT_EQ(rowSignature(*g, r), byId[g->cell(logcol::Diplomas, r)]);
            for (int r = 1; r < 300; ++r) {
                // Adjacent contacts are compared on the item's column, and equal keys pass in
                // either direction.
                const int cmp = compareSortKeys(g->rowCells(r), g->rowCells(r + 1), col);
                EXPECT_TRUE(effAsc ? cmp <= 0 : cmp >= 0) << "item " << item << " row " << r;
            }
        }
    }
}

TEST(LogSort, DateKeyAndCaseAndDigits)
{
    StringGrid g(logcol::kCount, 5);
    // put fills only the date, time and call cells of row r. The other cells stay empty.
    auto put = [&](int r, const char *date, const char *time, const char *call) {
        g.setCell(logcol::Fecha, r, date);
        g.setCell(logcol::UTC, r, time);
        g.setCell(logcol::Distintivo, r, call);
    };
    put(1, "2024/01/01", "00:00", "ea1a");
    put(2, "2023/12/31", "23:59", "10A");
    put(3, "2024/01/01", "00:01", "EA1A");
    // Row 4 is the entry row of this three-contact grid.
    g.setCell(0, 4, ">>");
    // Item 1 orders by date, then time. The 2023 row comes first, and of the two 2024/01/01 rows,
    // "00:01" ends third.
    logsort::sortLog(g, 1, true);
    EXPECT_EQ(g.cell(logcol::Fecha, 1), "2023/12/31");
    EXPECT_EQ(g.cell(logcol::UTC, 3), "00:01");
    // Item 2 orders by call, so "10A" comes first because '1' < 'E'. The test accepts either order
    // for the two spellings of EA1A.
    logsort::sortLog(g, 2, true);
    EXPECT_EQ(g.cell(logcol::Distintivo, 1), "10A");
    EXPECT_EQ(g.cell(logcol::Distintivo, 2).toUpper(), "EA1A");
    EXPECT_EQ(g.cell(logcol::Distintivo, 3).toUpper(), "EA1A");
    // Digits compare as characters.
    g.setCell(logcol::Distintivo, 1, "9");
    g.setCell(logcol::Distintivo, 2, "10");
    // "10" sorts before "9" because '1' < '9' when compared character by character.
    logsort::sortLog(g, 2, true);
    EXPECT_EQ(g.cell(logcol::Distintivo, 1), "10");
    EXPECT_EQ(g.cell(0, 4), ">>");
}

// The sort gives exactly the order a plain stable sort on the full keys gives, in both
// directions, over keys that the fast order keys tell apart and keys they cannot: lower
// case, 16 and 17 characters, characters beyond ASCII and beyond 0xFF, embedded NULs,
// dates and times of different shapes.
TEST(LogSort, EqualsAPlainStableSortOnTheFullKeys)
{
    // These calls straddle 16 characters and include lower case, non-ASCII text, an embedded NUL
    // and an empty string, so some keys are told apart by their fast key and some are not.
    const QStringList calls = {"EA4ABC", "ea4abc", "EA4ABCDEFGHIJKLM", "EA4ABCDEFGHIJKLMN", "EA4ABCDEFGHIJKLm",
                               u8"EÑ1A", u8"EA4ABCDEFGHIJKLÑ", u8"straße", "STRASSE", "EA4ABC€", QString(),
                               QStringLiteral("EA4") + QChar(0) + "X", "EA4", "EA4ABCDEFGHIJKLMNOPQ"};
    const QStringList dates = {"2026/01/02", "2026/1/2", "20260102", "2026/01/02/03/04/05/06", u8"2026/01/0Ñ", ""};
    const QStringList times = {"12:00", "1200", "12:00:00:00:00", "", u8"12:0€"};
    QRandomGenerator rng(11);
    const int n = 400;
    StringGrid g(logcol::kCount, n + 2);
    for (int r = 1; r <= n; ++r) {
        g.setCell(logcol::Distintivo, r, calls[int(rng.bounded(calls.size()))]);
        g.setCell(logcol::Fecha, r, dates[int(rng.bounded(dates.size()))]);
        g.setCell(logcol::UTC, r, times[int(rng.bounded(times.size()))]);
        g.setCell(logcol::Diplomas, r, QString::number(r)); // the row's identity
    }
    g.setCell(0, n + 1, ">>");
    for (int item : {1, 2}) {
        const int col = logsort::columnOf(item);
        for (bool asc : {true, false}) {
            // The reference copy is taken from the grid's current order before each sort, so both
            // stable sorts start from the same order when they break ties.
            std::vector<std::vector<QString>> rows;
            for (int r = 1; r <= n; ++r)
                rows.push_back(g.rowCells(r));
            std::stable_sort(rows.begin(), rows.end(), [&](const auto &a, const auto &b) {
                const int c = compareSortKeys(a, b, col);
                // In the descending case, c > 0 serves as the strict comparison, so rows with
                // equal keys keep their order in both directions.
                return asc ? c < 0 : c > 0;
            });
            ASSERT_TRUE(logsort::sortLog(g, item, asc));
            // Rows are matched by their Diplomas id, which both orders carry along.
            for (int r = 1; r <= n; ++r)
                ASSERT_EQ(g.cell(logcol::Diplomas, r), rows[size_t(r - 1)][logcol::Diplomas])
                    << "item " << item << (asc ? " ascending" : " descending") << " row " << r;
        }
    }
}

TEST(LogSort, EmptyLogChangesNothing)
{
    StringGrid g(logcol::kCount, 2);
    g.setCell(1, 1, "X");
    // Rows 0 and 1 are the only rows, so items 0 to 11 have no contacts to move. Item 12 is out of
    // range and returns false.
    for (int item = 0; item < 12; ++item)
        for (bool asc : {true, false}) {
            logsort::sortLog(g, item, asc);
            EXPECT_EQ(g.rowCount(), 2);
            EXPECT_EQ(g.cell(1, 1), "X");
        }
    EXPECT_FALSE(logsort::sortLog(g, 12, true));
}

TEST(LogOps, RenumberOnlyFromContactRow)
{
    auto g = makeLog(3);
    // Sorting by call first scrambles the numbers, so renumbering has something to rewrite.
    logsort::sortLog(*g, 2, false);
    // Renumbering is refused while the current row is the entry row (row 4) or the title row (row
    // 0).
    g->setRow(4); // entry row
    EXPECT_FALSE(renumberLog(*g));
    g->setRow(0);
    EXPECT_FALSE(renumberLog(*g));
    g->setRow(2);
    // From a contact row, renumbering writes 1..n in the current order and leaves ">>" in place.
    EXPECT_TRUE(renumberLog(*g));
    EXPECT_EQ(g->cell(0, 1), "00001");
    EXPECT_EQ(g->cell(0, 3), "00003");
    EXPECT_EQ(g->cell(0, 4), ">>");
}

TEST(LogOps, RenumberLargeLogWritesSixDigits)
{
    // The grid has 100000 contacts between the title row and the entry row, so the last contact
    // gets a six-digit number.
    StringGrid g(logcol::kCount, 100002);
    g.setRow(5);
    ASSERT_TRUE(renumberLog(g));
    EXPECT_EQ(g.cell(0, 100000), "100000");
    EXPECT_EQ(g.cell(0, 99999), "99999");
}

TEST(LogOps, DeleteContact)
{
    auto g = makeLog(3);
    const QString third = rowSignature(*g, 3);
    // The title row (0) and the entry row (4) cannot be deleted.
    EXPECT_FALSE(deleteContact(*g, 0));
    EXPECT_FALSE(deleteContact(*g, 4));
    EXPECT_TRUE(deleteContact(*g, 2));
    // After row 2 is deleted, row 3 moves up into its place and the current row stays at 2.
    EXPECT_EQ(g->rowCount(), 4);
    EXPECT_EQ(rowSignature(*g, 2), third);
    EXPECT_EQ(g->row(), 2);
    EXPECT_TRUE(deleteContact(*g, 1));
    // After two more deletions, only the title row and the entry row remain.
    EXPECT_TRUE(deleteContact(*g, 1));
    EXPECT_EQ(g->rowCount(), 2);
    EXPECT_EQ(g->cell(0, 1), ">>");
}

TEST(LogOps, EmptyLogAndMarks)
{
    auto g = makeLog(5);
    // Emptying keeps the 30 titles and leaves one row with every cell empty.
    emptyLog(*g);
    EXPECT_EQ(g->rowCount(), 2);
    EXPECT_EQ(g->colCount(), logcol::kCount);
    EXPECT_EQ(g->cell(0, 0), "Numeral");
    EXPECT_EQ(g->cell(29, 0), "Frecuencia");
    for (int c = 0; c < logcol::kCount; ++c)
        EXPECT_TRUE(g->cell(c, 1).isEmpty());

    auto h = makeLog(2);
    EXPECT_TRUE(setQslMark(*h, 1, logcol::EqslRc));
    // Setting a mark that is already set still succeeds and leaves "Y".
    EXPECT_TRUE(setQslMark(*h, 1, logcol::EqslRc));
    EXPECT_EQ(h->cell(logcol::EqslRc, 1), "Y");
    // Row 3 is the entry row of a two-contact log. Nombre is not accepted as a mark column.
    EXPECT_FALSE(setQslMark(*h, 3, logcol::QslEnv)); // entry row
    EXPECT_FALSE(setQslMark(*h, 1, logcol::Nombre));
}

TEST(OrderPrefix, NeverContradictsTheTextOrder)
{
    QRandomGenerator rng(3);
    const char16_t alphabet[] = {u'A', u'B', u'0', u'/', 0xFE, 0xFF, 0x100, 0x20AC, 0};
    std::vector<QString> texts;
    for (int i = 0; i < 400; ++i) {
        QString t;
        const int n = int(rng.bounded(12));
        for (int k = 0; k < n; ++k)
            t += QChar(alphabet[rng.bounded(8)]);
        texts.push_back(t);
    }
    // Every ordered pair is checked, each text with itself included: 400 × 400 = 160000 pairs.
    for (const QString &a : texts)
        for (const QString &b : texts) {
            const quint64 pa = orderPrefix(a), pb = orderPrefix(b);
            const int c = QStringView(a).compare(QStringView(b));
            // Only a strict difference between prefixes is checked. Equal prefixes say nothing
            // about the order.
            if (pa < pb) {
                ASSERT_LT(c, 0) << a.toStdString() << " / " << b.toStdString();
            } else if (pa > pb) {
                ASSERT_GT(c, 0) << a.toStdString() << " / " << b.toStdString();
            }
        }
}

TEST(OrderPrefix, SixteenCharacterKeyNeverContradictsTheTextOrder)
{
    // Texts sharing long beginnings, so the second half of the key decides.
    QRandomGenerator rng(5);
    const char16_t alphabet[] = {u'A', u'B', u'0', 0, 0xFE, 0xFF, 0x100, 0x20AC};
    std::vector<QString> texts;
    for (int i = 0; i < 500; ++i) {
        // Half the texts start with "20260101", so many pairs share eight characters before they
        // differ.
        QString t = rng.bounded(2) ? QStringLiteral("20260101") : QString();
        const int n = int(rng.bounded(20));
        for (int k = 0; k < n; ++k)
            t += QChar(alphabet[rng.bounded(8)]);
        texts.push_back(t);
    }
    for (const QString &a : texts)
        for (const QString &b : texts) {
            const OrderKey16 ka = orderKey16(a), kb = orderKey16(b);
            const int c = QStringView(a).compare(QStringView(b));
            const auto where = [&] { return a.toStdString() + " / " + b.toStdString(); };
            // When the keys differ, their (high, low) order must match the text order.
            if (ka.high != kb.high || ka.low != kb.low) {
                const bool less = std::pair(ka.high, ka.low) < std::pair(kb.high, kb.low);
                ASSERT_EQ(less, c < 0) << where();
            } else if (ka.exact && kb.exact) {
                ASSERT_EQ(a.size() == b.size(), c == 0) << where();
                ASSERT_EQ(a.size() < b.size(), c < 0) << where();
            } else if (ka.exact != kb.exact) {
                ASSERT_EQ(ka.exact, c < 0) << where();
            }
        }
}
