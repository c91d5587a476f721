/*
 * Recomputes a contest's score table from the log grid. The table has band names in row 0, points
 * in row 1 and multipliers in row 2, plus a total column. rescore zeroes it, then makes a backward
 * pass over the log to flag, for each contact, which of its items a later row on the same band
 * repeats. A forward pass then has scoreContact give each item its value only when no later row
 * repeats it, and Placer adds those values into the band columns and keeps the totals. The hash
 * tables turn texts and id pairs into small numbers for the backward pass and are kept per thread
 * between rescores. recalcula scores one contact against the rows after a given start.
 */
#include "core/contest_scoring.h"

#include "core/log_columns.h"
#include "platform/numbers.h"
#include "platform/text_file.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <vector>

namespace zvk::scoring {

QString damematri(const QString &dato)
{
    // With a numeric first three characters the text after index 4 is taken ("599 28" gives "28");
    // otherwise the text from index 3 on.
    return toWholeNumber(QStringView(dato).left(3)) ? dato.mid(4) : dato.mid(3);
}

bool isSpanish(const QString &dxcc)
{
    return dxcc == u"EA" || dxcc == u"EA6" || dxcc == u"EA8" || dxcc == u"EA9";
}

namespace {
bool digit(QChar c, char from = '0')
{
    // `from` sets the lowest digit accepted; isEaDistrict passes '1', so a 0 there is no EA
    // district.
    return c.unicode() >= char16_t(from) && c.unicode() <= u'9';
}
} // namespace

bool isWDistrict(QStringView call)
{
    // "W1AW" qualifies; "WA1B" does not, as its second character is a letter.
    return call.size() >= 2 && call[0] == u'W' && digit(call[1]);
}

bool isVkDistrict(QStringView call)
{
    // The district digit is the third character, after a two-letter VK, VE or JA prefix
    // ("VK2ABC").
    if (call.size() < 3 || !digit(call[2]))
        return false;
    const QStringView p = call.left(2);
    return p == u"VK" || p == u"VE" || p == u"JA";
}

bool isEaDistrict(QStringView call)
{
    if (call.size() < 3 || !digit(call[2], '1'))
        return false;
    const QStringView p = call.left(2);
    return p == u"EA" || p == u"EB" || p == u"EC" || p == u"EH" || p == u"EG" || p == u"ED"
        || p == u"AO" || p == u"AM";
}

// ---------------------------------------------------------------------------------------
// Score table

ScoreTable::ScoreTable()
{
    reset();
}

void ScoreTable::reset()
{
    // Every cell is cleared before the row labels and the total column's "T 0 0" are written back,
    // and the unplaced sums go to zero.
    for (auto &col : m_cells)
        for (auto &c : col)
            c.clear();
    m_cells[0] = {QStringLiteral("B"), QStringLiteral("P"), QStringLiteral("M")};
    m_cells[kTotal] = {QStringLiteral("T"), QStringLiteral("0"), QStringLiteral("0")};
    m_unplaced = {};
}

void ScoreTable::zero()
{
    // Band names in row 0 survive, so each band keeps its column from one rescore to the next.
    for (int c = 1; c < kCols; ++c) {
        if (c == kTotal)
            continue;
        // A column without a band holds no values: left over, they would be counted again
        // by every rescore.
        const QString v = m_cells[size_t(c)][0].isEmpty() ? QString() : QStringLiteral("0");
        m_cells[size_t(c)][1] = v;
        m_cells[size_t(c)][2] = v;
    }
    m_cells[kTotal][1] = QStringLiteral("0");
    m_cells[kTotal][2] = QStringLiteral("0");
    m_unplaced = {};
}

qint64 ScoreTable::sum(int r) const
{
    // Starts from the value that found no column, then adds every band cell saturating; a cell
    // that is not a whole number counts 0.
    qint64 s = m_unplaced[size_t(r)];
    for (int c = 1; c < kCols; ++c)
        if (c != kTotal)
            s = saturatingAdd(s, toWholeNumber(m_cells[size_t(c)][size_t(r)]).value_or(0));
    return s;
}

QString ScoreTable::label() const
{
    const qint64 p = toWholeNumber(cell(kTotal, 1)).value_or(0);
    const qint64 m = toWholeNumber(cell(kTotal, 2)).value_or(0);
    // Points total times multiplier total, saturating: 120 points and 15 multipliers show "PUNTOS:
    // 1800"; a total cell that is not a number counts 0.
    return QStringLiteral("PUNTOS: ") + QString::number(saturatingMul(p, m));
}

ScoreTable ScoreTable::fromGrid(const StringGrid &g)
{
    // Only the first kCols by 3 cells are copied; the unplaced sums start at zero from the
    // constructor's reset, as the grid does not hold them.
    ScoreTable t;
    for (int c = 0; c < kCols; ++c)
        for (int r = 0; r < 3; ++r)
            t.m_cells[size_t(c)][size_t(r)] = g.cell(c, r);
    return t;
}

void ScoreTable::toGrid(StringGrid &g) const
{
    // The grid is only grown, never shrunk, and only cells whose text differs are set.
    if (g.colCount() < kCols)
        g.setColCount(kCols);
    if (g.rowCount() < 3)
        g.setRowCount(3);
    for (int c = 0; c < kCols; ++c)
        for (int r = 0; r < 3; ++r)
            if (g.cell(c, r) != m_cells[size_t(c)][size_t(r)])
                g.setCell(c, r, m_cells[size_t(c)][size_t(r)]);
}

namespace {

// Places values into the table and keeps the row sums (totals) up to date. Values are
// kept as numbers while scoring and written back as text by finish().
class Placer
{
public:
    explicit Placer(ScoreTable &t) : m_t(t)
    {
        // Row sums are seeded from what the table already holds (its unplaced value plus every
        // band cell), so values placed now add onto them; the total column and row 0 are left out.
        for (int r = 1; r <= 2; ++r) {
            Wide s = t.unplaced(r);
            for (int c = 1; c < ScoreTable::kCols; ++c)
                if (c != ScoreTable::kTotal)
                    s += toWholeNumber(t.cell(c, r)).value_or(0);
            m_sum[size_t(r)] = s;
        }
    }

