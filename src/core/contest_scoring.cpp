#include "core/contest_scoring.h"

#include "core/log_columns.h"
#include "platform/numbers.h"
#include "platform/text_file.h"

#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace zvk::scoring {

QString damematri(const QString &dato)
{
    return toWholeNumber(QStringView(dato).left(3)) ? dato.mid(4) : dato.mid(3);
}

bool isSpanish(const QString &dxcc)
{
    return dxcc == u"EA" || dxcc == u"EA6" || dxcc == u"EA8" || dxcc == u"EA9";
}

namespace {
bool digit(QChar c, char from = '0')
{
    return c.unicode() >= char16_t(from) && c.unicode() <= u'9';
}
} // namespace

bool isWDistrict(QStringView call)
{
    return call.size() >= 2 && call[0] == u'W' && digit(call[1]);
}

bool isVkDistrict(QStringView call)
{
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

Settings Settings::from(const ContestState &s)
{
    Settings o;
    o.puntosea = s.puntosea;
    o.puntosdx = s.puntosdx;
    o.multidx = s.multidx;
    o.multimatricula = s.multimatricula;
    o.multiea = s.multiea;
    o.distritos = s.distritos;
    o.distritosea = s.distritosea;
    return o;
}

// ---------------------------------------------------------------------------------------
// Score table

ScoreTable::ScoreTable()
{
    reset();
}

void ScoreTable::reset()
{
    for (auto &col : m_cells)
        for (auto &c : col)
            c.clear();
    m_cells[0] = {QStringLiteral("B"), QStringLiteral("P"), QStringLiteral("M")};
    m_cells[kTotal] = {QStringLiteral("T"), QStringLiteral("0"), QStringLiteral("0")};
    m_unplaced = {};
}

void ScoreTable::zero()
{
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
    qint64 s = m_unplaced[size_t(r)];
    for (int c = 1; c < kCols; ++c)
        if (c != kTotal)
            s += toWholeNumber(m_cells[size_t(c)][size_t(r)]).value_or(0);
    return s;
}

QString ScoreTable::label() const
{
    const qint64 p = toWholeNumber(cell(kTotal, 1)).value_or(0);
    const qint64 m = toWholeNumber(cell(kTotal, 2)).value_or(0);
    return QStringLiteral("PUNTOS: ") + QString::number(p * m);
}

ScoreTable ScoreTable::fromGrid(const StringGrid &g)
{
    ScoreTable t;
    for (int c = 0; c < kCols; ++c)
        for (int r = 0; r < 3; ++r)
            t.m_cells[size_t(c)][size_t(r)] = g.cell(c, r);
    return t;
}

void ScoreTable::toGrid(StringGrid &g) const
{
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

// Places values into the table and keeps the row sums (totals) up to date.
class Placer
{
public:
    explicit Placer(ScoreTable &t) : m_t(t)
    {
        m_sum[1] = t.sum(1);
        m_sum[2] = t.sum(2);
    }

    // Adds v to the band's column (1..9) in row r (a new band takes the first free column
    // of 1..9, v written); then the row's total is refreshed. False when the cell to add to
    // is not a whole number.
    bool place(const QString &band, int r, qint64 v)
    {
        // A contact without a band has no column: an empty band would take (and later
        // lose) the first free column.
        if (band.isEmpty()) {
            m_t.setUnplaced(r, m_t.unplaced(r) + v);
            m_sum[size_t(r)] += v;
            refresh(r);
            return true;
        }
        for (int c = 1; c < ScoreTable::kCols; ++c) {
            if (m_t.cell(c, 0) != band)
                continue;
            const QString &old = m_t.cell(c, r);
            qint64 base = 0;
            if (!old.isEmpty()) {
                const auto n = toWholeNumber(old);
                if (!n)
                    return false;
                base = *n;
            }
            write(c, r, base + v);
            refresh(r);
            return true;
        }
        for (int c = 1; c < ScoreTable::kCols; ++c) {
            if (!m_t.cell(c, 0).isEmpty())
                continue;
            m_t.setCell(c, 0, band);
            write(c, r, v);
            refresh(r);
            return true;
        }
        // No column left: the value still counts in the total.
        m_t.setUnplaced(r, m_t.unplaced(r) + v);
        m_sum[size_t(r)] += v;
        refresh(r);
        return true;
    }

    qint64 total(int r) const { return m_sum[size_t(r)]; }

private:
    void write(int c, int r, qint64 v)
    {
        if (c != ScoreTable::kTotal)
            m_sum[size_t(r)] += v - toWholeNumber(m_t.cell(c, r)).value_or(0);
        m_t.setCell(c, r, QString::number(v));
    }
    void refresh(int r) { m_t.setCell(ScoreTable::kTotal, r, QString::number(m_sum[size_t(r)])); }

    ScoreTable &m_t;
    std::array<qint64, 3> m_sum{};
};

struct Values
{
    std::optional<int> puntosea, puntosdx, multidx, multimatricula, multiea;
    bool dxOn, provOn;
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
                  const QString &band, quint8 later)
{
    if (val.dxOn) {
        qint64 v = 0;
        if (!(later & DxLater)) {
            if (!val.multidx)
                return false;
            v = *val.multidx;
        }
        if (!p.place(band, 2, v))
            return false;
    }
    if (val.provOn) {
        qint64 v = 0;
        if (spanish && !(later & ProvLater)) {
            if (!val.multimatricula)
                return false;
            v = *val.multimatricula;
        }
        if (!p.place(band, 2, v))
            return false;
    }
    {
        qint64 v = 0;
        if (!(later & PointsLater)) {
            const auto &pts = spanish ? val.puntosea : val.puntosdx;
            if (!pts)
                return false;
            v = *pts;
        }
        if (!p.place(band, 1, v))
            return false;
    }
    if (s.distritos == 1) {
        qint64 v = 0;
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
        if (!p.place(band, 2, v))
            return false;
    }
    if (s.distritosea == 1) {
        qint64 v = 0;
        if (isEaDistrict(call) && !(later & EaLater)) {
            if (!val.multiea)
                return false;
            v = *val.multiea;
        }
        if (!p.place(band, 2, v))
            return false;
    }
    return true;
}

struct PairHash
{
    size_t operator()(quint64 k) const noexcept
    {
        k ^= k >> 33;
        k *= 0xff51afd7ed558ccdULL;
        k ^= k >> 33;
        return size_t(k);
    }
};
using KeySet = std::unordered_set<quint64, PairHash>;

quint64 key(quint32 a, quint32 b)
{
    return (quint64(a) << 32) | b;
}

// Gives texts small numbers.
class Ids
{
public:
    explicit Ids(int reserve) { m_ids.reserve(reserve); }
    quint32 id(const QString &s)
    {
        auto it = m_ids.find(s);
        if (it != m_ids.end())
            return *it;
        const quint32 n = quint32(m_ids.size());
        m_ids.insert(s, n);
        return n;
    }
    // The number of a text already seen, or nullopt.
    std::optional<quint32> find(const QString &s) const
    {
        auto it = m_ids.constFind(s);
        if (it == m_ids.cend())
            return std::nullopt;
        return *it;
    }

private:
    QHash<QString, quint32> m_ids;
};

} // namespace

RescoreResult rescore(const StringGrid &log, ScoreTable &table, const Settings &settings,
                      const DxccLookup &lookup, OnFailure onFailure)
{
    using namespace zvk::logcol;
    RescoreResult res;
    table.zero();
    Placer placer(table);
    const Values val(settings);
    const int rows = log.rowCount();
    const int lastContact = rows - 2;
    if (lastContact < 1) {
        res.label = table.label();
        return res;
    }

    // Backward pass: for each contact, which of its items a later row repeats. Row
    // rows-1 (the entry row) is a later row of every contact.
    const int n = rows;
    Ids bands(64), entities(512), exchanges(512), calls(n), dates(1024);
    std::unordered_map<quint64, quint32, PairHash> callDate;
    callDate.reserve(size_t(n));
    std::unordered_map<quint64, quint32, PairHash> prefix3;
    KeySet dxSeen, provSeen, pointsSeen, wSeen, vkSeen, eaSeen;
    dxSeen.reserve(size_t(n));
    provSeen.reserve(size_t(n));
    pointsSeen.reserve(size_t(n));

    std::vector<quint8> later(size_t(n), 0);
    std::vector<quint8> spanish(size_t(n), 0);
    std::vector<QString> matri(static_cast<size_t>(n));

    auto prefix3Id = [&](QStringView call) {
        const quint64 k = (quint64(call[0].unicode()) << 32) | (quint64(call[1].unicode()) << 16)
            | call[2].unicode();
        auto [it, inserted] = prefix3.try_emplace(k, quint32(prefix3.size()));
        return it->second;
    };
    auto prefix2 = [](QStringView call) { return (quint32(call[0].unicode()) << 16) | call[1].unicode(); };

    QHash<QString, QString> entityOf;
    entityOf.reserve(n);
    for (int r = rows - 1; r >= 1; --r) {
        const QString &call = log.cell(Distintivo, r);
        const QString &band = log.cell(Banda, r);
        const QString &date = log.cell(Fecha, r);
        const quint32 b = bands.id(band);
        matri[size_t(r)] = damematri(log.cell(RstR, r));
        const QString &m = matri[size_t(r)];

        if (r <= lastContact) {
            auto known = entityOf.constFind(call);
            if (known == entityOf.cend())
                known = entityOf.insert(call, lookup ? lookup(call) : QString());
            const QString &entity = *known;
            spanish[size_t(r)] = isSpanish(entity);
            quint8 f = 0;
            if (val.dxOn)
                if (auto e = entities.find(entity); e && dxSeen.count(key(*e, b)))
                    f |= DxLater;
            if (val.provOn)
                if (auto e = exchanges.find(m); e && provSeen.count(key(*e, b)))
                    f |= ProvLater;
            {
                auto c = calls.find(call);
                auto d = dates.find(date);
                if (c && d) {
                    auto it = callDate.find(key(*c, *d));
                    if (it != callDate.end() && pointsSeen.count(key(it->second, b)))
                        f |= PointsLater;
                }
            }
            if (isWDistrict(call) && wSeen.count(key(prefix2(call), b)))
                f |= WLater;
            if (isVkDistrict(call) && vkSeen.count(key(prefix3Id(call), b)))
                f |= VkLater;
            if (isEaDistrict(call) && eaSeen.count(key(call[2].unicode(), b)))
                f |= EaLater;
            later[size_t(r)] = f;
        }

        // This row as a later row of the rows above it.
        if (val.dxOn)
            dxSeen.insert(key(entities.id(log.cell(DXCC, r)), b));
        if (val.provOn)
            provSeen.insert(key(exchanges.id(m), b));
        {
            const quint64 cd = key(calls.id(call), dates.id(date));
            auto [it, inserted] = callDate.try_emplace(cd, quint32(callDate.size()));
            pointsSeen.insert(key(it->second, b));
        }
        if (settings.distritos == 1) {
            if (isWDistrict(call))
                wSeen.insert(key(prefix2(call), b));
            if (isVkDistrict(call))
                vkSeen.insert(key(prefix3Id(call), b));
        }
        if (settings.distritosea == 1 && isEaDistrict(call))
            eaSeen.insert(key(call[2].unicode(), b));
    }

    // Forward pass: the values in grid order.
    std::optional<QString> label;
    qint64 lastP = 0, lastM = 0;
    bool anyDone = false;
    for (int r = 1; r <= lastContact; ++r) {
        const QString &call = log.cell(Distintivo, r);
        const QString &band = log.cell(Banda, r);
        if (!scoreContact(placer, settings, val, spanish[size_t(r)], call, band, later[size_t(r)])) {
            if (res.complete)
                res.failedRow = r;
            res.complete = false;
            if (onFailure == OnFailure::Stop) {
                if (anyDone)
                    res.label = QStringLiteral("PUNTOS: ") + QString::number(lastP * lastM);
                return res;
            }
            continue;
        }
        anyDone = true;
        lastP = placer.total(1);
        lastM = placer.total(2);
    }
    res.label = table.label();
    return res;
}

RescoreResult rescore(const StringGrid &log, StringGrid &tableGrid, const Settings &settings,
                      const DxccLookup &lookup, OnFailure onFailure)
{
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
        if (isWDistrict(indi) && call.startsWith(QStringView(indi).left(2)))
            f |= WLater;
        if (isVkDistrict(indi) && call.startsWith(QStringView(indi).left(3)))
            f |= VkLater;
        if (isEaDistrict(indi) && isEaDistrict(call) && call[2] == indi[2])
            f |= EaLater;
    }
    Placer p(table);
    return scoreContact(p, settings, val, isSpanish(entity), indi, banda, f);
}

