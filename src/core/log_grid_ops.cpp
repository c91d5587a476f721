#include "core/log_grid_ops.h"

#include "core/log_columns.h"
#include "core/order_prefix.h"

#include <algorithm>

namespace zvk {

QString formatContactNumber(qint64 n)
{
    return QStringLiteral("%1").arg(n, 5, 10, QLatin1Char('0'));
}

QString formatSerial(qint64 n)
{
    return QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0'));
}

namespace {

const QString &cellOf(const std::vector<QString> &row, int col)
{
    static const QString empty;
    return (col >= 0 && size_t(col) < row.size()) ? row[size_t(col)] : empty;
}

// The sort key of a row: letter case folded away; for column 3 the date without '/'
// followed by the time without ':'.
QString sortKey(const std::vector<QString> &row, int col)
{
    if (col != logcol::Fecha)
        return cellOf(row, col).toUpper();
    QString date = cellOf(row, logcol::Fecha);
    QString time = cellOf(row, logcol::UTC);
    date.remove(QLatin1Char('/'));
    time.remove(QLatin1Char(':'));
    return (date + time).toUpper();
}

void sortRange(StringGrid &grid, int col, int first, int last, bool ascending)
{
    if (last <= first || grid.colCount() == 0)
        return;
    // Keys are built once per row and the order worked out on them; then the rows are
    // moved into that order in one pass.
    const int n = last - first + 1;
    std::vector<QString> keys(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        keys[size_t(i)] = sortKey(grid.rowCells(first + i), col);
    // Sorted on each key's order prefix first, the full key only where those tie.
    std::vector<quint64> prefixes(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        prefixes[size_t(i)] = orderPrefix(keys[size_t(i)]);
    std::vector<int> order(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        order[size_t(i)] = i;
    // Rows with equal keys keep their order, in both directions.
    auto compare = [&](int a, int b) {
        const quint64 pa = prefixes[size_t(a)], pb = prefixes[size_t(b)];
        if (pa != pb)
            return pa < pb ? -1 : 1;
        return QStringView(keys[size_t(a)]).compare(QStringView(keys[size_t(b)]));
    };
    if (ascending)
        std::sort(order.begin(), order.end(), [&](int a, int b) {
            const int c = compare(a, b);
            return c < 0 || (c == 0 && a < b);
        });
    else
        std::sort(order.begin(), order.end(), [&](int a, int b) {
            const int c = compare(a, b);
            return c > 0 || (c == 0 && a < b);
        });
    grid.permuteRows(first, order);
}

} // namespace

int compareSortKeys(const std::vector<QString> &a, const std::vector<QString> &b, int col)
{
    return QStringView(sortKey(a, col)).compare(QStringView(sortKey(b, col)));
}

void Sortgrid(StringGrid &grid, int sortCol, quint8 by)
{
    sortRange(grid, sortCol, grid.fixedRows(), grid.rowCount() - 2, by != 0);
}

void QuickSort(StringGrid &grid, int column, int l, int r)
{
    sortRange(grid, column, std::max(0, l), std::min(r, grid.rowCount() - 1), true);
}

void DeleteRow(StringGrid &grid, int row)
{
    grid.deleteRow(row);
}

namespace logsort {

const QStringList &itemTexts()
{
    static const QStringList t = {
        QStringLiteral("Número de Contacto"), QStringLiteral("Fecha y Hora"),
        QStringLiteral("Indicativo"),         QStringLiteral("Banda"),
        QStringLiteral("Modo"),               QStringLiteral("DXCC"),
        QStringLiteral("Continente"),         QStringLiteral("Zona CQ"),
        QStringLiteral("Zona ITU"),           QStringLiteral("Operador"),
        QStringLiteral("eQSL Rc."),           QStringLiteral("QSL Rc.")};
    return t;
}

int columnOf(int item)
{
    static constexpr int cols[] = {logcol::Numeral, logcol::Fecha,  logcol::Distintivo,
                                   logcol::Banda,   logcol::Modo,   logcol::DXCC,
                                   logcol::Cont,    logcol::CQ,     logcol::ITU,
                                   logcol::Operador, logcol::EqslRc, logcol::QslRec};
    return (item >= 0 && item < 12) ? cols[item] : -1;
}

bool ascendingOnly(int item)
{
    return item == 10 || item == 11;
}

bool sortLog(StringGrid &grid, int item, bool ascending)
{
    const int col = columnOf(item);
    if (col < 0)
        return false;
    if (ascendingOnly(item)) {
        if (grid.rowCount() > 2)
            QuickSort(grid, col, 1, grid.rowCount() - 2);
    } else {
        Sortgrid(grid, col, ascending ? 255 : 0);
    }
    return true;
}

} // namespace logsort

bool isContactRow(const StringGrid &grid, int row)
{
    return row >= 1 && row <= grid.rowCount() - 2;
}

bool renumberLog(StringGrid &grid)
{
    if (!isContactRow(grid, grid.row()))
        return false;
    for (int r = 1; r <= grid.rowCount() - 2; ++r)
        grid.setCell(logcol::Numeral, r, formatContactNumber(r));
    return true;
}

bool deleteContact(StringGrid &grid, int row)
{
    if (!isContactRow(grid, row))
        return false;
    DeleteRow(grid, row);
    if (grid.rowCount() > 2)
        grid.setRow(grid.rowCount() - 2);
    return true;
}

void emptyLog(StringGrid &grid)
{
    GridData d;
    d.resize(std::max(grid.colCount(), int(logcol::kCount)), 2, grid.defaultColWidth());
    for (int c = 0; c < grid.colCount(); ++c)
        d.widths[size_t(c)] = grid.colWidth(c); // the column choice refits them afterwards
    const QStringList &titles = logcol::titles();
    for (int c = 0; c < logcol::kCount; ++c)
        d.cells[0][size_t(c)] = titles[c];
    grid.replaceAll(std::move(d));
}

bool setQslMark(StringGrid &grid, int row, int col)
{
    if (!isContactRow(grid, row))
        return false;
    if (col != logcol::QslEnv && col != logcol::QslRec && col != logcol::EqslEn
        && col != logcol::EqslRc)
        return false;
    grid.setCell(col, row, QStringLiteral("Y"));
    return true;
}

} // namespace zvk
