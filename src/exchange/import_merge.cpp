/*
 * Turns the ticked rows of a preview grid into new log rows. merge walks the log once, filling a
 * duplicate table keyed on call, date, band and mode and finding the first free contact number. It
 * then walks the preview once in order, dropping unticked, unreadable and duplicate rows and
 * fixing each kept row's number and UNIX time. Then it builds the rows, on several threads when
 * there are many, and puts the new rows plus a fresh entry row where the entry row was. The
 * duplicate table points into the rows of both grids, so neither grid may change until the plan is
 * built.
 */
#include "exchange/import_merge.h"

#include "core/log_columns.h"
#include "core/log_grid_ops.h"
#include "core/utc_clock.h"
#include "platform/numbers.h"
#include "platform/parallel.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <array>
#include <thread>

namespace zvk::importmerge {

namespace col = zvk::logcol;

const PreviewLayout &adifLayout()
{
    // Preview columns 1 to 5 hold call, date, time, band and mode. The pairs copy preview columns
    // into log columns. The final true keeps ADIF dates that are out of range and brings their
    // times into range.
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
    // Same first five columns as ADIF, but fewer fields reach the log. clampDates is false, so a
    // row whose date and time form no moment is counted invalid and skipped.
    static const PreviewLayout l{1, 2, 3, 4, 5,
                                 {{col::Distintivo, 1}, {col::UTC, 3}, {col::Fecha, 2}, {col::Banda, 4},
                                  {col::Modo, 5}, {col::RstE, 6}, {col::RstR, 7}, {col::Operador, 8},
                                  {col::Frecuencia, 9}},
                                 false};
    return l;
}

namespace {

// The value of the n decimal digits starting at `from`, or -1 when the text is too short or any of
// them is not 0-9. For example "14:07" gives 14 at 0 and 7 at 3. Signs and blanks are never
// accepted.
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

// Contacts seen so far by call, date, band and mode: an open-addressing table of hashes
// that point back at the rows, so no key text is built.
class DupTable
{
public:
    // The capacity is a power of two, at least 16 and at least twice `expected`, so the probe
    // index is hash & mask; expected 100 gives 256 slots. The table never grows. insert relies on
    // an empty slot always being left, so callers pass at least as many as they will insert.
    explicit DupTable(size_t expected)
    {
        size_t cap = 16;
        while (cap < expected * 2)
            cap <<= 1;
        m_slots.assign(cap, Slot{});
        m_mask = cap - 1;
    }
    // False when a row with the same four texts is already in the table.
    bool insert(const QString *row, const std::array<int, 4> *cols)
    {
        // The four key cells are hashed together. The slot's row pointer, not its hash, marks it
        // as used.
        const size_t h = qHashMulti(0, row[(*cols)[0]], row[(*cols)[1]], row[(*cols)[2]], row[(*cols)[3]]) | 1;
        // Linear probing steps to the next slot, wrapping at the mask. It stops when an empty slot
        // takes the row, or when a slot with the same hash and the same four texts reports a
        // duplicate.
        for (size_t i = h & m_mask;; i = (i + 1) & m_mask) {
            Slot &s = m_slots[i];
            if (!s.row) {
                s = {h, row, cols};
                return true;
            }
            if (s.hash == h && same(s, row, cols))
                return false;
        }
    }

private:
    // A slot keeps a pointer to the row's first cell and to the key column set it was inserted
    // with. That lets log rows and preview rows, whose key columns differ, be compared with each
    // other. Those rows must outlive the table and must not move.
    struct Slot
    {
        size_t hash = 0;
        const QString *row = nullptr;
        const std::array<int, 4> *cols = nullptr;
    };
    // An exact, case-sensitive comparison of the four key texts, each row read through its own
    // columns.
    static bool same(const Slot &s, const QString *row, const std::array<int, 4> *cols)
    {
        for (int k = 0; k < 4; ++k)
            if (s.row[(*s.cols)[k]] != row[(*cols)[k]])
                return false;
        return true;
    }
    std::vector<Slot> m_slots;
    size_t m_mask = 0;
};

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
qint64 daysFromCivil(qint64 y, unsigned m, unsigned d)
{
    // Years start in March so that the leap day falls last, and eras are 400-year cycles of 146097
    // days. Trace for 1970-01-01: y becomes 1969, era 4, yoe 369, doy 306, doe 135080, and
    // 4*146097 + 135080 - 719468 = 0.
    y -= m <= 2;
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + qint64(doe) - 719468;
}

// Rows built per thread at least.
constexpr qsizetype kRowsPerThread = 20000;

// "00001": at least five digits.
QString contactNumber(qint64 n)
{
    // Outside 0..99999 the general formatter takes over. Inside, five digits are written from the
    // right, so 42 gives "00042".
    if (n < 0 || n > 99999)
        return formatContactNumber(n);
    char16_t out[5];
    for (int i = 4; i >= 0; --i, n /= 10)
        out[i] = char16_t(u'0' + n % 10);
    return QString(reinterpret_cast<const QChar *>(out), 5);
}

} // namespace

std::optional<qint64> unixTime(const QString &date, const QString &time, bool clampDates, const QDateTime &nowUtc)
{
    // With clampDates, reading and range handling are left to contactUnixTime.
    if (clampDates)
        return contactUnixTime(date, time, nowUtc);
    // Fixed positions: year at 0, month at 5, day at 8, hour at 0 and minutes at 3. The separator
    // characters between them are not checked.
    const int y = digitsAt(date, 0, 4), m = digitsAt(date, 5, 2), d = digitsAt(date, 8, 2);
    const int h = digitsAt(time, 0, 2), n = digitsAt(time, 3, 2);
    // QDate::isValid rejects days a month lacks, such as the 30th of February. Hours are bounded
    // to 23 and minutes to 59.
    if (y < 0 || m < 0 || d < 0 || h < 0 || n < 0 || !QDate::isValid(y, m, d) || h > 23 || n > 59)
        return std::nullopt;
    // Seconds since the epoch, taken as UTC: the day count times 86400 plus the time of day. For
    // example 14:07 adds 14*3600 + 7*60 = 50820.
    return daysFromCivil(y, unsigned(m), unsigned(d)) * 86400 + h * 3600 + n * 60;
}

int countTicked(const StringGrid &preview)
{
    int n = 0;
    // Row 0 holds the titles and is skipped. The empty last row never matches "SI".
    for (int r = 1; r < preview.rowCount(); ++r)
        if (preview.cell(0, r) == QLatin1String(kTake))
            ++n;
    return n;
}

MergeResult merge(StringGrid &log, const StringGrid &preview, const PreviewLayout &layout, bool skipDuplicates,
                  const ReferenceTables &tables, const QDateTime &nowUtc)
{
    MergeResult res;
    // A log keeps a title row and an entry row, so a smaller grid is grown to two rows.
    if (log.rowCount() < 2)
        log.setRowCount(2);
    const int entry = log.rowCount() - 1;

    // Contacts are rows 1 to entry - 1.
    const int contacts = entry - 1;
    static const std::array<int, 4> logKey = {col::Distintivo, col::Fecha, col::Banda, col::Modo};
    const std::array<int, 4> previewKey = {layout.call, layout.date, layout.band, layout.mode};
    // Sized for every log contact and every preview row, which is more than can ever be inserted.
    // Without skipDuplicates nothing is inserted.
    DupTable seen(skipDuplicates ? size_t(contacts + preview.rowCount()) : 0);
    // Numbers: the count of contacts, raised by one whenever a row met in order holds it,
    // and then never one the log already holds.
    std::vector<qint64> held;
    held.reserve(size_t(contacts));
    // Example: numbers 1, 5, 3 in row order start candidate at 3 and raise it to 4 at the third
    // row. held sorts to 1, 3, 5 and heldAt points at 5. The first imported row gets 4; the next
    // finds 5 held and gets 6.
    qint64 candidate = contacts;
    for (int r = 1; r < entry; ++r) {
        const auto &row = log.rowCells(r);
        if (skipDuplicates)
            seen.insert(row.data(), &logKey);
        if (const auto n = toWholeNumber(row[col::Numeral])) {
            if (*n == candidate)
                ++candidate;
            held.push_back(*n);
        }
    }
    // An empty log gives candidate 0, so numbering starts at 1.
    if (candidate < 1)
        candidate = 1;
    std::sort(held.begin(), held.end());
    // heldAt only moves forward because candidate only grows. Each held number is passed once, so
    // numbering the plan is linear after the sort.
    auto heldAt = std::lower_bound(held.begin(), held.end(), candidate);

    // Which rows come in, with their numbers and times: one pass in order.
    struct Take
    {
        const std::vector<QString> *row;
        qint64 number;
        qint64 unix;
    };
    std::vector<Take> plan;
    for (int r = 1; r < preview.rowCount(); ++r) {
        const auto &p = preview.rowCells(r);
        if (p.empty() || p[0] != QLatin1String(kTake))
            continue;
        // Date and time are checked before duplicates. An unreadable row therefore never enters
        // the table and cannot mark a later row as a duplicate.
        const auto unix = unixTime(p[size_t(layout.date)], p[size_t(layout.time)], layout.clampDates, nowUtc);
        if (!unix) {
            ++res.invalid;
            continue;
        }
        // Preview rows go into the same table, so a row repeated within the file is skipped after
        // its first copy.
        if (skipDuplicates && !seen.insert(p.data(), &previewKey)) {
            ++res.duplicates;
            continue;
        }
        // A number is given only after the row passes both checks, so skipped rows use none up.
        for (; heldAt != held.end() && *heldAt <= candidate; ++heldAt)
            if (*heldAt == candidate)
                ++candidate;
        plan.push_back({&p, candidate++, *unix});
    }

    // The log rows, built in parts on several threads when there are many.
    std::vector<std::vector<QString>> rows(plan.size());
    // Each index writes only its own rows[i], so the parts share no writes. The entity columns are
    // looked up from the call after the preview row has been mapped.
    auto build = [&](size_t from, size_t to) {
        for (size_t i = from; i < to; ++i) {
            const std::vector<QString> &p = *plan[i].row;
            std::vector<QString> out(col::kCount);
            out[col::Numeral] = contactNumber(plan[i].number);
            // Mapping pairs that point past the end of a short preview row leave their log cell
            // empty.
            for (const auto &[logCol, prevCol] : layout.toLog)
                if (size_t(prevCol) < p.size())
                    out[size_t(logCol)] = p[size_t(prevCol)];
            const datosindi &d = tables.damedatosindiRaw(out[col::Distintivo]);
            out[col::DXCC] = d.dxcc;
            out[col::Cont] = d.conti;
            out[col::CQ] = d.cq;
            out[col::ITU] = d.itu;
            out[col::UNIX] = QString::number(plan[i].unix);
            rows[i] = std::move(out);
        }
    };
    const qsizetype planned = qsizetype(plan.size());
    // partCount is given half the hardware thread count as its limit.
    runInParts(planned, partCount(planned, kRowsPerThread, int(std::thread::hardware_concurrency() / 2)),
               [&](int, qsizetype from, qsizetype to) { build(size_t(from), size_t(to)); });

    res.imported = int(rows.size());
    // With nothing taken, the log is left as it was, apart from being grown to two rows.
    if (rows.empty())
        return res;
    // The fresh entry row is as wide as the log, with ">>" in column 0.
    std::vector<QString> entryRow(size_t(log.colCount()));
    if (!entryRow.empty())
        entryRow[0] = QStringLiteral(">>");
    rows.push_back(std::move(entryRow));
    // The new contacts take the entry row's place; a fresh entry row follows them.
    log.deleteRow(entry);
    log.appendRows(std::move(rows));
    res.firstRow = entry;
    // Example: with the entry row at 10 and 3 imports, the contacts land in rows 10 to 12 and the
    // new entry row is 13.
    res.lastRow = entry + res.imported - 1;
    log.setRow(res.lastRow);
    return res;
}

} // namespace zvk::importmerge