    // Adds v to the band's column (1..9) in row r (a new band takes the first free column
    // of 1..9, v written); then the row's total is refreshed. False when the cell to add
    // to is not a whole number. `column` caches the band's column between calls.
    bool place(const QString &band, int r, qint64 v, int *column = nullptr)
    {
        // A contact without a band has no column: an empty band would take (and later
        // lose) the first free column.
        if (band.isEmpty()) {
            addUnplaced(r, v);
            return true;
        }
        // A nonzero cached column skips the search of row 0; rescore keeps one cache entry per
        // band id.
        int c = column ? *column : 0;
        if (c == 0) {
            for (int k = 1; k < ScoreTable::kCols; ++k)
                if (m_t.cell(k, 0) == band) {
                    c = k;
                    break;
                }
        }
        if (c > 0) {
            if (column)
                *column = c;
            qint64 base = 0;
            // A cell that is not a whole number ends the placing with nothing written.
            if (!value(c, r, base))
                return false;
            write(c, r, saturatingAdd(base, v));
            refresh(r);
            return true;
        }
        // A new band takes the first column whose row 0 is empty; v is written, and write() takes
        // any old cell value out of the sum.
        for (int k = 1; k < ScoreTable::kCols; ++k) {
            if (!m_t.cell(k, 0).isEmpty())
                continue;
            m_t.setCell(k, 0, band);
            if (column)
                *column = k;
            write(k, r, v);
            refresh(r);
            return true;
        }
        // No column left: the value still counts in the total.
        addUnplaced(r, v);
        return true;
    }

    qint64 total(int r) const { return clamp(m_sum[size_t(r)]); }

