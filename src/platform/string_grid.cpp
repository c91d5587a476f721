/*
 * Stores the grid as one vector of texts per row and keeps every row at exactly the column count.
 * Each change is reported through Qt's model signals so attached views stay in step: resets for
 * column and whole-grid changes, row insert and remove signals, layout signals for reorders, and
 * dataChanged plus header signals for cell writes. intern() shares the buffers of short repeated
 * texts through per-thread tables. SelectionHold counts nested holds and defers rowSelected until
 * the last one ends.
 */
#include "platform/string_grid.h"

#include "platform/permutation.h"

#include <QHash>
#include <algorithm>

namespace zvk {

namespace {
// Returned by reference for out-of-range reads, so they must outlive every caller.
const QString kEmpty;
const std::vector<QString> kEmptyRow;
} // namespace

// Negative counts become 0; existing widths and cells are kept, new columns get defaultWidth, and
// every row is brought to cols cells.
void GridData::resize(int c, int r, int defaultWidth)
{
    cols = std::max(0, c);
    rows = std::max(0, r);
    widths.resize(size_t(cols), defaultWidth);
    cells.resize(size_t(rows));
    for (auto &row : cells)
        row.resize(size_t(cols));
}

StringGrid::StringGrid(int cols, int rows, QObject *parent) : QAbstractTableModel(parent)
{
    GridData d;
    d.resize(cols, rows, m_defaultColWidth);
    m_cols = d.cols;
    m_rows = d.rows;
    m_widths = std::move(d.widths);
    m_cells = std::move(d.cells);
}

int StringGrid::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int StringGrid::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_cols;
}

void StringGrid::setColCount(int c)
{
    c = std::max(0, c);
    if (c == m_cols)
        return;
    // A column change touches every row, so views are reset rather than told of single columns.
    beginResetModel();
    m_cols = c;
    m_widths.resize(size_t(c), m_defaultColWidth);
    for (auto &row : m_cells)
        row.resize(size_t(c));
    // Keeps at least one non-fixed column: with 1 fixed column and c = 1, m_fixedCols drops to 0;
    // a count of 0 leaves it alone.
    if (m_fixedCols >= c && c > 0)
        m_fixedCols = std::max(0, c - 1);
    endResetModel();
}

void StringGrid::setRowCount(int r)
{
    r = std::max(0, r);
    if (r == m_rows)
        return;
    if (r > m_rows) {
        beginInsertRows(QModelIndex(), m_rows, r - 1);
        m_cells.resize(size_t(r));
        for (int i = m_rows; i < r; ++i)
            m_cells[size_t(i)].resize(size_t(m_cols));
        m_rows = r;
        endInsertRows();
    } else {
        beginRemoveRows(QModelIndex(), r, m_rows - 1);
        m_cells.resize(size_t(r));
        m_rows = r;
        endRemoveRows();
        // Keeps the selection in range: shrinking to 3 rows while row 5 is selected selects row 2,
        // which emits rowSelected unless held.
        if (m_row >= r)
            setRow(std::max(0, r - 1));
    }
}

const QString &StringGrid::cell(int c, int r) const
{
    if (c < 0 || r < 0 || c >= m_cols || r >= m_rows)
        return kEmpty;
    return m_cells[size_t(r)][size_t(c)];
}

void StringGrid::setCell(int c, int r, const QString &text)
{
    if (c < 0 || r < 0 || c >= m_cols || r >= m_rows)
        return;
    QString &slot = m_cells[size_t(r)][size_t(c)];
    if (slot == text)
        return;
    slot = intern(text);
    const QModelIndex i = index(r, c);
    emit dataChanged(i, i, {Qt::DisplayRole});
    // The fixed row and column are a view's headers.
    if (r == 0 && m_fixedRows > 0)
        emit headerDataChanged(Qt::Horizontal, c, c);
    if (c == 0 && m_fixedCols > 0)
        emit headerDataChanged(Qt::Vertical, r, r);
}

