#include "core/log_index.h"

#include "core/log_columns.h"
#include "core/order_prefix.h"
#include "platform/permutation.h"
#include "platform/numbers.h"
#include "platform/parallel.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <thread>

namespace zvk {

namespace {

constexpr std::array<int, 4> kStatColumns{logcol::DXCC, logcol::Cont, logcol::CQ, logcol::ITU};
constexpr std::array<int, 4> kMarkColumns{logcol::QslEnv, logcol::QslRec, logcol::EqslEn,
                                          logcol::EqslRc};
// A change spanning more rows than this marks the index stale instead.
constexpr int kIncrementalRows = 64;

bool watched(int c)
{
    return c == logcol::Numeral || c == logcol::Distintivo || c == logcol::Banda
           || c == logcol::Modo
           || std::find(kStatColumns.begin(), kStatColumns.end(), c) != kStatColumns.end()
           || std::find(kMarkColumns.begin(), kMarkColumns.end(), c) != kMarkColumns.end();
}

template <class Entry>
bool lessEntry(const Entry &a, const Entry &b)
{
    const int c = QStringView(a.call).compare(QStringView(b.call));
    return c < 0 || (c == 0 && a.row < b.row);
}

// Sorts (row, payload) pairs by row: three counting passes of 11 bits.
template <class T>
void sortByRow(std::vector<std::pair<int, T>> &v)
{
    if (v.size() < 64) {
        std::sort(v.begin(), v.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
        return;
    }
    std::vector<std::pair<int, T>> tmp(v.size());
    for (int shift = 0; shift < 33; shift += 11) {
        std::array<size_t, 2049> count{};
        for (const auto &e : v)
            ++count[((unsigned(e.first) >> shift) & 2047u) + 1];
        for (size_t i = 1; i < count.size(); ++i)
            count[i] += count[i - 1];
        for (auto &e : v)
            tmp[count[(unsigned(e.first) >> shift) & 2047u]++] = std::move(e);
        v.swap(tmp);
    }
}

} // namespace

LogIndex::LogIndex(StringGrid *grid, QObject *parent) : QObject(parent), m_grid(grid)
{
    connect(grid, &QAbstractItemModel::dataChanged, this, &LogIndex::onDataChanged);
    connect(grid, &QAbstractItemModel::rowsInserted, this, &LogIndex::onRowsInserted);
    connect(grid, &QAbstractItemModel::rowsRemoved, this, &LogIndex::onRowsRemoved);
    connect(grid, &StringGrid::rowsPermuted, this, &LogIndex::onRowsPermuted);
    connect(grid, &QAbstractItemModel::layoutChanged, this, &LogIndex::onLayoutChanged);
    connect(grid, &QAbstractItemModel::modelReset, this, [this] { markStale(); });
    connect(grid, &QAbstractItemModel::columnsInserted, this, [this] { markStale(); });
    connect(grid, &QAbstractItemModel::columnsRemoved, this, [this] { markStale(); });
    markStale();
}

void LogIndex::markStale()
{
    m_stale = true;
    if (m_rebuildQueued)
        return;
    m_rebuildQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_rebuildQueued = false;
            if (m_stale)
                rebuild();
        },
        Qt::QueuedConnection);
}

// The upper-cased, shared form of the statistics texts last seen, by their buffer: the
// texts of those columns mostly share buffers (the same entity, continent and zones down
// the log), so a whole-log pass upper-cases and looks up each buffer about once. The
// grid does not change during the pass, so a buffer keeps its text. Each text given is
// also counted, by its slot, into `counts`: a text is hashed once per slot filled, not
// once per row.
class LogIndex::UpperCache
{
public:
    using Counts = std::array<QHash<QString, int>, kStatCols>;
    // `share`: the upper-cased texts share buffers through the grid's table of this thread.
    UpperCache(bool share, Counts &counts) : m_share(share), m_counts(counts) {}

