/*
 * Holds the sheet-model table and every operation on the label queue grid. Queue rows are built
 * from log rows by entryFromLog, which appendFromLog, fillFromLog and filterFromCopy write into
 * the grid; marks are then set or toggled, counted per call by perCallList and gathered into
 * labels by groupQueue, whose result groupsToGrid copies into a two-column grid. Entries live in
 * rows 0 to RowCount - 2, so the writers size the grid to the entry count plus one. Queue files go
 * through the grid-file format, and loading decodes the bytes before parsing.
 */
#include "printing/label_queue.h"

#include "core/log_columns.h"
#include "core/log_grid_ops.h"
#include "platform/text_file.h"
#include "platform/codepage.h"

#include <QHash>
#include <algorithm>

namespace zvk::labels {

namespace {
// The sheet of the first seven models, in tenths of a millimetre.
constexpr QSize kA4(2100, 2970);
// The sheet of the eight GENERICO models, same units.
constexpr QSize kGenerico(1600, 2156);
// One width per queue column, in qcol index order; initQueue applies them.
constexpr int kQueueWidths[qcol::kCount] = {41, 73, 71, 61, 49, 57, 53, 46, 51, 64};
} // namespace

const std::array<SheetModel, 15> &sheetModels()
{
    // Built once on first use and kept for the program's life, so references into it stay valid.
    // Fields follow SheetModel: caption, qsos, margenx, margeny, ancho, alto, plantilla, startMax,
    // paper, gutterX, gutterY. For example, the first model has 1 contact per label, its first
    // label at (0, 85), labels 700 × 350 and no gutters.
    static const std::array<SheetModel, 15> models = {{
        {"APLI 70x35 (24-DINA4) 1 QSO - Logo", 1, 0, 85, 700, 350, "etiquetas\\etiq35x70_1q_l.lab", 23, kA4, 0, 0},
        {"APLI 70x35 (24-DINA4) 3 QSO", 3, 0, 85, 700, 350, "etiquetas\\etiq35x70_3q.lab", 23, kA4, 0, 0},
        {"APLI 70x35 (24-DINA4) 4 QSO", 4, 0, 85, 700, 350, "etiquetas\\etiq35x70_4q.lab", 23, kA4, 0, 0},
        {"APLI 105x35 (16-DINA4) 4 QSO - Logo", 4, 0, 85, 1050, 350, "etiquetas\\etiq35x105_4q_l.lab", 15, kA4, 0, 0},
        {"APLI 48.5x25.4 (44-DINA4) 1 QSO", 1, 80, 88, 485, 254, "etiquetas\\etiq48x25_1q.lab", 43, kA4, 0, 0},
        {"APLI 70x42.4 (21-DINA4) 7 QSO", 7, 0, 0, 700, 424, "etiquetas\\etiq70x42_7q.lab", 20, kA4, 0, 0},
        {"APLI 70x42.4 (21-DINA4) 3 QSO - Logo", 3, 0, 0, 700, 424, "etiquetas\\etiq70x42_3q_l.lab", 20, kA4, 0, 0},
        {"GENERICO 75x50 (8-DINA5) 1 QSO - Logo", 1, 39, 25, 750, 480, "etiquetas\\etiq50x75_1q_l.lab", 8, kGenerico, 39, 35},
        {"GENERICO 75x50 (8-DINA5) 1 QSO", 1, 39, 25, 750, 480, "etiquetas\\etiq50x75_1q.lab", 8, kGenerico, 39, 35},
        {"GENERICO 75x50 (8-DINA5) 3 QSO - Logo", 3, 39, 25, 750, 480, "etiquetas\\etiq50x75_3q_l.lab", 8, kGenerico, 39, 35},
        {"GENERICO 75x50 (8-DINA5) 3 QSO", 3, 39, 25, 750, 480, "etiquetas\\etiq50x75_3q.lab", 8, kGenerico, 39, 35},
        {"GENERICO 75x50 (8-DINA5) 4 QSO - Logo", 4, 39, 25, 750, 480, "etiquetas\\etiq50x75_4q_l.lab", 8, kGenerico, 39, 35},
        {"GENERICO 75x50 (8-DINA5) 4 QSO", 4, 39, 25, 750, 480, "etiquetas\\etiq50x75_4q.lab", 8, kGenerico, 39, 35},
        {"GENERICO 75x50 (8-DINA5) 6 QSO - Logo", 6, 39, 25, 750, 480, "etiquetas\\etiq50x75_6q_l.lab", 8, kGenerico, 39, 35},
        {"GENERICO 75x50 (8-DINA5) 6 QSO", 6, 39, 25, 750, 480, "etiquetas\\etiq50x75_6q.lab", 8, kGenerico, 39, 35},
    }};
    return models;
}

const SheetModel &sheetModel(int index)
{
    const auto &m = sheetModels();
    // A negative index, or one of 15 or more, falls back to model 0, so callers always get a valid
    // model.
    return (index >= 0 && index < int(m.size())) ? m[size_t(index)] : m[0];
}

QString templatePath(const SheetModel &m)
{
    // Turns the stored backslashes into '/', for example "etiquetas\\etiq48x25_1q.lab" becomes
    // "etiquetas/etiq48x25_1q.lab", a form Qt's file classes accept on every platform.
    return QString::fromLatin1(m.plantilla).replace(u'\\', u'/');
}

void initQueue(StringGrid &queue)
{
    // The column count is set first so the width loop below can reach all ten columns.
    queue.setColCount(qcol::kCount);
    queue.setRowCount(1);
    queue.setFixedRows(0);
    queue.setFixedCols(0);
    for (int c = 0; c < qcol::kCount; ++c) {
        queue.setColWidth(c, kQueueWidths[c]);
        queue.clearColumn(c);
    }
}

void clearQueue(StringGrid &queue)
{
    // Clears over the grid's own column count, not kCount, so extra columns from a loaded file are
    // emptied too.
    for (int c = 0; c < queue.colCount(); ++c)
        queue.clearColumn(c);
    queue.setRowCount(1);
}

int entryCount(const StringGrid &queue)
{
    // The max keeps a grid with no rows at 0 instead of -1.
    return std::max(0, queue.rowCount() - 1);
}

std::vector<QString> entryFromLog(const StringGrid &log, int row, StationColumn station)
{
    std::vector<QString> e(qcol::kCount);
    e[qcol::Impr] = QString::fromLatin1(kMarked);
    e[qcol::Para] = log.cell(logcol::Distintivo, row);
    e[qcol::Via] = log.cell(logcol::QslInfo, row);
    e[qcol::Fecha] = log.cell(logcol::Fecha, row);
    e[qcol::UTC] = log.cell(logcol::UTC, row);
    e[qcol::Banda] = log.cell(logcol::Banda, row);
    e[qcol::Modo] = log.cell(logcol::Modo, row);
    e[qcol::RST] = log.cell(logcol::RstE, row);
    // Only an exact "Y" counts as received; "y", blank or anything else gives "PSE".
    const bool received = log.cell(logcol::QslRec, row) == QLatin1String("Y");
    e[qcol::QSL] = received ? QStringLiteral("TNX") : QStringLiteral("PSE");
    // Always copies the operator; WhenPse copies it only when the QSL is not received; Empty
    // leaves the cell blank.
    if (station == StationColumn::Always || (station == StationColumn::WhenPse && !received))
        e[qcol::Estacion] = log.cell(logcol::Operador, row);
    return e;
}

void appendFromLog(StringGrid &queue, const StringGrid &log, int row)
{
    // A grid with no rows first gets its empty row, so `last` is never -1.
    if (queue.rowCount() < 1)
        queue.setRowCount(1);
    // For example, a queue of 3 rows (2 entries) gets the entry in row 2, grows to 4 rows, and row
    // 3 is blanked as the new trailing row.
    const int last = queue.rowCount() - 1;
    queue.setRowCells(last, entryFromLog(log, row, StationColumn::Empty));
    queue.setRowCount(last + 2);
    queue.setRowCells(last + 1, std::vector<QString>(size_t(queue.colCount())));
}

void fillFromLog(StringGrid &queue, const StringGrid &log, const QList<int> &rows, StationColumn station)
{
    clearQueue(queue);
    queue.setRowCount(int(rows.size()) + 1);
    int r = 0;
    for (int logRow : rows)
        queue.setRowCells(r++, entryFromLog(log, logRow, station));
    queue.setRowCells(r, std::vector<QString>(size_t(queue.colCount())));
}

QList<int> contactRows(const StringGrid &log)
{
    QList<int> rows;
    // Skips row 0 and the last row; a log with fewer than three rows gives an empty list.
    for (int r = 1; r <= log.rowCount() - 2; ++r)
        rows << r;
    return rows;
}

QList<int> rowsWithCall(const StringGrid &log, const QString &call)
{
    QList<int> rows;
    // Starts at row 0, and the comparison is exact, letter case included.
    for (int r = 0; r <= log.rowCount() - 2; ++r)
        if (log.cell(logcol::Distintivo, r) == call)
            rows << r;
    return rows;
}

void filterFromCopy(StringGrid &queue, const StringGrid &copy, const QString &call)
{
    // The matching rows are gathered before clearQueue runs, so `copy` is read in full before the
    // queue changes.
    std::vector<std::vector<QString>> rows;
    for (int r = 0; r <= copy.rowCount() - 2; ++r) {
        if (copy.cell(qcol::Para, r) != call)
            continue;
        std::vector<QString> cells(qcol::kCount);
        for (int c = 0; c < qcol::kCount; ++c)
            cells[size_t(c)] = copy.cell(c, r);
        // The mark is forced to "SI" whatever the copy held.
        cells[qcol::Impr] = QString::fromLatin1(kMarked);
        rows.push_back(std::move(cells));
    }
    clearQueue(queue);
    queue.setRowCount(int(rows.size()) + 1);
    for (int r = 0; r < int(rows.size()); ++r)
        queue.setRowCells(r, std::move(rows[size_t(r)]));
}

void setAllMarks(StringGrid &queue, bool print)
{
    const QString mark = QString::fromLatin1(print ? kMarked : kUnmarked);
    // The trailing row is not touched, so its mark stays as it was.
    for (int r = 0; r <= queue.rowCount() - 2; ++r)
        queue.setCell(qcol::Impr, r, mark);
}

void toggleMark(StringGrid &queue, int row)
{
    // The trailing row and rows out of range are ignored.
    if (row < 0 || row > queue.rowCount() - 2)
        return;
    const bool marked = queue.cell(qcol::Impr, row) == QLatin1String(kMarked);
    queue.setCell(qcol::Impr, row, QString::fromLatin1(marked ? kUnmarked : kMarked));
}

std::vector<CallCount> perCallList(const StringGrid &queue)
{
    std::vector<CallCount> list;
    // Every row is scanned; a row counts when its mark cell is non-empty, whatever it holds.
    for (int r = 0; r < queue.rowCount(); ++r) {
        if (queue.cell(qcol::Impr, r).isEmpty())
            continue;
        const QString &call = queue.cell(qcol::Para, r);
        // Linear search with case-blind matching; the first spelling seen names the entry, so
        // "ea1abc" then "EA1ABC" give one entry "ea1abc" with count 2.
        auto it = std::find_if(list.begin(), list.end(), [&](const CallCount &c) {
            return c.call.compare(call, Qt::CaseInsensitive) == 0;
        });
        if (it == list.end())
            list.push_back({call, 1});
        else
            ++it->count;
    }
    // Stable, so calls that compareSortKeys ranks equal keep their first-seen order.
    std::stable_sort(list.begin(), list.end(), [](const CallCount &a, const CallCount &b) {
        return compareSortKeys({a.call}, {b.call}, 0) < 0;
    });
    return list;
}

std::vector<Group> groupQueue(const StringGrid &queue, int qsos)
{
    // Built oldest first, returned newest first.
    std::vector<Group> groups;
    // The newest group of each call (letter case folded as a case-blind comparison folds
    // it, character by character), so each row finds its group at once.
    QHash<QString, size_t> newest;
    // Folds each code point in full, so two calls get the same key exactly when a case-insensitive
    // comparison would match them.
    auto folded = [](const QString &call) {
        QString key;
        key.reserve(call.size());
        for (const char32_t u : QStringView(call).toUcs4())
            key.append(QChar::fromUcs4(QChar::toCaseFolded(u)));
        return key;
    };
    for (int r = 0; r < queue.rowCount(); ++r) {
        if (queue.cell(qcol::Impr, r) != QLatin1String(kMarked))
            continue;
        const QString &call = queue.cell(qcol::Para, r);
        // The first group from the top is the newest one with this call.
        const QString key = folded(call);
        const auto it = newest.constFind(key);
        // A group that holds `qsos` rows is closed, and the call's next row opens a new group that
        // becomes its newest. With qsos 3 and calls A, A, B, A, A in rows 0 to 4: A gets {0, 1,
        // 3}, B gets {2}, and row 4 opens A {4}. Reversed, the result is A{4}, B{2}, A{0,1,3}. A
        // qsos of 0 or less puts each entry in its own group.
        if (it != newest.constEnd() && groups[*it].rows.size() < qsos) {
            groups[*it].rows << r;
        } else {
            newest.insert(key, groups.size());
            // The group keeps the spelling of its first row.
            groups.push_back({call, {r}});
        }
    }
    std::reverse(groups.begin(), groups.end());
    return groups;
}

void groupsToGrid(const std::vector<Group> &groups, StringGrid &grid)
{
    // Row 0 is cleared and left empty; group i goes to row i + 1, its rows joined by blanks, for
    // example "0 1 3".
    grid.setColCount(2);
    grid.setRowCount(int(groups.size()) + 1);
    grid.clearColumn(0);
    grid.clearColumn(1);
    for (int i = 0; i < int(groups.size()); ++i) {
        QStringList nums;
        for (int r : groups[size_t(i)].rows)
            nums << QString::number(r);
        grid.setCell(0, i + 1, groups[size_t(i)].call);
        grid.setCell(1, i + 1, nums.join(u' '));
    }
}

bool saveQueue(const StringGrid &queue, const QString &path, QString *error)
{
    return gridfile::save(queue, path, error);
}

GridLoadResult loadQueue(StringGrid &queue, const QString &path)
{
    GridLoadResult r;
    QString err;
    // On a read failure the status is Failed with the read error, and the grid is left untouched.
    const auto bytes = textfile::readBytes(path, &err);
    if (!bytes) {
        r.status = GridLoadResult::Failed;
        r.error = err;
        return r;
    }
    GridData data;
    // Parses into a separate GridData, so a parse failure also returns before the queue changes.
    r = gridfile::parseText(cp1252::decodeAuto(*bytes), data);
    if (!r.ok())
        return r;
    // The queue is replaced only after a successful parse.
    queue.replaceAll(std::move(data));
    queue.setFixedRows(0);
    queue.setFixedCols(0);
    // A file with fewer than ten columns is padded; extra columns are kept.
    if (queue.colCount() < qcol::kCount)
        queue.setColCount(qcol::kCount);
    if (queue.rowCount() < 1)
        queue.setRowCount(1);
    return r;
}

} // namespace zvk::labels