const std::vector<QString> &StringGrid::rowCells(int r) const
{
    if (r < 0 || r >= m_rows)
        return kEmptyRow;
    return m_cells[size_t(r)];
}

void StringGrid::normaliseRow(std::vector<QString> &row) const
{
    row.resize(size_t(m_cols));
    for (auto &s : row)
        s = intern(s);
}

void StringGrid::setRowCells(int r, std::vector<QString> cells)
{
    if (r < 0 || r >= m_rows)
        return;
    // Pads or cuts the row to m_cols cells and interns them before it replaces the stored row.
    normaliseRow(cells);
    m_cells[size_t(r)] = std::move(cells);
    if (m_cols > 0)
        emit dataChanged(index(r, 0), index(r, m_cols - 1), {Qt::DisplayRole});
}

int StringGrid::colWidth(int c) const
{
    if (c < 0 || c >= m_cols)
        return 0;
    return m_widths[size_t(c)];
}

void StringGrid::setColWidth(int c, int w)
{
    if (c < 0 || c >= m_cols || m_widths[size_t(c)] == w)
        return;
    m_widths[size_t(c)] = w;
    emit colWidthChanged(c);
}

void StringGrid::setDefaultColWidth(int w)
{
    m_defaultColWidth = w;
    // Every column takes the new width, including columns hidden with -1.
    std::fill(m_widths.begin(), m_widths.end(), w);
    emit defaultSizesChanged();
}

void StringGrid::setDefaultRowHeight(int h)
{
    m_defaultRowHeight = h;
    emit defaultSizesChanged();
}

bool StringGrid::setFixedRows(int n)
{
    // n must leave at least one ordinary row: with 5 rows, 0 to 4 are accepted and 5 is refused.
    if (n < 0 || n >= m_rows)
        return false;
    m_fixedRows = n;
    emit fixedChanged();
    return true;
}

bool StringGrid::setFixedCols(int n)
{
    if (n < 0 || n >= m_cols)
        return false;
    m_fixedCols = n;
    emit fixedChanged();
    return true;
}

void StringGrid::setRow(int r)
{
    if (r < 0 || (m_rows > 0 && r >= m_rows))
        return;
    if (m_row == r)
        return;
    m_row = r;
    // While held, only the flag is set; the last hold's destructor reports the final row.
    if (m_selectionHolds > 0) {
        m_selectionHeld = true;
        return;
    }
    emit rowSelected(r);
}

StringGrid::SelectionHold::SelectionHold(StringGrid &grid) : m_grid(grid)
{
    ++m_grid.m_selectionHolds;
}

StringGrid::SelectionHold::~SelectionHold()
{
    // Inner holds, and holds during which nothing was selected, end silently; the last hold after
    // a selection emits once with the row current then.
    if (--m_grid.m_selectionHolds > 0 || !m_grid.m_selectionHeld)
        return;
    m_grid.m_selectionHeld = false;
    emit m_grid.rowSelected(m_grid.m_row);
}

GridData StringGrid::snapshot() const
{
    GridData d;
    d.cols = m_cols;
    d.rows = m_rows;
    d.widths = m_widths;
    d.cells = m_cells;
    return d;
}

void StringGrid::replaceAll(GridData data)
{
    beginResetModel();
    m_cols = std::max(0, data.cols);
    m_rows = std::max(0, data.rows);
    // Widths and rows are padded or cut to the new counts, so data whose counts disagree with its
    // vectors still gives a consistent grid.
    data.widths.resize(size_t(m_cols), m_defaultColWidth);
    data.cells.resize(size_t(m_rows));
    for (auto &row : data.cells)
        row.resize(size_t(m_cols));
    m_widths = std::move(data.widths);
    m_cells = std::move(data.cells);
    if (m_row >= m_rows)
        m_row = std::max(0, m_rows - 1);
    endResetModel();
    // Widths are announced one by one after the reset, for code that follows colWidthChanged
    // rather than modelReset.
    for (int c = 0; c < m_cols; ++c)
        emit colWidthChanged(c);
}

