#include "exchange/import_merge.h"

#include "core/log_columns.h"
#include "core/log_grid_ops.h"
#include "platform/numbers.h"

#include <QHash>
#include <QSet>

namespace zvk::importmerge {

namespace col = zvk::logcol;

const PreviewLayout &adifLayout()
{
    static const PreviewLayout l{1, 2, 3, 4, 5,
                                 {{col::Distintivo, 1}, {col::UTC, 3}, {col::Fecha, 2}, {col::Banda, 4},
                                  {col::Modo, 5}, {col::RstE, 6}, {col::RstR, 7}, {col::Operador, 8},
                                  {col::QslEnv, 9}, {col::QslRec, 10}, {col::QslVia, 11}, {col::EqslEn, 13},
                                  {col::EqslRc, 12}, {col::Nombre, 14}, {col::Direccion1, 15}, {col::Pais, 16},
                                  {col::Locator, 17}, {col::Email, 18}, {col::QslInfo, 19},
                                  {col::Comentarios, 20}, {col::Frecuencia, 21}},
                                 true};
    return l;
}

const PreviewLayout &cabrilloLayout()
{
    static const PreviewLayout l{1, 2, 3, 4, 5,
                                 {{col::Distintivo, 1}, {col::UTC, 3}, {col::Fecha, 2}, {col::Banda, 4},
                                  {col::Modo, 5}, {col::RstE, 6}, {col::RstR, 7}, {col::Operador, 8},
                                  {col::Frecuencia, 9}},
                                 false};
    return l;
}

namespace {

int digitsAt(const QString &s, int from, int n)
{
    if (s.size() < from + n)
        return -1;
    int v = 0;
    for (int i = from; i < from + n; ++i) {
        const QChar c = s[i];
        if (c < u'0' || c > u'9')
            return -1;
        v = v * 10 + (c.unicode() - '0');
    }
    return v;
}

QString dupKey(const QString &call, const QString &date, const QString &band, const QString &mode)
{
    QString k;
    k.reserve(call.size() + date.size() + band.size() + mode.size() + 3);
    k += call;
    k += QChar(0x1F);
    k += date;
    k += QChar(0x1F);
    k += band;
    k += QChar(0x1F);
    k += mode;
    return k;
}

} // namespace

std::optional<qint64> unixTime(const QString &date, const QString &time, bool clampYear, int currentYear)
{
    int y = digitsAt(date, 0, 4), m = digitsAt(date, 5, 2), d = digitsAt(date, 8, 2);
    int h = digitsAt(time, 0, 2), n = digitsAt(time, 3, 2);
    if (y < 0 || m < 0 || d < 0 || h < 0 || n < 0)
        return std::nullopt;
    if (clampYear && y >= 2200)
        y = currentYear;
    const QDate qd(y, m, d);
    const QTime qt(h, n);
    if (!qd.isValid() || !qt.isValid())
        return std::nullopt;
    return QDateTime(qd, qt, Qt::UTC).toSecsSinceEpoch();
}

int countTicked(const StringGrid &preview)
{
    int n = 0;
    for (int r = 1; r < preview.rowCount(); ++r)
        if (preview.cell(0, r) == QLatin1String(kTake))
            ++n;
    return n;
}

MergeResult merge(StringGrid &log, const StringGrid &preview, const PreviewLayout &layout, bool skipDuplicates,
                  const ReferenceTables &tables, const QDateTime &nowUtc)
{
    MergeResult res;
    if (log.rowCount() < 2)
        log.setRowCount(2);
    const int entry = log.rowCount() - 1;

    QSet<QString> seen;
    QSet<qint64> held;
    const int contacts = entry - 1;
    if (skipDuplicates)
        seen.reserve(contacts + preview.rowCount());
    held.reserve(contacts);
    qint64 candidate = contacts;
    for (int r = 1; r < entry; ++r) {
        const auto &row = log.rowCells(r);
        if (skipDuplicates)
            seen.insert(dupKey(row[col::Distintivo], row[col::Fecha], row[col::Banda], row[col::Modo]));
        if (const auto n = toWholeNumber(row[col::Numeral])) {
            if (*n == candidate)
                ++candidate;
            held.insert(*n);
        }
    }
    if (candidate < 1)
        candidate = 1;

    const int year = nowUtc.date().year();
    std::vector<std::vector<QString>> rows;
    for (int r = 1; r < preview.rowCount(); ++r) {
        const auto &p = preview.rowCells(r);
        if (p.empty() || p[0] != QLatin1String(kTake))
            continue;
        const auto unix = unixTime(p[size_t(layout.date)], p[size_t(layout.time)], layout.clampYear, year);
        if (!unix) {
            ++res.invalid;
            continue;
        }
        if (skipDuplicates) {
            QString key = dupKey(p[size_t(layout.call)], p[size_t(layout.date)], p[size_t(layout.band)],
                                 p[size_t(layout.mode)]);
            if (seen.contains(key)) {
                ++res.duplicates;
                continue;
            }
            seen.insert(std::move(key));
        }
        while (held.contains(candidate))
            ++candidate;
        std::vector<QString> out(col::kCount);
        out[col::Numeral] = formatContactNumber(candidate);
        held.insert(candidate);
        ++candidate;
        for (const auto &[logCol, prevCol] : layout.toLog)
            if (size_t(prevCol) < p.size())
                out[size_t(logCol)] = p[size_t(prevCol)];
        const datosindi &d = tables.damedatosindiRaw(out[col::Distintivo]);
        out[col::DXCC] = d.dxcc;
        out[col::Cont] = d.conti;
        out[col::CQ] = d.cq;
        out[col::ITU] = d.itu;
        out[col::UNIX] = QString::number(*unix);
        rows.push_back(std::move(out));
    }
    res.imported = int(rows.size());
    if (rows.empty())
        return res;
    std::vector<QString> entryRow(size_t(log.colCount()));
    if (!entryRow.empty())
        entryRow[0] = QStringLiteral(">>");
    rows.push_back(std::move(entryRow));
    // The new contacts take the entry row's place; a fresh entry row follows them.
    log.deleteRow(entry);
    log.appendRows(std::move(rows));
    res.firstRow = entry;
    res.lastRow = entry + res.imported - 1;
    log.setRow(res.lastRow);
    return res;
}

} // namespace zvk::importmerge