    // Writes the values kept as numbers into the table's cells.
    void finish()
    {
        // Only cells given a value during this placing are written, and that includes the total
        // column, which refresh() sets.
        for (int c = 1; c < ScoreTable::kCols; ++c)
            for (int r = 1; r <= 2; ++r)
                if (m_num[size_t(c)][size_t(r)])
                    m_t.setCell(c, r, QString::number(*m_num[size_t(c)][size_t(r)]));
        // Merged into the table's own unplaced values, then cleared, so a second finish() adds
        // nothing.
        m_t.setUnplaced(1, clamp(m_unplaced[1] + m_t.unplaced(1)));
        m_t.setUnplaced(2, clamp(m_unplaced[2] + m_t.unplaced(2)));
        m_unplaced = {};
    }

private:
    // The cell's value: empty reads 0; false when it is not a whole number.
    bool value(int c, int r, qint64 &out) const
    {
        // A value placed during this run wins over the cell's text, which is not updated until
        // finish().
        if (const auto &n = m_num[size_t(c)][size_t(r)]) {
            out = *n;
            return true;
        }
        const QString &t = m_t.cell(c, r);
        if (t.isEmpty()) {
            out = 0;
            return true;
        }
        const auto n = toWholeNumber(t);
        if (!n)
            return false;
        out = *n;
        return true;
    }
    void write(int c, int r, qint64 v)
    {
        // The sum changes by the new value less the old, so no rescan is needed: a cell holding 5
        // that is written 8 adds 3 to the row sum. The total column is left out of its own sum.
        if (c != ScoreTable::kTotal) {
            qint64 old = 0;
            if (!value(c, r, old))
                old = 0;
            m_sum[size_t(r)] += Wide(v) - old;
        }
        m_num[size_t(c)][size_t(r)] = v;
    }
    void addUnplaced(int r, qint64 v)
    {
        m_unplaced[size_t(r)] += v;
        m_sum[size_t(r)] += v;
        refresh(r);
    }
    // The total cell always shows the row sum, saturated to the 64-bit range.
    void refresh(int r) { m_num[ScoreTable::kTotal][size_t(r)] = clamp(m_sum[size_t(r)]); }

    // Sums are kept wide and shown saturated: values near the ends of the 64-bit range
    // (typed or read from a file) never overflow them.
    using Wide = __int128;
    static qint64 clamp(Wide v)
    {
        return qint64(std::clamp<Wide>(v, std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max()));
    }