void StringGrid::appendRows(std::vector<std::vector<QString>> rows)
{
    if (rows.empty())
        return;
    beginInsertRows(QModelIndex(), m_rows, m_rows + int(rows.size()) - 1);
    m_cells.reserve(m_cells.size() + rows.size());
    for (auto &row : rows) {
        // Rows are padded or cut to m_cols but, unlike setRowCells, not interned.
        row.resize(size_t(m_cols));
        m_cells.push_back(std::move(row));
    }
    m_rows = int(m_cells.size());
    endInsertRows();
}

void StringGrid::deleteRow(int r)
{
    if (r < 0 || r >= m_rows)
        return;
    beginRemoveRows(QModelIndex(), r, r);
    m_cells.erase(m_cells.begin() + r);
    --m_rows;
    endRemoveRows();
    if (m_row >= m_rows)
        setRow(std::max(0, m_rows - 1));
}

void StringGrid::insertRow(int r)
{
    // Positions past the end append and negative ones insert at the top; the new row has m_cols
    // empty cells.
    r = std::clamp(r, 0, m_rows);
    beginInsertRows(QModelIndex(), r, r);
    m_cells.insert(m_cells.begin() + r, std::vector<QString>(size_t(m_cols)));
    ++m_rows;
    endInsertRows();
}

void StringGrid::sortRows(int first, int last,
                          const std::function<bool(const std::vector<QString> &, const std::vector<QString> &)> &less,
                          bool stable)
{
    first = std::max(0, first);
    last = std::min(last, m_rows - 1);
    if (last <= first)
        return;
    // Rows move whole between the layout signals; m_row is not adjusted and keeps its number.
    emit layoutAboutToBeChanged();
    auto b = m_cells.begin() + first;
    auto e = m_cells.begin() + last + 1;
    if (stable)
        std::stable_sort(b, e, less);
    else
        std::sort(b, e, less);
    emit layoutChanged();
}

void StringGrid::permuteRows(int first, const std::vector<int> &order)
{
    const size_t n = order.size();
    // Checks the range before anything moves: an order of size 3 at first = 8 needs at least 11
    // rows.
    if (first < 0 || n < 2 || size_t(first) + n > m_cells.size())
        return;
    std::vector<bool> seen(n, false);
    // Rejects out-of-range and repeated entries; with n entries and no repeats, each value 0..n-1
    // appears once.
    for (int k : order) {
        if (k < 0 || size_t(k) >= n || seen[size_t(k)])
            return;
        seen[size_t(k)] = true;
    }
    emit layoutAboutToBeChanged();
    permuteInPlace(m_cells.begin() + first, order);
    emit rowsPermuted(first, order);
    emit layoutChanged();
}

void StringGrid::clearColumn(int c)
{
    if (c < 0 || c >= m_cols)
        return;
    for (auto &row : m_cells)
        row[size_t(c)].clear();
    if (m_rows > 0)
        emit dataChanged(index(0, c), index(m_rows - 1, c), {Qt::DisplayRole});
}

QVariant StringGrid::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return {};
    return cell(index.column(), index.row());
}

QVariant StringGrid::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    // With no fixed row the column headers are empty; otherwise a column's header is its row-0
    // cell.
    if (orientation == Qt::Horizontal)
        return m_fixedRows > 0 ? QVariant(cell(section, 0)) : QVariant();
    return m_fixedCols > 0 ? QVariant(cell(0, section)) : QVariant();
}