    const QString &of(int col, const QString &text)
    {
        Slot &s = m_slots[size_t(col)][(quintptr(text.constData()) >> 4) & (kSlots - 1)];
        if (s.data != text.constData() || s.size != text.size() || !s.filled) {
            flush(col, s);
            s.data = text.constData();
            s.size = text.size();
            s.filled = true;
            s.upper = m_share ? StringGrid::intern(text.toUpper()) : text.toUpper();
        }
        ++s.uses;
        return s.upper;
    }

    // Adds the counts still kept in the slots.
    void flush()
    {
        for (int col = 0; col < kStatCols; ++col)
            for (Slot &s : m_slots[size_t(col)])
                flush(col, s);
    }

private:
    static constexpr size_t kSlots = 256;
    struct Slot
    {
        const QChar *data = nullptr;
        qsizetype size = 0;
        bool filled = false;
        int uses = 0;
        QString upper;
    };
    void flush(int col, Slot &s)
    {
        if (s.uses > 0)
            m_counts[size_t(col)][s.upper] += s.uses;
        s.uses = 0;
    }
    std::array<std::array<Slot, kSlots>, kStatCols> m_slots;
    bool m_share;
    Counts &m_counts;
};

LogIndex::RowCache LogIndex::readRow(int r, UpperCache *upper) const
{
    RowCache c;
    const std::vector<QString> &cells = m_grid->rowCells(r);
    auto at = [&cells](int col) -> const QString & {
        static const QString empty;
        return size_t(col) < cells.size() ? cells[size_t(col)] : empty;
    };
    c.call = at(logcol::Distintivo);
    c.band = at(logcol::Banda);
    c.mode = at(logcol::Modo);
    for (int i = 0; i < kStatCols; ++i) {
        const QString &t = at(kStatColumns[size_t(i)]);
        c.stat[size_t(i)] = upper ? upper->of(i, t) : StringGrid::intern(t.toUpper());
    }
    c.number = toWholeNumber(at(logcol::Numeral));
    for (int i = 0; i < kMarkCols; ++i)
        c.marks[size_t(i)] = at(kMarkColumns[size_t(i)]) == QLatin1String("Y");
    return c;
}

void LogIndex::count(const RowCache &c, int sign) const
{
    countTexts(c, sign);
    if (c.number) {
        int &n = m_numbers[*c.number];
        n += sign;
        if (n <= 0)
            m_numbers.erase(*c.number);
    }
}

void LogIndex::countTexts(const RowCache &c, int sign) const
{
    for (int i = 0; i < kStatCols; ++i) {
        auto &h = m_statCounts[size_t(i)];
        auto it = h.find(c.stat[size_t(i)]);
        if (it == h.end())
            it = h.insert(c.stat[size_t(i)], 0);
        *it += sign;
        if (*it <= 0)
            h.erase(it);
    }
    for (int i = 0; i < kMarkCols; ++i)
        if (c.marks[size_t(i)])
            m_markCounts[size_t(i)] += sign;
}

