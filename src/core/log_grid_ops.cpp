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

// The sort key of a row written into `out` when it is plain ASCII of at most 16
// characters (dates, times, calls, bands): the same text sortKey gives, without building
// it. False for any other key.
bool asciiSortKey(const std::vector<QString> &row, int col, char16_t (&out)[16], int &len)
{
    len = 0;
    auto append = [&](const QString &cell, char16_t skip) {
        const char16_t *p = reinterpret_cast<const char16_t *>(cell.constData());
        for (qsizetype i = 0, n = cell.size(); i < n; ++i) {
            char16_t u = p[i];
            if (u >= 0x80)
                return false;
            if (u == skip)
                continue;
            if (len == 16)
                return false;
            if (u >= u'a' && u <= u'z')
                u = char16_t(u - (u'a' - u'A'));
            out[len++] = u;
        }
        return true;
    };
    if (col != logcol::Fecha)
        return append(cellOf(row, col), 0xFFFF);
    return append(cellOf(row, logcol::Fecha), u'/') && append(cellOf(row, logcol::UTC), u':');
}

void sortRange(StringGrid &grid, int col, int first, int last, bool ascending)
{
    if (last <= first || grid.colCount() == 0)
        return;
    // Each row's key is reduced once to a 16-character order key; most keys (plain ASCII,
    // 16 characters at most) are told apart by it alone and are never built as texts.
    // Only the others keep their full key for the comparisons the order key leaves
    // open. Then the rows are moved into the order in one pass.
    const int n = last - first + 1;
    std::vector<OrderKey16> prefixes(static_cast<size_t>(n));
    std::vector<quint8> lengths(static_cast<size_t>(n));
    std::vector<QString> keys(static_cast<size_t>(n)); // only where the order key is not exact
    for (int i = 0; i < n; ++i) {
        const std::vector<QString> &row = grid.rowCells(first + i);
        char16_t buf[16];
        int len = 0;
        if (asciiSortKey(row, col, buf, len)) {
            prefixes[size_t(i)] = orderKey16(QStringView(buf, len));
        } else {
            keys[size_t(i)] = sortKey(row, col);
            prefixes[size_t(i)] = orderKey16(keys[size_t(i)]);
            len = int(std::min<qsizetype>(keys[size_t(i)].size(), 16));
        }
        lengths[size_t(i)] = quint8(len);
    }
    std::vector<int> order(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        order[size_t(i)] = i;
    // Rows with equal keys keep their order, in both directions.
    auto compare = [&](int a, int b) {
        const OrderKey16 &pa = prefixes[size_t(a)], &pb = prefixes[size_t(b)];
        if (pa.high != pb.high)
            return pa.high < pb.high ? -1 : 1;
        if (pa.low != pb.low)
            return pa.low < pb.low ? -1 : 1;
        if (pa.exact && pb.exact)
            return int(lengths[size_t(a)]) - int(lengths[size_t(b)]);
        if (pa.exact != pb.exact)
            return pa.exact ? -1 : 1;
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
