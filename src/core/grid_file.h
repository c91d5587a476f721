#pragma once
// The grid file: a string grid written as text, one item per line, CR LF endings,
// Windows-1252 without a byte-order mark.
//
//   line 1        column count C
//   line 2        row count R (title row and entry row included)
//   line 3        C - 1
//   next C lines  width of column 0 .. C-1 (negative: hidden)
//   next C x R    the cells column by column: all R cells of column 0 from row 0 down,
//                 then column 1, and so on. Nothing follows the last cell.
//
// A cell cannot hold a line break: a break is written as the two characters "\n".
// Reading: a number skips blank lines before it; at the end of the file numbers read 0
// and cells read empty, so a file that ends early loads with empty cells. Reading stops
// after the declared cells: empty lines after them are ignored. A number line that is not
// a whole number, counts the file cannot hold or more than kMaxCells cells, or other text
// after the last cell (counts smaller than the cells written) refuse the file; the grid is
// built aside and replaces the shown one only when the whole file was read.
#include "platform/string_grid.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

namespace zvk {

struct GridLoadResult
{
    enum Status {
        Ok,
        FixedRefused, // read, but fewer than 2 columns or rows: no fixed title row/column
        Failed        // not read; the grid was left as it was
    };
    Status status = Ok;
    QString error; // why it failed (Failed), for the message
    bool ok() const { return status != Failed; }
};

namespace gridfile {

// The most cells (columns x rows, and rows alone) a file may declare: 30 columns of about
// 1.6 million contacts. A file declaring more is refused before anything is allocated.
inline constexpr qint64 kMaxCells = 50'000'000;
// The largest grid file read (open, restore, downloads, the tools): far above any real log
// (a million contacts take some 150 MB). Only a regular file is read, links followed; its
// kind and size are checked before a byte of it is.
inline constexpr qint64 kMaxFileBytes = 1024LL * 1024 * 1024;

// The message shown when a file holds fewer than 2 columns or rows.
inline constexpr const char *kErrorsMessage = "Este log contiene errores...";

// Why counts C and R cannot be those of a file of `lineCount` lines, or nullopt: negative,
// more columns or rows than a grid holds, or more cells than the file could.
std::optional<QString> countsProblem(qint64 C, qint64 R, qint64 lineCount);

QByteArray serialize(const StringGrid &grid);
// What a file must be besides a grid: any grid, or a log's (a whole contact number in
// column 0 of every contact row, checked before the grid is built).
enum class Shape { AnyGrid, Log };
GridLoadResult parse(QByteArrayView bytes, GridData &out, Shape shape = Shape::AnyGrid);
GridLoadResult parseText(const QString &text, GridData &out, Shape shape = Shape::AnyGrid);

// Writes the grid through a temporary file and a rename: a failure leaves the previous
// file as it was. Returns false with the reason in `error`.
bool save(const StringGrid &grid, const QString &path, QString *error = nullptr);
// Returns once the saves the save worker (Tguardando below) has handed out for `path` (for
// every file, when empty) are on disk or have failed. A save above waits for those of its
// own file by itself; what moves log files in place of others waits for them all first.
void settleSaves(const QString &path = QString());
// Reads the file into the grid; on Failed the grid is untouched. On Ok and FixedRefused
// the grid is replaced; on Ok its first row and column become fixed.
GridLoadResult load(StringGrid &grid, const QString &path);

} // namespace gridfile

// The save worker: hands one save of the grid to the user-interface thread's event
// queue and returns at once; the grid is taken as it stands when the save runs, and its
// file is written on a thread of its own (the writes of one file in the order asked for).
// Saves asked for while one is pending are folded into that one. A failure reaches
// `onError` on the user-interface thread, while the grid lives.
class Tguardando
{
public:
    using ErrorHandler = std::function<void(const QString &path, const QString &error)>;
    static void start(const StringGrid *grid, const QString &path, ErrorHandler onError);
};

} // namespace zvk