namespace {

// Short pure-ASCII texts (bands, modes, reports, flags) are keyed by their packed bytes
// in an open-addressing table: looking one up costs no hashing of a QString.
class AsciiInternTable
{
public:
    // 0 when the text cannot be packed.
    static quint64 pack(const QChar *chars, qsizetype n)
    {
        // A key holds one byte per character in bits 0 to 55 and the length in the top byte; for
        // "SSB" it is 3 << 56 | 'S' | 'S' << 8 | 'B' << 16.
        if (n == 0 || n > 7)
            return 0;
        const char16_t *p = reinterpret_cast<const char16_t *>(chars);
        quint64 key = quint64(n) << 56;
        for (qsizetype i = 0; i < n; ++i) {
            // Non-ASCII and NUL characters give 0 (not packable). A valid key is never 0, as its
            // length byte is at least 1, and 0 marks a free slot.
            if (p[i] >= 0x80 || p[i] == 0)
                return 0;
            key |= quint64(p[i]) << (8 * i);
        }
        return key;
    }

    // The shared copy, or null when the table is full.
    template <class MakeText>
    const QString *find(quint64 key, MakeText &&makeText, bool *found = nullptr)
    {
        // The key is multiplied by a constant and its top kBits bits taken as the start slot;
        // collisions probe the following slots, wrapping at kCapacity.
        size_t i = (key * 0x9E3779B97F4A7C15ull) >> (64 - kBits);
        for (;;) {
            Slot &s = m_slots[i];
            if (s.key == key) {
                if (found)
                    *found = true;
                return &s.text;
            }
            if (s.key == 0) {
                // At half capacity (65,536 texts) nothing more is added, which leaves free slots
                // so every probe for a missing key ends.
                if (m_used >= kCapacity / 2)
                    return nullptr;
                s.key = key;
                s.text = makeText();
                ++m_used;
                return &s.text;
            }
            i = (i + 1) & (kCapacity - 1);
        }
    }

private:
    static constexpr int kBits = 17;
    static constexpr size_t kCapacity = size_t(1) << kBits;
    struct Slot
    {
        quint64 key = 0;
        QString text;
    };
    std::vector<Slot> m_slots = std::vector<Slot>(kCapacity);
    size_t m_used = 0;
};

} // namespace

namespace {
AsciiInternTable &asciiTable()
{
    // One table per thread: no locking, and texts are shared only among those interned on the same
    // thread.
    thread_local AsciiInternTable table;
    return table;
}
} // namespace

QString StringGrid::intern(const QChar *chars, qsizetype n)
{
    bool shared = false;
    return intern(chars, n, &shared);
}

QString StringGrid::intern(const QChar *chars, qsizetype n, bool *shared)
{
    *shared = false;
    if (n <= 0)
        return QString();
    if (const quint64 key = AsciiInternTable::pack(chars, n)) {
        const QString *kept = asciiTable().find(key, [&] { return QString(chars, n); }, shared);
        if (kept)
            return *kept;
    }
    // Non-packable or table-full texts go through intern(QString); a returned buffer other than
    // the fresh one means the hash already held it.
    const QString text(chars, n);
    QString s = intern(text);
    *shared = s.constData() != text.constData();
    return s;
}

QString StringGrid::intern(const QString &text)
{
    // Only short texts repeat often enough to be worth sharing; the tables are bounded.
    if (text.isEmpty())
        return QString();
    // Texts over seven characters are returned as they are, never stored.
    if (text.size() > 7)
        return text;
    if (const quint64 key = AsciiInternTable::pack(text.constData(), text.size())) {
        const QString *shared = asciiTable().find(key, [&] { return text; });
        return shared ? *shared : text;
    }
    // Other short texts (non-ASCII, or containing NUL) are kept in a per-thread hash, keyed and
    // valued by the same text, so a hit returns the stored buffer.
    thread_local QHash<QString, QString> table;
    auto it = table.constFind(text);
    if (it != table.constEnd())
        return *it;
    // Capped at 200,000 entries; past that, new texts are returned unshared.
    if (table.size() >= 200000)
        return text;
    table.insert(text, text);
    return text;
}

} // namespace zvk
