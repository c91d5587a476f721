#include "core/entry_search.h"

#include "core/log_columns.h"

namespace zvk {

DupCheckResult compruebapartereves(const LogIndex &index, const StringGrid &, QString indi,
                                   const QString &band, const QString &mode)
{
    DupCheckResult r;
    indi.remove(QLatin1Char(' '));
    if (indi.size() < 2)
        return r;
    LogIndex::PrefixMatches m = index.callPrefixMatches(indi, band, mode);
    r.rows = std::move(m.rows);
    r.dupe = m.sameBandAndMode;
    return r;
}

std::vector<int> compruebabuscar(const LogIndex &index, const StringGrid &, QString indi)
{
    indi.remove(QLatin1Char(' '));
    if (indi.size() < 2)
        return {};
    return index.rowsWithCallPrefix(indi);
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
