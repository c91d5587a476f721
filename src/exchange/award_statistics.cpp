/*
 * Computes award statistics from the log grid: a per-entity band-by-mode DXCC matrix and a
 * worked/confirmed state for each division-table row. Both computations skip grid row 0 and any
 * contact row shorter than col::kCount, then make one pass over the remaining contacts.
 * bandColumn, modeRow and confirmed classify each contact. entityItems and entityNumber build and
 * split the "number - name" texts used to pick an entity.
 */
#include "exchange/award_statistics.h"

#include "core/log_columns.h"
#include "core/reference_tables.h"

#include <QHash>
#include <QSet>

namespace zvk::awards {

namespace col = zvk::logcol;

const QStringList &bandHeadings()
{
    // Index i of these headings labels the same column as index i of matrixBands, so the two lists
    // must stay the same length and order.
    static const QStringList h = {"160", "80", "60", "40", "30", "20", "17", "15",
                                  "12",  "10", "6",  "4",  "2",  "70", "23", "13"};
    return h;
}

const QStringList &matrixBands()
{
    static const QStringList b = {"160M", "80M", "60M", "40M", "30M", "20M", "17M",  "15M",
                                  "12M",  "10M", "6M",  "4M",  "2M",  "70CM", "23CM", "13CM"};
    return b;
}

const QStringList &modeRows()
{
    static const QStringList m = {"AM", "FM", "SSB", "CW", "MGM"};
    return m;
}

int bandColumn(const QString &band)
{
    return int(matrixBands().indexOf(band));
}

int modeRow(const QString &mode)
{
    const qsizetype i = modeRows().indexOf(mode);
    // Any mode not listed falls into the last row, so "RTTY" gives row 4 (MGM), like "MGM" itself.
    return (i < 0 || i == 4) ? 4 : int(i);
}

bool confirmed(const std::vector<QString> &row)
{
    // A row too short to hold the EqslRc column counts as unconfirmed.
    return row.size() > size_t(col::EqslRc)
           && (row[col::QslRec] == QLatin1String("Y") || row[col::EqslRc] == QLatin1String("Y"));
}

QStringList entityItems(const StringGrid &prefixTable)
{
    QStringList items;
    QSet<QString> seen;
    // The table's last row is never read.
    for (int r = 0; r < prefixTable.rowCount() - 1; ++r) {
        const QString item = prefixTable.cell(7, r) + QStringLiteral(" - ") + prefixTable.cell(0, r);
        if (!seen.contains(item)) {
            seen.insert(item);
            items << item;
        }
    }
    return items;
}

QString entityNumber(const QString &item)
{
    const qsizetype blank = item.indexOf(u' ');
    return blank < 0 ? item : item.left(blank);
}

Matrix dxccMatrix(const StringGrid &log, const QString &entity)
{
    Matrix m;
    for (auto &b : m)
        b.fill(Cell::NotWorked);
    // Row 0 is not a contact.
    for (int r = 1; r < log.rowCount(); ++r) {
        const auto &row = log.rowCells(r);
        if (row.size() < size_t(col::kCount) || row[col::DXCC] != entity)
            continue;
        const int b = bandColumn(row[col::Banda]);
        if (b < 0)
            continue;
        Cell &c = m[size_t(b)][size_t(modeRow(row[col::Modo]))];
        // A cell only moves up, from NotWorked to Worked to Confirmed, so a later unconfirmed
        // contact never lowers it.
        if (c == Cell::NotWorked)
            c = Cell::Worked;
        if (c == Cell::Worked && confirmed(row))
            c = Cell::Confirmed;
    }
    return m;
}

DivisionStats divisions(const StringGrid &log, const StringGrid &divisionTable)
{
    DivisionStats s;
    QHash<QString, int> byNumber;
    for (int r = 0; r < divisionTable.rowCount() - 1; ++r) {
        s.rows.push_back({divisionTable.cell(0, r), divisionTable.cell(1, r), {}});
        // When a number repeats in the table, contacts go to its first row.
        if (!byNumber.contains(divisionTable.cell(0, r)))
            byNumber.insert(divisionTable.cell(0, r), r);
    }
    for (int r = 1; r < log.rowCount(); ++r) {
        const auto &row = log.rowCells(r);
        if (row.size() < size_t(col::kCount))
            continue;
        const int n = damedivision(row[col::Distintivo]);
        if (n == 0)
            continue;
        const auto it = byNumber.constFind(QString::number(n));
        if (it == byNumber.constEnd())
            continue;
        DivisionRow &d = s.rows[size_t(*it)];
        // A division is counted at most once in each total. A first contact that is already
        // confirmed adds one to both, so worked includes confirmed.
        if (d.state == QLatin1String("Confirmada"))
            continue;
        if (d.state.isEmpty()) {
            d.state = QStringLiteral("Trabajada");
            ++s.worked;
        }
        if (confirmed(row)) {
            d.state = QStringLiteral("Confirmada");
            ++s.confirmed;
        }
    }
    return s;
}

QString divisionSummary(const DivisionStats &s)
{
    return QString::fromUtf8("Estadísticas del log:\nEntidades Trabajadas:  %1\nEntidades Confirmadas: %2")
        .arg(s.worked)
        .arg(s.confirmed);
}

} // namespace zvk::awards