    ScoreTable &m_t;
    std::array<Wide, 3> m_sum{};
    std::array<Wide, 3> m_unplaced{};
    std::array<std::array<std::optional<qint64>, 3>, ScoreTable::kCols> m_num{};
};

struct Values
{
    std::optional<int> puntosea, puntosdx, multidx, multimatricula, multiea;
    bool dxOn, provOn;
    // Each setting is parsed once per rescore; a nullopt matters only when a contact needs that
    // value. A DX or province multiplier counts as on unless its text is exactly "0", so an empty
    // text counts as on.
    explicit Values(const Settings &s)
        : puntosea(toInt32(s.puntosea)), puntosdx(toInt32(s.puntosdx)), multidx(toInt32(s.multidx)),
          multimatricula(toInt32(s.multimatricula)), multiea(toInt32(s.multiea)),
          dxOn(s.multidx != u"0"), provOn(s.multimatricula != u"0")
    {
    }
};

// Which items of a contact a later row repeats.
enum Later : quint8 { DxLater = 1, ProvLater = 2, PointsLater = 4, WLater = 8, VkLater = 16, EaLater = 32 };

// Scores one contact given what later rows repeat. False when a value that is not a
// number ended it.
bool scoreContact(Placer &p, const Settings &s, const Values &val, bool spanish, QStringView call,
                  const QString &band, quint8 later, int *column = nullptr)
{
    // Every item places a value, 0 when a later row repeats it, so the contact's band still gets
    // its column. A false return leaves the items already placed in the Placer.
    if (val.dxOn) {
        qint64 v = 0;
        if (!(later & DxLater)) {
            if (!val.multidx)
                return false;
            v = *val.multidx;
        }
        if (!p.place(band, 2, v, column))
            return false;
    }
    if (val.provOn) {
        qint64 v = 0;
        // Only a Spanish contact earns the province multiplier; any other contact places 0 in row
        // 2.
        if (spanish && !(later & ProvLater)) {
            if (!val.multimatricula)
                return false;
            v = *val.multimatricula;
        }
        if (!p.place(band, 2, v, column))
            return false;
    }
    {
        qint64 v = 0;
        if (!(later & PointsLater)) {
            // The points depend on whether the contact's entity is Spanish: puntosea for Spanish
            // contacts, puntosdx for the rest.
            const auto &pts = spanish ? val.puntosea : val.puntosdx;
            if (!pts)
                return false;
            v = *pts;
        }
        if (!p.place(band, 1, v, column))
            return false;
    }
    if (s.distritos == 1) {
        qint64 v = 0;
        // Both the W and VK call-area districts are worth the DX multiplier value; a call matches
        // at most one of them.
        if (isWDistrict(call) && !(later & WLater)) {
            if (!val.multidx)
                return false;
            v += *val.multidx;
        }
        if (isVkDistrict(call) && !(later & VkLater)) {
            if (!val.multidx)
                return false;
            v += *val.multidx;
        }
        if (!p.place(band, 2, v, column))
            return false;
    }
    if (s.distritosea == 1) {
        qint64 v = 0;
        // EA districts use their own multiplier value, multiea.
        if (isEaDistrict(call) && !(later & EaLater)) {
            if (!val.multiea)
                return false;
            v = *val.multiea;
        }
        if (!p.place(band, 2, v, column))
            return false;
    }
    return true;
}

// Scrambles every bit of the key into the low bits, so keys that differ only in their high half,
// as key() builds them, still spread across the slots under the mask.
size_t mix(quint64 k)
{
    k ^= k >> 33;
    k *= 0xff51afd7ed558ccdULL;
    k ^= k >> 33;
    k *= 0xc4ceb9fe1a85ec53ULL;
    k ^= k >> 33;
    return size_t(k);
}

size_t capacityFor(size_t n)
{
    // The smallest power of two at or above 1.5n + 16: n = 0 gives 16, and n = 100 needs 166,
    // giving 256.
    size_t cap = 16;
    while (cap < n + n / 2 + 16)
        cap <<= 1;
    return cap;
}

// The tables below start at the room their expected count asks for and double when
// half full, so the few distinct bands, dates or exchanges of a large log never cost a
// table the size of the log.

// A set of 64-bit keys (open addressing).
class KeySet
{
public:
    // Linear probing over a power-of-two table, so masking with size − 1 wraps the probe; m_used
    // marks the filled slots.
    explicit KeySet(size_t n = 0) : m_keys(capacityFor(n)), m_used(m_keys.size(), 0), m_mask(m_keys.size() - 1) {}
    // Emptied, with room for n keys (the room it has is kept).
    void reset(size_t n)
    {
        // Memory is reallocated only when the table is too small; otherwise just the flags are
        // cleared.
        if (m_keys.size() < capacityFor(n)) {
            *this = KeySet(n);
            return;
        }
        std::fill(m_used.begin(), m_used.end(), quint8(0));
        m_count = 0;
    }
    bool contains(quint64 k) const
    {
        // A probe ends at the first empty slot; keys are never removed, so no chain is ever
        // broken.
        for (size_t i = mix(k) & m_mask; m_used[i]; i = (i + 1) & m_mask)
            if (m_keys[i] == k)
                return true;
        return false;
    }
    void insert(quint64 k)
    {
        size_t i = mix(k) & m_mask;
        for (; m_used[i]; i = (i + 1) & m_mask)
            if (m_keys[i] == k)
                return;
        m_keys[i] = k;
        m_used[i] = 1;
        // Growing when more than half full keeps at least half the slots empty, so every probe
        // reaches an empty slot.
        if (++m_count * 2 > m_keys.size())
            grow();
    }

private:
    void grow()
    {
        // Each filled slot is reinserted into a table twice the size, since masks and probe chains
        // change with the size.
        std::vector<quint64> keys(m_keys.size() * 2);
        std::vector<quint8> used(keys.size(), 0);
        const size_t mask = keys.size() - 1;
        for (size_t j = 0; j < m_keys.size(); ++j) {
            if (!m_used[j])
                continue;
            size_t i = mix(m_keys[j]) & mask;
            while (used[i])
                i = (i + 1) & mask;
            keys[i] = m_keys[j];
            used[i] = 1;
        }
        m_keys = std::move(keys);
        m_used = std::move(used);
        m_mask = mask;
    }

