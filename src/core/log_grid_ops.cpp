#include "core/log_grid_ops.h"

#include "core/log_columns.h"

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

// Walks the date-and-time key of a row without building it: the date cell without '/',
// then the time cell without ':'.
class DateKeyCursor
{
public:
    explicit DateKeyCursor(const std::vector<QString> &row)
        : m_date(cellOf(row, logcol::Fecha)), m_time(cellOf(row, logcol::UTC))
    {
        skip();
    }
    bool atEnd() const { return m_part == 2; }
    QChar current() const { return m_part == 0 ? m_date[m_pos] : m_time[m_pos]; }
    void next()
    {
        ++m_pos;
        skip();
    }

private:
    void skip()
    {
        for (;;) {
            const QString &s = m_part == 0 ? m_date : m_time;
            if (m_part == 2)
                return;
            if (m_pos >= s.size()) {
                ++m_part;
                m_pos = 0;
                continue;
            }
            const QChar c = s[m_pos];
            if ((m_part == 0 && c == QLatin1Char('/')) || (m_part == 1 && c == QLatin1Char(':'))) {
                ++m_pos;
                continue;
            }
            return;
        }
    }
    const QString &m_date;
    const QString &m_time;
    int m_part = 0;
    qsizetype m_pos = 0;
};

int compareDateKeys(const std::vector<QString> &a, const std::vector<QString> &b)
{
    DateKeyCursor x(a), y(b);
    while (!x.atEnd() && !y.atEnd()) {
        const char32_t cx = x.current().toCaseFolded().unicode();
        const char32_t cy = y.current().toCaseFolded().unicode();
        if (cx != cy)
            return cx < cy ? -1 : 1;
        x.next();
        y.next();
    }
    if (x.atEnd() && y.atEnd())
        return 0;
    return x.atEnd() ? -1 : 1;
}

void sortRange(StringGrid &grid, int col, int first, int last, bool ascending)
{
    if (last <= first)
        return;
    if (ascending)
        grid.sortRows(first, last, [col](const std::vector<QString> &a, const std::vector<QString> &b) {
            return compareSortKeys(a, b, col) < 0;
        });
    else
        grid.sortRows(first, last, [col](const std::vector<QString> &a, const std::vector<QString> &b) {
            return compareSortKeys(a, b, col) > 0;
        });
}

} // namespace

int compareSortKeys(const std::vector<QString> &a, const std::vector<QString> &b, int col)
{
    if (col == logcol::Fecha)
        return compareDateKeys(a, b);
    return QString::compare(cellOf(a, col), cellOf(b, col), Qt::CaseInsensitive);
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
