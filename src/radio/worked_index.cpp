/*
 * Keeps one bit mask per entity and per call, built from the log grid's contact rows. Bit 0 means
 * worked at all, and each distinct band text gets its own higher bit in the order it is first met.
 * setGrid hooks the grid's change signals so that relevant changes only mark the index stale, and
 * marks() rebuilds it in one pass before answering if it is stale. Band bits are never cleared, so
 * a band keeps its bit across rebuilds.
 */
#include "radio/worked_index.h"

#include "core/log_columns.h"
#include "platform/string_grid.h"

namespace zvk {

namespace {
constexpr quint64 kAnyBand = 1;         // bit 0: worked at all
// Only 63 band texts can get a bit. Later ones get 0 and then count only as worked on any band.
constexpr int kBandBits = 63;           // bits 1..63: one per band text
} // namespace

WorkedIndex::WorkedIndex(QObject *parent) : QObject(parent) {}

void WorkedIndex::setGrid(const StringGrid *grid)
{
    // The old grid's signals into this object are cut, so they can no longer mark the index stale.
    if (m_grid)
        m_grid->disconnect(this);
    m_grid = grid;
    m_stale = true;
    if (!grid)
        return;
    // Typing into the entry row (the last one) changes nothing counted.
    connect(grid, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &topLeft) {
                // Only an edit whose top row lies above the entry row, which is the last row,
                // marks the index stale.
                if (m_grid && topLeft.row() < m_grid->rowCount() - 1)
                    markStale();
            });
    connect(grid, &QAbstractItemModel::rowsInserted, this, &WorkedIndex::markStale);
    connect(grid, &QAbstractItemModel::rowsRemoved, this, &WorkedIndex::markStale);
    connect(grid, &QAbstractItemModel::rowsMoved, this, &WorkedIndex::markStale);
    connect(grid, &QAbstractItemModel::modelReset, this, &WorkedIndex::markStale);
    // Contact rows put in a new order (a sort) change nothing counted: what was worked does
    // not depend on where its row stands. A reorder that reaches the entry row, or one not
    // told row by row, counts again.
    connect(grid, &StringGrid::rowsPermuted, this, [this](int first, const std::vector<int> &order) {
        // The reorder is followed only if it starts at row 1 or later and ends before the entry
        // row. For example, with rowCount 10, first 1 and 8 rows gives 1 + 8 = 9 ≤ 9, so the
        // reorder is followed.
        m_reorderFollowed = m_grid && first >= 1
                            && qsizetype(first) + qsizetype(order.size()) <= m_grid->rowCount() - 1;
    });
    connect(grid, &QAbstractItemModel::layoutChanged, this, [this] {
        if (!m_reorderFollowed)
            markStale();
        // The flag is reset on every layout change, so only the layoutChanged right after a
        // followed reorder is ignored.
        m_reorderFollowed = false;
    });
    // Once the grid is gone, the QPointer is null, so the next rebuild leaves both tables empty.
    connect(grid, &QObject::destroyed, this, &WorkedIndex::markStale);
}

void WorkedIndex::setGridIfOther(const StringGrid *grid)
{
    if (grid != m_grid.data())
        setGrid(grid);
}

quint64 WorkedIndex::bandBit(const QString &band) const
{
    if (band.isEmpty())
        return 0;
    auto it = m_bandBits.constFind(band);
    if (it == m_bandBits.constEnd()) {
        if (m_bandBits.size() >= kBandBits)
            return 0;
        // Bits are given out in order of first appearance. For example, the first band "20M" gets
        // index 1, which is mask 2, and the next band "40M" gets index 2, which is mask 4.
        it = m_bandBits.insert(band, int(m_bandBits.size()) + 1);
    }
    return quint64(1) << *it;
}

void WorkedIndex::rebuild() const
{
    m_entities.clear();
    m_calls.clear();
    m_stale = false;
    if (!m_grid)
        return;
    // Rows 1 to rowCount - 2 are counted, which skips title row 0 and the entry row.
    const int last = m_grid->rowCount() - 2;
    for (int r = 1; r <= last; ++r) {
        const std::vector<QString> &row = m_grid->rowCells(r);
        // A row too short to hold the DXCC column is skipped entirely.
        if (row.size() <= size_t(logcol::DXCC))
            continue;
        const quint64 bits = kAnyBand | bandBit(row[logcol::Banda].trimmed().toUpper());
        const QString &call = row[logcol::Distintivo];
        const QString &entity = row[logcol::DXCC];
        // Call keys are trimmed and upper-cased. Entity keys are trimmed only, so their case must
        // match what marks() is given.
        if (!call.isEmpty())
            m_calls[call.trimmed().toUpper()] |= bits;
        if (!entity.isEmpty())
            m_entities[entity.trimmed()] |= bits;
    }
}

WorkedIndex::Marks WorkedIndex::marks(const QString &entity, const QString &call,
                                      const QString &band) const
{
    if (m_stale)
        rebuild();
    const bool byEntity = !entity.trimmed().isEmpty();
    // A non-blank entity selects the entity table, and otherwise the call is looked up. A blank
    // key gives empty marks.
    const QHash<QString, quint64> &table = byEntity ? m_entities : m_calls;
    const QString key = byEntity ? entity.trimmed() : call.trimmed().toUpper();
    if (key.isEmpty())
        return {};
    const quint64 bits = table.value(key);
    Marks m;
    m.worked = bits & kAnyBand;
    // A band that appears in no row may take a new bit here, but no entry holds that bit, so
    // onBand is false.
    const quint64 bb = band.isEmpty() ? 0 : bandBit(band.toUpper());
    m.onBand = bb != 0 && (bits & bb);
    return m;
}

} // namespace zvk
