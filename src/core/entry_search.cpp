#include "core/entry_search.h"

#include "core/log_columns.h"

namespace zvk {

namespace {

std::vector<int> matchingRows(const LogIndex &index, QString &indi)
{
    indi.remove(QLatin1Char(' '));
    if (indi.size() < 2)
        return {};
    return index.rowsWithCallPrefix(indi);
}

} // namespace

DupCheckResult compruebapartereves(const LogIndex &index, const StringGrid &grid, QString indi,
                                   const QString &band, const QString &mode)
{
    DupCheckResult r;
    const std::vector<int> rows = matchingRows(index, indi);
    r.calls.reserve(qsizetype(rows.size()));
    for (int row : rows) {
        r.calls.append(grid.cell(logcol::Distintivo, row));
        if (!r.dupe && grid.cell(logcol::Banda, row) == band && grid.cell(logcol::Modo, row) == mode)
            r.dupe = true;
    }
    return r;
}

QStringList compruebabuscar(const LogIndex &index, const StringGrid &grid, QString indi)
{
    QStringList calls;
    const std::vector<int> rows = matchingRows(index, indi);
    calls.reserve(qsizetype(rows.size()));
    for (int row : rows)
        calls.append(grid.cell(logcol::Distintivo, row));
    return calls;
}

std::vector<int> earlierContactRows(const LogIndex &index, const StringGrid &grid,
                                    const QString &call)
{
    std::vector<int> rows = index.rowsWithCall(call);
    std::erase_if(rows, [&grid](int r) { return r > grid.rowCount() - 2; });
    return rows;
}

int firstRowOfCall(const StringGrid &grid, const QString &call)
{
    for (int r = 1; r < grid.rowCount(); ++r)
        if (grid.cell(logcol::Distintivo, r).compare(call, Qt::CaseInsensitive) == 0)
            return r;
    return -1;
}

} // namespace zvk