    std::vector<quint64> m_keys;
    std::vector<quint8> m_used;
    size_t m_mask;
    size_t m_count = 0;
};

// Small numbers for 64-bit keys (open addressing).
class KeyIds
{
public:
    // Ids are handed out 0, 1, 2, … in first-seen order; kNone in m_ids marks an empty slot.
    explicit KeyIds(size_t n = 0) : m_keys(capacityFor(n)), m_ids(m_keys.size(), kNone), m_mask(m_keys.size() - 1) {}
    static constexpr quint32 kNone = 0xffffffffu;
    void reset(size_t n)
    {
        if (m_keys.size() < capacityFor(n)) {
            *this = KeyIds(n);
            return;
        }
        std::fill(m_ids.begin(), m_ids.end(), kNone);
        m_next = 0;
    }
    // Returns the key's existing id, or gives it the next one.
    quint32 id(quint64 k)
    {
        size_t i = mix(k) & m_mask;
        for (; m_ids[i] != kNone; i = (i + 1) & m_mask)
            if (m_keys[i] == k)
                return m_ids[i];
        m_keys[i] = k;
        m_ids[i] = m_next;
        const quint32 id = m_next++;
        if (size_t(m_next) * 2 > m_keys.size())
            grow();
        return id;
    }
    // Does not insert; kNone when the key has never been given an id.
    quint32 find(quint64 k) const
    {
        for (size_t i = mix(k) & m_mask; m_ids[i] != kNone; i = (i + 1) & m_mask)
            if (m_keys[i] == k)
                return m_ids[i];
        return kNone;
    }

private:
    void grow()
    {
        std::vector<quint64> keys(m_keys.size() * 2);
        std::vector<quint32> ids(keys.size(), kNone);
        const size_t mask = keys.size() - 1;
        for (size_t j = 0; j < m_keys.size(); ++j) {
            if (m_ids[j] == kNone)
                continue;
            size_t i = mix(m_keys[j]) & mask;
            while (ids[i] != kNone)
                i = (i + 1) & mask;
            keys[i] = m_keys[j];
            ids[i] = m_ids[j];
        }
        m_keys = std::move(keys);
        m_ids = std::move(ids);
        m_mask = mask;
    }

    std::vector<quint64> m_keys;
    std::vector<quint32> m_ids;
    size_t m_mask;
    quint32 m_next = 0;
};

// Small numbers for texts; the texts viewed must outlive the table (grid cells).
class TextIds
{
public:
    static constexpr quint32 kNone = 0xffffffffu;
    // Only a view and its hash are stored per slot; the stored hash is compared before the text.
    explicit TextIds(size_t n = 0) : m_slots(capacityFor(n)), m_mask(m_slots.size() - 1) {}
    void reset(size_t n)
    {
        if (m_slots.size() < capacityFor(n)) {
            *this = TextIds(n);
            return;
        }
        std::fill(m_slots.begin(), m_slots.end(), Slot{});
        m_next = 0;
    }
    quint32 id(QStringView v)
    {
        const quint32 h = quint32(qHash(v));
        size_t i = h & m_mask;
        for (; m_slots[i].id != kNone; i = (i + 1) & m_mask)
            if (m_slots[i].hash == h && m_slots[i].text == v)
                return m_slots[i].id;
        m_slots[i] = {v, h, m_next};
        const quint32 id = m_next++;
        if (size_t(m_next) * 2 > m_slots.size())
            grow();
        return id;
    }
    quint32 find(QStringView v) const
    {
        const quint32 h = quint32(qHash(v));
        for (size_t i = h & m_mask; m_slots[i].id != kNone; i = (i + 1) & m_mask)
            if (m_slots[i].hash == h && m_slots[i].text == v)
                return m_slots[i].id;
        return kNone;
    }
    // The number of distinct texts seen so far, which is also one more than the largest id handed
    // out.
    quint32 count() const { return m_next; }

private:
    struct Slot
    {
        QStringView text;
        quint32 hash = 0;
        quint32 id = kNone;
    };
    void grow()
    {
        std::vector<Slot> grown(m_slots.size() * 2);
        const size_t mask = grown.size() - 1;
        for (const Slot &s : m_slots) {
            if (s.id == kNone)
                continue;
            size_t i = s.hash & mask;
            while (grown[i].id != kNone)
                i = (i + 1) & mask;
            grown[i] = s;
        }
        m_slots = std::move(grown);
        m_mask = mask;
    }

