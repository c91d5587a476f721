#pragma once
// Operations on the log grid: sorting, renumbering, deleting, emptying, QSL marks and the
// number formats of contacts. Rows: 0 the titles, 1 to RowCount - 2 the contacts, the
// last row the entry row, which no operation here moves.
#include "platform/string_grid.h"

#include <QString>
#include <QStringList>

namespace zvk {

// A contact number with at least 5 digits ("00001"; 100000 in full).
QString formatContactNumber(qint64 n);
// A serial-number exchange with at least 3 digits ("001").
QString formatSerial(qint64 n);

// Key comparison of the sorts: letter case ignored, digits compared as characters ("10"
// before "9"). For column 3 the key is the date without "/" followed by the time (column
// 2) without ":", so 2024/03/05 14:07 compares as 202403051407.
int compareSortKeys(const std::vector<QString> &a, const std::vector<QString> &b, int col);

// Sorts rows FixedRows to RowCount - 2 of any grid by `sortCol`, ascending when by != 0,
// descending when by == 0; the last row never moves. Whole rows move together; rows with
// equal keys keep their order. n log n.
void Sortgrid(StringGrid &grid, int sortCol, quint8 by);
// Sorts rows l to r ascending by `column`.
void QuickSort(StringGrid &grid, int column, int l, int r);
// Removes row `row`, shifting the rows below it up.
void DeleteRow(StringGrid &grid, int row);

namespace logsort {
// The texts of the sort picker's items.
const QStringList &itemTexts();
// The log column each item sorts.
int columnOf(int item);
// True for the items that always sort ascending (the direction picker is disabled).
bool ascendingOnly(int item);
// Sorts the log by a picker item; `ascending` from the direction picker. Returns false
// for an item out of range (nothing changes).
bool sortLog(StringGrid &grid, int item, bool ascending);
} // namespace logsort

// True when `row` is a contact row (neither the title row nor the entry row).
bool isContactRow(const StringGrid &grid, int row);
// Writes every contact row's index into column 0 as a contact number. Does nothing unless
// the selected row is a contact row; returns whether it renumbered.
bool renumberLog(StringGrid &grid);
// Deletes contact row `row` and selects the last contact when one remains. Returns false
// (nothing changes) for the title row and the entry row.
bool deleteContact(StringGrid &grid, int row);
// Empties the grid for another log book: every cell cleared, 2 rows, the 30 titles in
// row 0.
void emptyLog(StringGrid &grid);
// Writes "Y" into a QSL column (14, 15, 17 or 18) of a contact row; false otherwise.
bool setQslMark(StringGrid &grid, int row, int col);

} // namespace zvk