void LogIndex::rebuild() const
{
    m_rows.clear();
    m_calls.clear();
    m_recentCalls.clear();
    for (auto &h : m_statCounts)
        h.clear();
    m_markCounts.fill(0);
    m_numbers.clear();
    m_stale = false;
    if (!m_grid)
        return;
    const int n = m_grid->rowCount();
    // Room for the contacts added after the rebuild: an added row is appended without
    // moving every row's cache to a larger block.
    const size_t room = size_t(std::max(0, n)) + size_t(std::max(0, n)) / 8 + 64;
    m_rows.reserve(room);
    m_rows.resize(size_t(std::max(0, n))); // the title row keeps no entry
    if (n < 2)
        return;
    // One pass over the rows, a large log's in slices side by side: each row read once,
    // its texts counted, its contact number and call gathered; each slice sorts its own
    // numbers and calls, and the slices are merged in order afterwards, so that the call
    // list is made once, in its final order. The grid does not change meanwhile.
    const qsizetype contactRows = n - 1;
    const int threads = int(std::min(4u, std::max(1u, std::thread::hardware_concurrency())));
    const int parts = partCount(contactRows, 16'384, threads);
    struct Slice
    {
        std::array<QHash<QString, int>, kStatCols> statCounts;
        std::array<int, kMarkCols> markCounts{};
        size_t numbersAt = 0, numbersEnd = 0; // in `numbers`
        size_t orderAt = 0, orderEnd = 0;     // in `order`
    };
    std::vector<Slice> slices(static_cast<size_t>(parts));
    std::vector<qint64> numbers(static_cast<size_t>(contactRows));
    std::vector<std::pair<quint64, int>> order(static_cast<size_t>(contactRows)); // (order prefix of the call, row)
    // Sorted on each call's order prefix first, the full text and then the row where those
    // tie.
    const auto callBefore = [this](const std::pair<quint64, int> &a, const std::pair<quint64, int> &b) {
        if (a.first != b.first)
            return a.first < b.first;
        const int c = QStringView(m_rows[size_t(a.second)].call).compare(QStringView(m_rows[size_t(b.second)].call));
        return c < 0 || (c == 0 && a.second < b.second);
    };
    runInParts(contactRows, parts, [&](int part, qsizetype from, qsizetype to) {
        Slice &slice = slices[size_t(part)];
        // Only the calling thread shares the upper-cased texts through the grid's table:
        // another thread would make a table of its own for the few texts it upper-cases.
        auto upper = std::make_unique<UpperCache>(part == 0, slice.statCounts);
        size_t nAt = size_t(from), oAt = size_t(from);
        slice.numbersAt = nAt;
        slice.orderAt = oAt;
        for (qsizetype i = from; i < to; ++i) {
            const int r = int(i) + 1;
            RowCache &c = m_rows[size_t(r)];
            c = readRow(r, upper.get());
            for (int k = 0; k < kMarkCols; ++k)
                slice.markCounts[size_t(k)] += c.marks[size_t(k)] ? 1 : 0;
            if (c.number)
                numbers[nAt++] = *c.number;
            if (!c.call.isEmpty())
                order[oAt++] = {orderPrefix(c.call), r};
        }
        upper->flush();
        slice.numbersEnd = nAt;
        slice.orderEnd = oAt;
        std::sort(numbers.begin() + qsizetype(slice.numbersAt), numbers.begin() + qsizetype(nAt));
        std::sort(order.begin() + qsizetype(slice.orderAt), order.begin() + qsizetype(oAt), callBefore);
    });
    // The slices' runs closed up and merged one after the other.
    size_t numbersEnd = 0, orderEnd = 0;
    for (Slice &slice : slices) {
        const size_t numbersFrom = numbersEnd, orderFrom = orderEnd;
        const auto nBegin = numbers.begin();
        const auto oBegin = order.begin();
        numbersEnd = size_t(std::move(nBegin + qsizetype(slice.numbersAt), nBegin + qsizetype(slice.numbersEnd),
                                      nBegin + qsizetype(numbersEnd))
                            - nBegin);
        orderEnd = size_t(std::move(oBegin + qsizetype(slice.orderAt), oBegin + qsizetype(slice.orderEnd),
                                    oBegin + qsizetype(orderEnd))
                          - oBegin);
        std::inplace_merge(nBegin, nBegin + qsizetype(numbersFrom), nBegin + qsizetype(numbersEnd));
        std::inplace_merge(oBegin, oBegin + qsizetype(orderFrom), oBegin + qsizetype(orderEnd), callBefore);
        for (int k = 0; k < kStatCols; ++k) {
            QHash<QString, int> &total = m_statCounts[size_t(k)];
            QHash<QString, int> &counts = slice.statCounts[size_t(k)];
            if (total.isEmpty()) {
                total = std::move(counts);
                continue;
            }
            for (auto it = counts.cbegin(); it != counts.cend(); ++it)
                total[it.key()] += it.value();
        }
        for (int k = 0; k < kMarkCols; ++k)
            m_markCounts[size_t(k)] += slice.markCounts[size_t(k)];
    }
    numbers.resize(numbersEnd);
    order.resize(orderEnd);
    m_calls.reserve(room);
    m_calls.resize(order.size());
    const auto makeCalls = [&] {
        runInParts(qsizetype(order.size()), partCount(qsizetype(order.size()), 16'384, threads),
                   [&](int, qsizetype from, qsizetype to) {
                       for (qsizetype i = from; i < to; ++i) {
                           const auto &o = order[size_t(i)];
                           const RowCache &c = m_rows[size_t(o.second)];
                           m_calls[size_t(i)] = {c.call, o.second, c.band, c.mode};
                       }
                   });
    };
    // A large log's call entries are made on other threads while this one counts the
    // numbers.
    std::optional<std::jthread> beside;
    if (parts > 1)
        beside.emplace(makeCalls);
    else
        makeCalls();
    for (size_t i = 0; i < numbers.size();) {
        size_t j = i + 1;
        while (j < numbers.size() && numbers[j] == numbers[i])
            ++j;
        m_numbers.emplace_hint(m_numbers.end(), numbers[i], int(j - i));
        i = j;
    }
}

void LogIndex::ensure() const
{
    if (m_stale || !m_grid || int(m_rows.size()) != m_grid->rowCount())
        rebuild();
}

void LogIndex::refreshRow(int r)
{
    if (r < 1 || size_t(r) >= m_rows.size())
        return;
    RowCache &old = m_rows[size_t(r)];
    RowCache now = readRow(r);
    count(old, -1);
    count(now, +1);
    if (old.call != now.call) {
        if (!old.call.isEmpty())
            eraseCall(old.call, r);
        if (!now.call.isEmpty())
            addCall({now.call, r, now.band, now.mode});
    } else if (!now.call.isEmpty() && (old.band != now.band || old.mode != now.mode)) {
        if (CallEntry *e = findCall(now.call, r)) {
            e->band = now.band;
            e->mode = now.mode;
        }
    }
    old = std::move(now);
}

void LogIndex::addCall(CallEntry e)
{
    m_recentCalls.insert(std::lower_bound(m_recentCalls.begin(), m_recentCalls.end(), e, lessEntry<CallEntry>),
                         std::move(e));
    if (m_recentCalls.size() > kRecentCallsMost)
        mergeRecentCalls();
}

LogIndex::CallEntry *LogIndex::findCall(const QString &call, int row)
{
    const CallEntry key{call, row, {}, {}};
    for (std::vector<CallEntry> *list : {&m_calls, &m_recentCalls}) {
        auto it = std::lower_bound(list->begin(), list->end(), key, lessEntry<CallEntry>);
        if (it != list->end() && it->row == row && it->call == call)
            return &*it;
    }
    return nullptr;
}

void LogIndex::eraseCall(const QString &call, int row)
{
    const CallEntry key{call, row, {}, {}};
    for (std::vector<CallEntry> *list : {&m_calls, &m_recentCalls}) {
        auto it = std::lower_bound(list->begin(), list->end(), key, lessEntry<CallEntry>);
        if (it != list->end() && it->row == row && it->call == call) {
            list->erase(it);
            return;
        }
    }
}

void LogIndex::mergeRecentCalls() const
{
    if (m_recentCalls.empty())
        return;
    std::vector<CallEntry> merged;
    merged.reserve(m_calls.size() + m_recentCalls.size());
    std::merge(std::make_move_iterator(m_calls.begin()), std::make_move_iterator(m_calls.end()),
               std::make_move_iterator(m_recentCalls.begin()), std::make_move_iterator(m_recentCalls.end()),
               std::back_inserter(merged), lessEntry<CallEntry>);
    m_calls = std::move(merged);
    m_recentCalls.clear();
}

void LogIndex::onDataChanged(const QModelIndex &tl, const QModelIndex &br)
{
    if (m_stale)
        return;
    if (!tl.isValid() || !br.isValid() || br.row() - tl.row() >= kIncrementalRows
        || size_t(m_grid->rowCount()) != m_rows.size()) {
        markStale();
        return;
    }
    bool any = false;
    for (int c = tl.column(); c <= br.column() && !any; ++c)
        any = watched(c);
    if (!any)
        return;
    for (int r = tl.row(); r <= br.row(); ++r)
        refreshRow(r);
}

void LogIndex::onRowsInserted(const QModelIndex &, int first, int last)
{
    if (m_stale)
        return;
    if (size_t(first) != m_rows.size() || last - first >= kIncrementalRows) {
        markStale();
        return;
    }
    m_rows.resize(size_t(last) + 1);
    for (int r = std::max(1, first); r <= last; ++r) {
        m_rows[size_t(r)] = readRow(r);
        count(m_rows[size_t(r)], +1);
        if (!m_rows[size_t(r)].call.isEmpty())
            addCall({m_rows[size_t(r)].call, r, m_rows[size_t(r)].band, m_rows[size_t(r)].mode});
    }
}

void LogIndex::onRowsRemoved(const QModelIndex &, int first, int last)
{
    if (m_stale)
        return;
    const int oldCount = int(m_rows.size());
    const bool atEnd = last == oldCount - 1;
    if (last >= oldCount || (!atEnd && first != last)) {
        markStale();
        return;
    }
    const int removed = last - first + 1;
    for (int r = std::max(1, first); r <= last; ++r)
        count(m_rows[size_t(r)], -1);
    mergeRecentCalls();
    // Drop the removed rows' calls and shift the rows below them up.
    std::erase_if(m_calls, [first, last](const CallEntry &e) {
        return e.row >= first && e.row <= last;
    });
    if (!atEnd)
        for (CallEntry &e : m_calls)
            if (e.row > last)
                e.row -= removed;
    m_rows.erase(m_rows.begin() + first, m_rows.begin() + last + 1);
}

void LogIndex::onRowsPermuted(int first, const std::vector<int> &order)
{
    m_permutationApplied = false;
    const size_t n = order.size();
    // The title row keeps no entry: a reorder that moves it is followed by a rebuild.
    if (m_stale || first < 1 || size_t(m_grid->rowCount()) != m_rows.size()
        || size_t(first) + n > m_rows.size())
        return;
    permuteInPlace(m_rows.begin() + first, order);
    mergeRecentCalls();
    // Each call entry follows its row; the counts do not change with the order.
    std::vector<int> now(n);
    for (size_t i = 0; i < n; ++i)
        now[size_t(order[i])] = int(i);
    for (CallEntry &e : m_calls)
        if (e.row >= first && size_t(e.row - first) < n)
            e.row = first + now[size_t(e.row - first)];
    // Equal calls stay in row order: each run of one call is sorted again by row.
    for (auto b = m_calls.begin(); b != m_calls.end();) {
        auto e = b + 1;
        while (e != m_calls.end() && e->call == b->call)
            ++e;
        if (e - b > 1)
            std::sort(b, e, [](const CallEntry &x, const CallEntry &y) { return x.row < y.row; });
        b = e;
    }
    m_permutationApplied = true;
}

void LogIndex::onLayoutChanged()
{
    if (m_permutationApplied) {
        m_permutationApplied = false;
        return;
    }
    markStale();
}

bool LogIndex::entryRowCounts(int &entry) const
{
    entry = int(m_rows.size()) - 1;
    return entry >= 1;
}

std::vector<int> LogIndex::rowsWithCallPrefix(QStringView prefix) const
{
    return callPrefixMatches(prefix, QString(), QString()).rows;
}

LogIndex::PrefixMatches LogIndex::callPrefixMatches(QStringView prefix, const QString &band,
                                                    const QString &mode) const
{
    ensure();
    PrefixMatches m;
    // The matching calls are one run of each sorted list: both ends by binary search, so
    // only the ends' texts are read; the runs themselves are walked for band and mode.
    const CallEntry key{prefix.toString(), -1, {}, {}};
    std::vector<std::pair<int, char>> found;
    for (const std::vector<CallEntry> *list : {&m_calls, &m_recentCalls}) {
        const auto first = std::lower_bound(list->begin(), list->end(), key, lessEntry<CallEntry>);
        const auto last = std::partition_point(first, list->end(), [prefix](const CallEntry &e) {
            return QStringView(e.call).startsWith(prefix);
        });
        found.reserve(found.size() + size_t(last - first));
        for (auto it = first; it != last; ++it) {
            found.emplace_back(it->row, 0);
            if (!m.sameBandAndMode && it->band == band && it->mode == mode)
                m.sameBandAndMode = true;
        }
    }
    sortByRow(found);
    m.rows.reserve(found.size());
    for (const auto &f : found)
        m.rows.push_back(f.first);
    return m;
}

std::vector<int> LogIndex::rowsWithCall(QStringView call) const
{
    ensure();
    std::vector<int> rows;
    const CallEntry key{call.toString(), -1, {}, {}};
    size_t fromBulk = 0;
    for (const std::vector<CallEntry> *list : {&m_calls, &m_recentCalls}) {
        for (auto it = std::lower_bound(list->begin(), list->end(), key, lessEntry<CallEntry>);
             it != list->end() && QStringView(it->call) == call; ++it)
            rows.push_back(it->row); // equal calls are kept in row order in each list
        if (list == &m_calls)
            fromBulk = rows.size();
    }
    std::inplace_merge(rows.begin(), rows.begin() + qsizetype(fromBulk), rows.end());
    return rows;
}

LogStatistics LogIndex::statistics() const
{
    ensure();
    LogStatistics s;
    std::array<qint32, kStatCols> d{};
    int entry = 0;
    const bool hasEntry = entryRowCounts(entry);
    for (int i = 0; i < kStatCols; ++i) {
        const auto &h = m_statCounts[size_t(i)];
        d[size_t(i)] = qint32(h.size());
        if (hasEntry && h.value(m_rows[size_t(entry)].stat[size_t(i)]) == 1)
            --d[size_t(i)]; // only the entry row holds that text
    }
    s.dxcc = d[0];
    s.continents = d[1];
    s.cqZones = d[2];
    s.ituZones = d[3];
    s.contacts = m_grid ? qint32(std::max(0, m_grid->rowCount() - 2)) : 0;
    return s;
}

LogConfirmations LogIndex::confirmations() const
{
    ensure();
    std::array<qint32, kMarkCols> m{};
    int entry = 0;
    const bool hasEntry = entryRowCounts(entry);
    for (int i = 0; i < kMarkCols; ++i)
        m[size_t(i)] = m_markCounts[size_t(i)]
                       - ((hasEntry && m_rows[size_t(entry)].marks[size_t(i)]) ? 1 : 0);
    return {m[0], m[1], m[2], m[3]};
}

std::optional<qint64> LogIndex::highestNumber() const
{
    ensure();
    int entry = 0;
    const bool hasEntry = entryRowCounts(entry);
    const bool entryNumbered = hasEntry && m_rows[size_t(entry)].number.has_value();
    const qint64 entryNumber = entryNumbered ? m_rows[size_t(entry)].number.value() : 0;
    for (auto it = m_numbers.rbegin(); it != m_numbers.rend(); ++it) {
        if (entryNumbered && it->first == entryNumber && it->second == 1)
            continue; // held only by the entry row
        return it->first;
    }
    return std::nullopt;
}

} // namespace zvk