    std::vector<Slot> m_slots;
    size_t m_mask;
    quint32 m_next = 0;
};

// What a rescore works in, kept from one rescore to the next on the same thread: a
// contest log is rescored after every contact, and tables of its size made afresh each
// time would cost their memory's first touch every time.
struct RescoreScratch
{
    TextIds bands, entities, exchanges, calls, dates;
    KeyIds callDate;
    KeySet dxSeen, provSeen, pointsSeen, wSeen, vkSeen, eaSeen;
    std::vector<quint8> later, spanish;
    std::vector<quint32> bandOf;
    // The entity of each call, looked up once per distinct call.
    std::vector<QString> entityOf;
    std::vector<quint8> entityKnown;
    bool inUse = false;

    // Tables indexed per row get room for n rows; the others start from fixed guesses and grow.
    // dxSeen and provSeen get no room when their multiplier is off.
    void reset(size_t n, bool dx, bool prov)
    {
        bands.reset(64);
        entities.reset(256);
        exchanges.reset(256);
        calls.reset(n);
        dates.reset(64);
        callDate.reset(n);
        dxSeen.reset(dx ? 1024 : 0);
        provSeen.reset(prov ? 1024 : 0);
        pointsSeen.reset(n);
        wSeen.reset(64);
        vkSeen.reset(64);
        eaSeen.reset(64);
        later.assign(n, 0);
        spanish.assign(n, 0);
        bandOf.assign(n, 0);
        // Cleared, so every rescore looks each call's entity up afresh.
        entityOf.clear();
        entityKnown.clear();
    }
};

quint64 key(quint32 a, quint32 b)
{
    // Packs two 32-bit ids into one key, a in the high half, so (a, b) and (b, a) differ.
    return (quint64(a) << 32) | b;
}

QStringView matriView(QStringView dato)
{
    // The view form of damematri; an index past the text's end gives an empty view.
    const qsizetype from = toWholeNumber(dato.left(3)) ? 4 : 3;
    return from < dato.size() ? dato.sliced(from) : QStringView();
}

// The district of a call-area form, for the keys: W + digit gives 0..9, VK/VE/JA + digit
// 10..39.
quint32 districtKey(QStringView call)
{
    // W1 gives 1, VK2 gives 12, VE3 gives 23 and JA0 gives 30; the callers call this only for a W
    // or VK call-area form.
    if (isWDistrict(call))
        return quint32(call[1].unicode() - u'0');
    const QStringView p = call.left(2);
    const quint32 form = p == u"VK" ? 1 : p == u"VE" ? 2 : 3;
    return form * 10 + quint32(call[2].unicode() - u'0');
}

} // namespace

RescoreResult rescore(const StringGrid &log, ScoreTable &table, const Settings &settings,
                      const DxccLookup &lookup, OnFailure onFailure)
{
    using namespace zvk::logcol;
    RescoreResult res;
    // Zeroed first, so an early return still leaves no values from the last rescore behind.
    table.zero();
    const Values val(settings);
    const int rows = log.rowCount();
    // Row 0 holds no contact and the last row is the entry row, so contacts run from 1 to rows −
    // 2; with none, the zeroed table's label is returned.
    const int lastContact = rows - 2;
    if (lastContact < 1) {
        res.label = table.label();
        return res;
    }

    // Backward pass: for each contact, which of its items a later row repeats. Row
    // rows-1 (the entry row) is a later row of every contact.
    const size_t n = size_t(rows);
    // The thread's scratch, unless a look-up called back into a rescore while it is in use.
    thread_local RescoreScratch kept;
    std::optional<RescoreScratch> own;
    // A look-up that calls back into rescore while the thread's scratch is busy gets a fresh local
    // scratch instead.
    RescoreScratch &w = kept.inUse ? own.emplace() : kept;
    // Clears the flag on every return path, including the early returns below.
    struct InUse
    {
        RescoreScratch &w;
        explicit InUse(RescoreScratch &s) : w(s) { w.inUse = true; }
        ~InUse() { w.inUse = false; }
    } inUse(w);
    w.reset(n, val.dxOn, val.provOn);
    TextIds &bands = w.bands, &entities = w.entities, &exchanges = w.exchanges, &calls = w.calls, &dates = w.dates;
    KeyIds &callDate = w.callDate;
    KeySet &dxSeen = w.dxSeen, &provSeen = w.provSeen, &pointsSeen = w.pointsSeen, &wSeen = w.wSeen,
           &vkSeen = w.vkSeen, &eaSeen = w.eaSeen;
    std::vector<quint8> &later = w.later, &spanish = w.spanish;
    std::vector<quint32> &bandOf = w.bandOf;
    std::vector<QString> &entityOf = w.entityOf;
    std::vector<quint8> &entityKnown = w.entityKnown;

    // Each row first checks the sets filled by the rows below it, then adds itself, so the sets
    // hold only later rows; the entry row only adds.
    for (int r = rows - 1; r >= 1; --r) {
        const QString &call = log.cell(Distintivo, r);
        const quint32 b = bands.id(log.cell(Banda, r));
        bandOf[size_t(r)] = b;
        const quint32 c = calls.id(call);
        const quint32 d = dates.id(log.cell(Fecha, r));
        const QStringView m = matriView(log.cell(RstR, r));
        const quint32 cd = callDate.id(key(c, d));

        if (r <= lastContact) {
            // Grows by doubling, indexed by call id, so each distinct call gets one entry.
            if (c >= entityOf.size()) {
                const size_t room = std::max<size_t>(c + 1, entityOf.size() * 2);
                entityOf.resize(room);
                entityKnown.resize(room, 0);
            }
            if (!entityKnown[c]) {
                // The look-up runs once per distinct call; without a look-up the entity is empty.
                entityOf[c] = lookup ? lookup(call) : QString();
                entityKnown[c] = 1;
            }
            const QString &entity = entityOf[c];
            spanish[size_t(r)] = isSpanish(entity);
            quint8 f = 0;
            // The contact's looked-up entity is matched against the DXCC cell text of later rows;
            // find() avoids adding the entity.
            if (val.dxOn)
                if (const quint32 e = entities.find(entity); e != TextIds::kNone && dxSeen.contains(key(e, b)))
                    f |= DxLater;
            if (val.provOn)
                if (const quint32 e = exchanges.find(m); e != TextIds::kNone && provSeen.contains(key(e, b)))
                    f |= ProvLater;
            // Points repeat only for the same call on the same date and band.
            if (pointsSeen.contains(key(cd, b)))
                f |= PointsLater;
            if ((isWDistrict(call) || isVkDistrict(call)) && settings.distritos == 1) {
                if (isWDistrict(call) && wSeen.contains(key(districtKey(call), b)))
                    f |= WLater;
                if (isVkDistrict(call) && vkSeen.contains(key(districtKey(call), b)))
                    f |= VkLater;
            }
            // The EA key is the district digit's character code paired with the band.
            if (settings.distritosea == 1 && isEaDistrict(call) && eaSeen.contains(key(call[2].unicode(), b)))
                f |= EaLater;
            later[size_t(r)] = f;
        }

        // This row as a later row of the rows above it.
        if (val.dxOn)
            dxSeen.insert(key(entities.id(log.cell(DXCC, r)), b));
        if (val.provOn)
            provSeen.insert(key(exchanges.id(m), b));
        pointsSeen.insert(key(cd, b));
        if (settings.distritos == 1) {
            if (isWDistrict(call))
                wSeen.insert(key(districtKey(call), b));
            if (isVkDistrict(call))
                vkSeen.insert(key(districtKey(call), b));
        }
        if (settings.distritosea == 1 && isEaDistrict(call))
            eaSeen.insert(key(call[2].unicode(), b));
    }

    // Forward pass: the values in grid order.
    Placer placer(table);
    // Indexed by band id and filled by place(), so each band's column is searched for once.
    std::vector<int> columnOf(bands.count(), 0);
    qint64 lastP = 0, lastM = 0;
    bool anyDone = false;
    for (int r = 1; r <= lastContact; ++r) {
        const QString &call = log.cell(Distintivo, r);
        const QString &band = log.cell(Banda, r);
        if (!scoreContact(placer, settings, val, spanish[size_t(r)], call, band, later[size_t(r)],
                          &columnOf[bandOf[size_t(r)]])) {
            // Only the first failing row is recorded.
            if (res.complete)
                res.failedRow = r;
            res.complete = false;
            // With Stop, the label uses the totals from before the failing contact, while the
            // table still receives everything placed, including that contact's items placed before
            // it failed.
            if (onFailure == OnFailure::Stop) {
                placer.finish();
                if (anyDone)
                    res.label = QStringLiteral("PUNTOS: ") + QString::number(saturatingMul(lastP, lastM));
                return res;
            }
            // Other modes skip the failed contact and score the rest.
            continue;
        }
        anyDone = true;
        lastP = placer.total(1);
        lastM = placer.total(2);
    }
    placer.finish();
    res.label = table.label();
    return res;
}

RescoreResult rescore(const StringGrid &log, StringGrid &tableGrid, const Settings &settings,
                      const DxccLookup &lookup, OnFailure onFailure)
{
    // The grid holds no unplaced values, so each call here starts them at zero.
    ScoreTable t = ScoreTable::fromGrid(tableGrid);
    RescoreResult r = rescore(log, t, settings, lookup, onFailure);
    t.toGrid(tableGrid);
    return r;
}

bool recalcula(const StringGrid &log, ScoreTable &table, const Settings &settings,
               const DxccLookup &lookup, const QString &indi, const QString &banda,
               const QString &fecha, const QString &matricula, int inicio)
{
    using namespace zvk::logcol;
    const Values val(settings);
    const QString entity = lookup ? lookup(indi) : QString();
    quint8 f = 0;
    // Looks at the rows after inicio on the same band, up to and including the last row. Repeats
    // are found by comparing each row directly instead of through the sets, and the table is added
    // to without being zeroed.
    for (int r = inicio + 1; r < log.rowCount(); ++r) {
        if (log.cell(Banda, r) != banda)
            continue;
        const QString &call = log.cell(Distintivo, r);
        if (log.cell(DXCC, r) == entity)
            f |= DxLater;
        if (val.provOn && damematri(log.cell(RstR, r)) == matricula)
            f |= ProvLater;
        if (call == indi && log.cell(Fecha, r) == fecha)
            f |= PointsLater;
        // A W call matches a later call sharing its first two characters ("W1AW" and "W1XYZ"); a
        // VK-form call needs its first three to match.
        if (isWDistrict(indi) && call.startsWith(QStringView(indi).left(2)))
            f |= WLater;
        if (isVkDistrict(indi) && call.startsWith(QStringView(indi).left(3)))
            f |= VkLater;
        if (isEaDistrict(indi) && isEaDistrict(call) && call[2] == indi[2])
            f |= EaLater;
    }
    Placer p(table);
    const bool ok = scoreContact(p, settings, val, isSpanish(entity), indi, banda, f);
    p.finish();
    return ok;
}


} // namespace zvk::scoring