// ---------------------------------------------------------------------------------------
// Prefix table

bool PrefixTable::load(const QString &path, QString *error)
{
    auto lines = textfile::readLines(path, error);
    if (!lines)
        return false;
    for (const QString &l : *lines)
        addLine(l);
    return true;
}

void PrefixTable::addLine(const QString &line)
{
    // Eight fields closed by ':' then the prefix closed by ';'.
    QStringList fields;
    qsizetype from = 0;
    for (int k = 0; k < 8; ++k) {
        const qsizetype at = line.indexOf(u':', from);
        if (at < 0)
            return;
        fields.append(line.mid(from, at - from));
        from = at + 1;
    }
    const qsizetype end = line.indexOf(u';', from);
    QString prefix = end < 0 ? QString() : line.mid(from, end - from);
    prefix.remove(u' ');
    prefix.remove(u'\t');
    QString dxcc = fields.at(7);
    dxcc.remove(u' ');
    if (prefix.isEmpty())
        return;
    const QString k = prefix.toUpper();
    if (!m_dxcc.contains(k))
        m_dxcc.insert(k, dxcc);
}

QString PrefixTable::dxcc(const QString &call) const
{
    QString up = call;
    for (QChar &c : up)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - 32);
    for (int len = 5; len >= 1; --len) {
        const auto it = m_dxcc.constFind(up.left(len));
        if (it != m_dxcc.cend())
            return *it;
    }
    return QString();
}

} // namespace zvk::scoring
