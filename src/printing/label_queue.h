#pragma once
// The label print queue: the contacts waiting for a QSL label, the fifteen label-sheet
// models, the grouping of queued contacts into labels and the queue file (.cie).
//
// The queue is a string grid of ten columns without title row or column; entries occupy
// rows 0 to RowCount - 2 and the last row is always empty (an empty queue has one row).
// A .cie file is the queue written in the grid-file format, every row included.
#include "core/grid_file.h"
#include "platform/string_grid.h"

#include <QList>
#include <QSize>
#include <QString>
#include <array>
#include <vector>

namespace zvk::labels {

namespace qcol {
enum Column : int { Impr = 0, Para = 1, Via = 2, Fecha = 3, UTC = 4, Banda = 5, Modo = 6, RST = 7, QSL = 8,
                    Estacion = 9 };
inline constexpr int kCount = 10;
} // namespace qcol

inline constexpr const char *kMarked = "SI";
inline constexpr const char *kUnmarked = "NO";
inline constexpr const char *kDefaultMessage = "Thank you for this QSO, 73!";

// A label-sheet model; lengths in tenths of a millimetre.
struct SheetModel
{
    const char *caption;
    int qsos;              // contacts per label
    int margenx, margeny;  // the first label's top-left corner
    int ancho, alto;       // label size
    const char *plantilla; // template, relative to the program's folder
    int startMax;          // the highest start position
    QSize paper;           // the sheet
    int gutterX, gutterY;  // between columns and between rows
};

const std::array<SheetModel, 15> &sheetModels();
// The model of the list index; model 0 for an index outside the list.
const SheetModel &sheetModel(int index);
// The template's path below the program's folder (separators made '/').
QString templatePath(const SheetModel &m);

// The queue grid's shape: ten columns with their widths, one empty row, no titles.
void initQueue(StringGrid &queue);
// Every column cleared, one empty row.
void clearQueue(StringGrid &queue);
// Entries in the queue (rows 0 to RowCount - 2).
int entryCount(const StringGrid &queue);

// What a writer puts in column 9 (the contact's operator, log column 12).
enum class StationColumn { Empty, Always, WhenPse };

// A queue entry from a log row: mark "SI", call, route, date, time, band, mode, sent
// report, "TNX" when the QSL was received ("Y") else "PSE", and column 9 as asked.
std::vector<QString> entryFromLog(const StringGrid &log, int row, StationColumn station);
// The selected log row (whatever it is) into the empty last row, then a new empty row.
void appendFromLog(StringGrid &queue, const StringGrid &log, int row);
// The queue emptied and refilled with the given log rows, in order.
void fillFromLog(StringGrid &queue, const StringGrid &log, const QList<int> &rows, StationColumn station);
// The contact rows of a log: 1 to RowCount - 2.
QList<int> contactRows(const StringGrid &log);
// Log rows 0 to RowCount - 2 whose call is exactly `call`.
QList<int> rowsWithCall(const StringGrid &log, const QString &call);
// The queue emptied and refilled from the rows of `copy` (0 to RowCount - 2) whose call is
// exactly `call`, all ten columns, each marked "SI".
void filterFromCopy(StringGrid &queue, const StringGrid &copy, const QString &call);

// Every entry's mark set to "SI" or "NO".
void setAllMarks(StringGrid &queue, bool print);
// "SI" becomes "NO", anything else "SI" (entries only).
void toggleMark(StringGrid &queue, int row);

struct CallCount
{
    QString call;
    int count = 0;
};
// One row per distinct call (letter case ignored) of the entries with a mark, ascending.
std::vector<CallCount> perCallList(const StringGrid &queue);

struct Group
{
    QString call;
    QList<int> rows; // queue rows, in queue order
};
// "Preprocesar Cola": the entries marked exactly "SI" grouped by call (letter case
// ignored), at most `qsos` per group, a call's later entries going to its newest group;
// groups come out newest first, the order in which they are printed.
std::vector<Group> groupQueue(const StringGrid &queue, int qsos);
// The groups as the hidden group grid holds them: row 0 empty, then call and the
// blank-separated row numbers.
void groupsToGrid(const std::vector<Group> &groups, StringGrid &grid);

// The .cie file.
bool saveQueue(const StringGrid &queue, const QString &path, QString *error = nullptr);
// Reads a queue file into the grid (no title rows or columns). On failure the grid is
// left as it was.
GridLoadResult loadQueue(StringGrid &queue, const QString &path);

} // namespace zvk::labels
