/*
 * Reads the prefix, division and cluster text files into grids and builds the look-ups that turn a
 * call into entity data. Each load replaces its grid whole and then rebuilds its index. Prefix
 * rows go into an open-addressing table of packed 1..5 character prefixes, with maps for whole
 * calls, prefixes too wide to pack, and entity names; division rows are keyed by their number. A
 * look-up picks a prefix row from the call and returns one of three records precomputed per row,
 * or a shared empty record. datosdivision builds its record from the division table instead.
 */
#include "core/reference_tables.h"

#include "core/geodesy.h"
#include "platform/numbers.h"
#include "platform/text_file.h"

#include <QDir>
#include <QStringTokenizer>
#include <bit>

namespace zvk {

// The names follow field()'s order, index 0 to 9.
const std::array<const char *, datosindi::kFields> datosindi::kNames = {
    "prefijo", "nombre", "itu", "cq", "conti", "locator", "lati", "longi", "huso", "dxcc"};

const QString &datosindi::field(int i) const
{
    static const QString empty;
    switch (i) {
    case 0: return prefijo;
    case 1: return nombre;
    case 2: return itu;
    case 3: return cq;
    case 4: return conti;
    case 5: return locator;
    case 6: return lati;
    case 7: return longi;
    case 8: return huso;
    case 9: return dxcc;
    default: return empty;
    }
}

// True only when all ten fields are empty, as in the empty record returned for unknown calls.
bool datosindi::isEmpty() const
{
    for (int i = 0; i < kFields; ++i)
        if (!field(i).isEmpty())
            return false;
    return true;
}

QString turnSign(QStringView text)
{
    // Turns a sign by removing every '-' or by prefixing one: "-3.5" gives "3.5", and "3.5" gives
    // "-3.5".
    if (text.contains(u'-')) {
        QString r = text.toString();
        r.remove(u'-');
        return r;
    }
    return QLatin1Char('-') + text.toString();
}

int damedivision(QStringView indi)
{
    // Only the first three characters count, after leading blanks: " 12AB" gives 12, "123456"
    // gives 123, and "A12" gives 0.
    const QStringView head = indi.left(3);
    qsizetype i = 0;
    while (i < head.size() && head[i] == u' ')
        ++i;
    int n = 0;
    for (; i < head.size(); ++i) {
        const char16_t c = head[i].unicode();
        if (c < u'0' || c > u'9')
            break;
        n = n * 10 + (c - u'0');
    }
    return n;
}

std::optional<QString> damehoralocal(QStringView huso, const QDateTime &utcNow)
{
    const std::optional<double> offset = toReal(huso);
    // Very large offsets are refused, which keeps offset * 60 well inside int.
    if (!offset || std::abs(*offset) > 1e6)
        return std::nullopt;
    const QTime t = utcNow.toUTC().time();
    // The offset to the minute: India's 5.5 hours are 5:30, Nepal's 5.75 are 5:45.
    int minutes = (t.hour() * 60 + t.minute() + int(roundHalfEven(*offset * 60.0)) % 1440) % 1440;
    if (minutes < 0)
        minutes += 1440;
    return QStringLiteral("%1:%2").arg(minutes / 60, 2, 10, QLatin1Char('0')).arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

namespace {

constexpr int kPackBits = 12;
constexpr char16_t kPackLimit = 1u << kPackBits;
constexpr int kMaxPrefix = 5;

// Only a..z change, so matching ignores case for ASCII letters alone.
char16_t upperAscii(char16_t c)
{
    return (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c;
}

// Key of the first `len` (1..5) characters, already upper-cased; 0 when a character is too
// wide to pack. The length sits in the top bits, so keys of different lengths differ.
std::uint64_t packKey(const char16_t *chars, int len)
{
    // The length sits in the top 4 bits, then 12 bits per character from bit 48 down, so 5
    // characters fill bits 0..59. Since len is at least 1, a real key is never 0, which lets 0
    // mark an empty slot. "EA8" packs 3 at bit 60 and 'E', 'A', '8' at bits 48, 36 and 24.
    std::uint64_t key = std::uint64_t(len) << 60;
    for (int i = 0; i < len; ++i) {
        // A character of code 4096 or more does not fit in 12 bits; such prefixes go to
        // m_widePrefixes instead.
        if (chars[i] >= kPackLimit)
            return 0;
        key |= std::uint64_t(chars[i]) << (48 - kPackBits * i);
    }
    return key;
}

std::uint64_t hashKey(std::uint64_t key)
{
    // The multiply spreads the key's bits upward; callers take the top bits of the product as the
    // slot.
    return key * 0x9E3779B97F4A7C15ull;
}

QString removeChar(QStringView s, char16_t c)
{
    QString r = s.toString();
    r.remove(QChar(c));
    return r;
}

QString upperAsciiString(QStringView s)
{
    QString r = s.toString();
    for (QChar &c : r)
        c = QChar(upperAscii(c.unicode()));
    return r;
}

// Name key for matching a division's name with an entity name: no blanks, upper case.
QString nameKey(QStringView s)
{
    return upperAsciiString(removeChar(s, u' '));
}

GridData emptyGrid(int cols)
{
    GridData d;
    d.resize(cols, 1, 64);
    return d;
}

} // namespace

// Each table starts with one empty row and no fixed rows or columns, and both indexes are built at
// once. So look-ups before any file is loaded give -1 over an empty table.
ReferenceTables::ReferenceTables() : m_prefixes(9, 1), m_clusters(3, 1), m_divisions(4, 1)
{
    for (StringGrid *g : {&m_prefixes, &m_clusters, &m_divisions}) {
        g->setFixedRows(0);
        g->setFixedCols(0);
    }
    rebuildPrefixIndex();
    rebuildDivisionIndex();
}

// Tries prefixes, divisions and clusters in that order, whatever fails, and returns the names of
// the files that were not read.
QStringList ReferenceTables::loadFolder(const QString &folder)
{
    QStringList missing;
    const QDir dir(folder);
    if (!loadPrefixes(dir.filePath(QString::fromLatin1(kPrefixFile))))
        missing << QString::fromLatin1(kPrefixFile);
    if (!loadDivisions(dir.filePath(QString::fromLatin1(kDivisionFile))))
        missing << QString::fromLatin1(kDivisionFile);
    if (!loadClusters(dir.filePath(QString::fromLatin1(kClusterFile))))
        missing << QString::fromLatin1(kClusterFile);
    return missing;
}

bool ReferenceTables::loadPrefixes(const QString &path, QString *error)
{
    const auto lines = textfile::readLines(path, error);
    // A failed read installs an empty list, so the old table is replaced, not kept.
    setPrefixLines(lines ? *lines : QStringList());
    return bool(lines);
}

bool ReferenceTables::loadDivisions(const QString &path, QString *error)
{
    const auto lines = textfile::readLines(path, error);
    setDivisionLines(lines ? *lines : QStringList());
    return bool(lines);
}

bool ReferenceTables::loadClusters(const QString &path, QString *error)
{
    const auto lines = textfile::readLines(path, error);
    setClusterLines(lines ? *lines : QStringList());
    return bool(lines);
}

void ReferenceTables::setPrefixLines(const QStringList &lines)
{
    GridData d = emptyGrid(9);
    // One row per line, plus one trailing empty row.
    d.rows = int(lines.size()) + 1;
    d.cells.assign(size_t(d.rows), std::vector<QString>(9));
    for (qsizetype r = 0; r < lines.size(); ++r) {
        const QStringView line = lines[r];
        std::vector<QString> &row = d.cells[size_t(r)];
        qsizetype pos = 0;
        int k = 0;
        // Up to eight fields, each ended by ':'. Field 0 keeps its blanks; the others lose them.
        for (; k < 8; ++k) {
            const qsizetype sep = line.indexOf(u':', pos);
            if (sep < 0)
                break;
            const QStringView field = line.mid(pos, sep - pos);
            row[size_t(k)] = k == 0 ? field.toString() : removeChar(field, u' ');
            // The lines of one entity repeat its fields: share one copy of each.
            if (r > 0 && row[size_t(k)] == d.cells[size_t(r - 1)][size_t(k)])
                row[size_t(k)] = d.cells[size_t(r - 1)][size_t(k)];
            pos = sep + 1;
        }
        if (k < 8) {
            // Fewer than eight ':': what is left goes to the field being read.
            row[size_t(k)] = k == 0 ? line.mid(pos).toString() : removeChar(line.mid(pos), u' ');
            continue;
        }
        // Field 8 runs from the eighth ':' to the next ';', with blanks and tabs removed; without
        // a ';' it stays empty.
        const qsizetype end = line.indexOf(u';', pos);
        if (end >= 0)
            row[8] = removeChar(removeChar(line.mid(pos, end - pos), u' '), u'\t');
    }
    m_prefixes.replaceAll(std::move(d));
    rebuildPrefixIndex();
}

void ReferenceTables::setDivisionLines(const QStringList &lines)
{
    GridData d = emptyGrid(4);
    d.rows = int(lines.size()) + 1;
    d.cells.assign(size_t(d.rows), std::vector<QString>(4));
    for (qsizetype r = 0; r < lines.size(); ++r) {
        const QStringView line = lines[r];
        std::vector<QString> &row = d.cells[size_t(r)];
        qsizetype pos = 0;
        int k = 0;
        for (; k < 3; ++k) {
            const qsizetype sep = line.indexOf(u',', pos);
            if (sep < 0)
                break;
            row[size_t(k)] = removeChar(line.mid(pos, sep - pos), u' ');
            pos = sep + 1;
        }
        // Every field loses its blanks, the name too. The fourth field is cut to 6 characters
        // after the third ',' before its blanks are removed.
        if (k < 3)
            row[size_t(k)] = removeChar(line.mid(pos), u' ');
        else
            row[3] = removeChar(line.mid(pos, 6), u' ');
    }
    m_divisions.replaceAll(std::move(d));
    rebuildDivisionIndex();
}

void ReferenceTables::setClusterLines(const QStringList &lines)
{
    GridData d = emptyGrid(3);
    d.rows = int(lines.size()) + 1;
    d.cells.assign(size_t(d.rows), std::vector<QString>(3));
    for (qsizetype r = 0; r < lines.size(); ++r) {
        const QStringView line = lines[r];
        qsizetype pos = 0;
        // Only fields closed by ';' are kept: text after the last ';' is dropped, and a line
        // without one leaves its row empty.
        for (int k = 0; k < 3; ++k) {
            const qsizetype sep = line.indexOf(u';', pos);
            if (sep < 0)
                break;
            d.cells[size_t(r)][size_t(k)] = line.mid(pos, sep - pos).toString();
            pos = sep + 1;
        }
    }
    m_clusters.replaceAll(std::move(d));
}

void ReferenceTables::rebuildPrefixIndex()
{
    const int rows = m_prefixes.rowCount();
    // The three record vectors are refilled for every row. References handed out by the
    // damedatosindi look-ups point into them and must not be kept across a rebuild.
    m_main.assign(size_t(rows), datosindi());
    m_raw.assign(size_t(rows), datosindi());
    m_cluster.assign(size_t(rows), datosindi());
    m_widePrefixes.clear();
    m_exactCalls.clear();
    m_entityByName.clear();

    std::vector<std::pair<std::uint64_t, int>> entries;
    for (int r = 0; r < rows; ++r) {
        const auto &c = m_prefixes.rowCells(r);
        datosindi raw;
        // A whole call's line shows the call as its prefix, without the mark.
        raw.prefijo = c[8].startsWith(u'=') ? c[8].mid(1) : c[8];
        raw.nombre = c[0];
        raw.itu = c[2];
        // Column 1 holds cq and column 2 holds itu.
        raw.cq = c[1];
        raw.conti = c[3];
        raw.lati = c[4];
        raw.longi = c[5];
        raw.huso = c[6];
        raw.dxcc = c[7];

        datosindi main = raw;
        const datosindi *before = r > 0 ? &m_main[size_t(r - 1)] : nullptr;
        const auto &pc = r > 0 ? m_prefixes.rowCells(r - 1) : c;
        // Consecutive rows with equal latitude, longitude and time-zone text reuse the previous
        // row's results instead of computing the locator again.
        if (before && pc[4] == c[4] && pc[5] == c[5] && pc[6] == c[6]) {
            // Another line of the same place (an entity's many prefixes and whole calls).
            main.longi = before->longi;
            main.huso = before->huso;
            main.locator = before->locator;
        } else {
            // The position as the main look-up shows it: east positive; its locator.
            main.longi = turnSign(c[5]);
            main.huso = turnSign(c[6]);
            const auto lat = toReal(c[4]);
            const auto lon = toReal(main.longi);
            if (lat && lon)
                main.locator = latlong_to_maidenhead(*lat, *lon);
        }
        const QString locator = main.locator;
        datosindi cluster = raw;
        cluster.locator = locator;
        m_raw[size_t(r)] = std::move(raw);
        m_main[size_t(r)] = std::move(main);
        m_cluster[size_t(r)] = std::move(cluster);

        const QString nk = nameKey(c[0]);
        // The first row wins for a name, as it does for whole calls and wide prefixes below.
        if (!nk.isEmpty() && !m_entityByName.contains(nk))
            m_entityByName.insert(nk, r);

        // Prefixes are upper-cased for ASCII only, like the calls they are matched with.
        const QString prefix = upperAsciiString(c[8]);
        if (prefix.startsWith(u'=')) { // a whole call, not a prefix
            if (prefix.size() > 1 && !m_exactCalls.contains(prefix.mid(1)))
                m_exactCalls.insert(prefix.mid(1), r);
            continue;
        }
        if (prefix.isEmpty() || prefix.size() > kMaxPrefix)
            continue; // a candidate is 1..5 characters: such a row can never match
        const std::uint64_t key =
            packKey(reinterpret_cast<const char16_t *>(prefix.utf16()), int(prefix.size()));
        if (key == 0) {
            if (!m_widePrefixes.contains(prefix))
                m_widePrefixes.insert(prefix, r);
        } else {
            entries.emplace_back(key, r);
        }
    }

    // The capacity is the smallest power of two, at least 16, that is not below twice the number
    // of entries. So at most half the slots are used and every probe meets an empty slot. For
    // example, 100 prefixes give 256 slots, m_mask 255 and m_shift 56, so the top 8 bits of the
    // hash pick the slot.
    size_t cap = 16;
    while (cap < entries.size() * 2)
        cap <<= 1;
    m_keys.assign(cap, 0);
    m_rows.assign(cap, -1);
    m_mask = cap - 1;
    m_shift = 64 - std::countr_zero(cap);
    for (const auto &[key, row] : entries) {
        std::uint64_t i = hashKey(key) >> m_shift;
        while (m_keys[i] != 0 && m_keys[i] != key)
            i = (i + 1) & m_mask;
        if (m_keys[i] == 0) { // the upper row keeps its place
            m_keys[i] = key;
            m_rows[i] = row;
        }
    }
}

void ReferenceTables::rebuildDivisionIndex()
{
    m_divisionByNumber.clear();
    for (int r = 0; r < m_divisions.rowCount(); ++r)
        m_divisionByNumber.insert(m_divisions.cell(0, r), r); // the last row wins
}

int ReferenceTables::probe(std::uint64_t key) const
{
    // Linear probing from the hashed slot ends on the key or on the first empty slot, which the
    // half-empty table guarantees.
    std::uint64_t i = hashKey(key) >> m_shift;
    for (;;) {
        const std::uint64_t k = m_keys[i];
        if (k == key)
            return m_rows[i];
        if (k == 0)
            return -1;
        i = (i + 1) & m_mask;
    }
}

namespace {

// Guantanamo Bay's KG4 holds only calls of KG4 and a two-letter suffix; the other KG4
// calls are issued in the USA.
bool kg4OutsideGuantanamo(QStringView call)
{
    // Example: "KG4AB" is Guantanamo Bay's, but "KG4ABC" and a bare "KG4" are not.
    if (call.size() < 3 || upperAscii(call[0].unicode()) != u'K' || upperAscii(call[1].unicode()) != u'G'
        || call[2] != u'4')
        return false;
    const QStringView suffix = call.sliced(3);
    if (suffix.size() != 2)
        return true;
    for (QChar c : suffix) {
        const char16_t u = upperAscii(c.unicode());
        if (u < u'A' || u > u'Z')
            return true;
    }
    return false;
}

bool isAreaDigit(QStringView part)
{
    return part.size() == 1 && part[0] >= u'0' && part[0] <= u'9';
}

// Parts of a call that say how the station works, not where it is. After the home call,
// a rover's "R" or "R" and its number ("W3ICC/R1"); before it, "R1" is a prefix.
bool isOperatingMark(QStringView part, bool afterHome)
{
    for (const char *mark : {"P", "M", "MM", "AM", "QRP"})
        if (part.compare(QLatin1String(mark), Qt::CaseInsensitive) == 0)
            return true;
    // After the home call a lone "R" counts too, since the digit loop has nothing to reject.
    if (afterHome && !part.isEmpty() && upperAscii(part[0].unicode()) == u'R') {
        for (QChar c : part.sliced(1))
            if (c < u'0' || c > u'9')
                return false;
        return true;
    }
    return false;
}

bool isAtSeaOrInTheAir(QStringView part)
{
    return part.compare(QLatin1String("MM"), Qt::CaseInsensitive) == 0
           || part.compare(QLatin1String("AM"), Qt::CaseInsensitive) == 0;
}

// The call with its call-area digit (the last of the first run of digits after its first
// character: UA9ABC's 9, E51ABC's 1, 3DA0XX's 0) replaced by `area`; empty when it has none.
QString withArea(QStringView call, QChar area)
{
    qsizetype i = 1;
    // Scanning starts at index 1, so a leading digit is never taken as the area. A one-character
    // call, or one without a digit after the first character, gives an empty result.
    while (i < call.size() && !(call[i] >= u'0' && call[i] <= u'9'))
        ++i;
    if (i >= call.size())
        return {};
    while (i + 1 < call.size() && call[i + 1] >= u'0' && call[i + 1] <= u'9')
        ++i;
    QString out = call.toString();
    out[i] = area;
    return out;
}

} // namespace

ReferenceTables::CallParts ReferenceTables::callParts(QStringView call)
{
    CallParts out;
    QStringView parts[8];
    int n = 0;
    bool first = true;
    for (QStringView part : QStringTokenizer(call, u'/')) {
        const bool afterHome = !first;
        // first is cleared even by an empty part, so in "/R1" the R1 counts as after the home call
        // and is dropped.
        first = false;
        if (part.isEmpty())
            continue;
        // MM and AM mark no entity. Being operating marks too, they are then dropped.
        if (isAtSeaOrInTheAir(part))
            out.noEntity = true;
        if (isAreaDigit(part)) {
            // With several lone digits, the last one is kept.
            out.area = part[0]; // a call area of the station's own country
            continue;
        }
        if (isOperatingMark(part, afterHome))
            continue;
        // Parts beyond eight are ignored, and only the first two are used below.
        if (n == 8)
            break;
        parts[n++] = part;
    }
    if (n == 0)
        return out;
    out.base = parts[0];
    if (n == 1)
        return out;
    // Of the two first parts, the shorter one is the location ("EA8/DL1ABC",
    // "DL1ABC/EA8"); with two of one length, the first.
    if (parts[1].size() < parts[0].size()) {
        out.base = parts[0];
        out.location = parts[1];
    } else {
        out.base = parts[1];
        out.location = parts[0];
    }
    return out;
}

int ReferenceTables::exactRow(QStringView call) const
{
    if (m_exactCalls.isEmpty() || call.isEmpty())
        return -1;
    // The stored calls were upper-cased the same way when indexed.
    const auto it = m_exactCalls.constFind(upperAsciiString(call));
    return it == m_exactCalls.constEnd() ? -1 : it.value();
}

int ReferenceTables::findPrefixRow(QStringView call) const
{
    // A call the reference data lists whole.
    if (const int r = exactRow(call); r >= 0)
        return r;
    if (!call.contains(u'/'))
        return prefixRow(call);
    // A portable call: none at sea or in the air; the location part's entity, else the
    // home call's, in the call area a lone digit names.
    const CallParts parts = callParts(call);
    if (parts.noEntity)
        return -1;
    // The location part is looked up without the KG4 rule, which applies to whole calls only.
    if (!parts.location.isEmpty())
        if (const int r = prefixRow(parts.location, false); r >= 0)
            return r;
    // When only marks and digits are left ("P/QRP"), the whole text is looked up as typed.
    if (parts.base.isEmpty())
        return prefixRow(call);
    if (const int r = exactRow(parts.base); r >= 0)
        return r;
    // A moved area is tried only when there is no location part: "W1ABC/4" looks up "W4ABC" first
    // and falls back to "W1ABC".
    if (!parts.area.isNull() && parts.location.isEmpty())
        if (const QString moved = withArea(parts.base, parts.area); !moved.isEmpty())
            if (const int r = prefixRow(moved); r >= 0)
                return r;
    return prefixRow(parts.base);
}

int ReferenceTables::prefixRow(QStringView call, bool wholeCall) const
{
    // Longest match first: "EA8ABC" tries EA8AB, EA8A, EA8, EA and E, and returns the first prefix
    // found.
    const int n = int(std::min<qsizetype>(call.size(), kMaxPrefix));
    char16_t chars[kMaxPrefix];
    for (int i = 0; i < n; ++i)
        chars[i] = upperAscii(call[i].unicode());
    const bool skipKg4 = wholeCall && kg4OutsideGuantanamo(call);
    for (int len = n; len >= 1; --len) {
        // KG4 calls outside Guantanamo Bay skip the three-character try, so they fall to the
        // shorter prefixes.
        if (skipKg4 && len == 3)
            continue;
        const std::uint64_t key = packKey(chars, len);
        if (key != 0) {
            const int r = probe(key);
            if (r >= 0)
                return r;
        } else if (!m_widePrefixes.isEmpty()) {
            // A candidate with a wide character cannot be packed, so it is matched by its text in
            // m_widePrefixes.
            const auto it = m_widePrefixes.constFind(
                QString(reinterpret_cast<const QChar *>(chars), len));
            if (it != m_widePrefixes.constEnd())
                return it.value();
        }
    }
    return -1;
}

namespace {
const datosindi &emptyRecord()
{
    static const datosindi e;
    return e;
}
} // namespace

const datosindi &ReferenceTables::damedatosindi(QStringView call) const
{
    const int r = findPrefixRow(call);
    // Unknown calls get the shared empty record, never a null reference.
    return r < 0 ? emptyRecord() : m_main[size_t(r)];
}

const datosindi &ReferenceTables::damedatosindiRaw(QStringView call) const
{
    const int r = findPrefixRow(call);
    return r < 0 ? emptyRecord() : m_raw[size_t(r)];
}

const datosindi &ReferenceTables::damedatosindiCluster(QStringView call) const
{
    const int r = findPrefixRow(call);
    return r < 0 ? emptyRecord() : m_cluster[size_t(r)];
}

datosindi ReferenceTables::datosdivision(QStringView call) const
{
    // A call with no digits at its front gives division "0".
    const QString n = QString::number(damedivision(call));
    datosindi d;
    d.prefijo = n;
    d.dxcc = n;
    d.nombre = QStringLiteral("N/A");
    d.conti = QStringLiteral("N/A");
    d.itu = QStringLiteral("N/A");
    d.cq = QStringLiteral("N/A");
    const auto it = m_divisionByNumber.constFind(n);
    // A division row found by its number gives the name, continent and locator; otherwise the N/A
    // defaults stay.
    if (it != m_divisionByNumber.constEnd()) {
        const auto &c = m_divisions.rowCells(it.value());
        d.nombre = c[1];
        d.conti = c[2];
        d.locator = c[3];
    }
    // Latitude and longitude are filled only when the locator converts.
    if (const auto p = maidenhead_to_latlong(d.locator)) {
        d.lati = formatGeneral(p->lat);
        d.longi = formatGeneral(p->lon);
    }
    // The entity is matched by the division's name without blanks and upper-cased. Its time zone
    // is sign-turned like the main record's.
    const auto e = m_entityByName.constFind(nameKey(d.nombre));
    if (e != m_entityByName.constEnd()) {
        const auto &c = m_prefixes.rowCells(e.value());
        d.itu = c[2];
        d.cq = c[1];
        d.huso = turnSign(c[6]);
    }
    return d;
}

} // namespace zvk
