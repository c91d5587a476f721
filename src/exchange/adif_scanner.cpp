/*
 * Turns the bytes of an ADIF text into records of named fields that view those bytes without
 * copying them. prepare picks the encoding and strips or converts a byte-order mark. A Scanner
 * built over the resulting Text starts past any header, and each call to next() first finds the
 * record's <EOR> and then reads the counted fields inside it. In UTF-8, valueEnd tries each length
 * both as bytes and as code points, and its byte and character votes carry across the records of
 * one scanner. countedPast lets a value run over an <EOR> that it holds, and field views stay
 * valid only while the Text's storage lives.
 */
#include "exchange/adif_scanner.h"

#include "platform/codepage.h"

#include <QStringDecoder>
#include <algorithm>
#include <cstring>

namespace zvk::adif {

namespace {

inline uchar at(QByteArrayView b, qsizetype i) { return uchar(b.data()[i]); }
// ASCII-only upper-casing, so the bytes of any other character (UTF-8 or Windows-1252) never
// change and names still compare byte for byte.
inline uchar upper(uchar c) { return (c >= 'a' && c <= 'z') ? uchar(c - 32) : c; }
// Only space, tab, CR and LF count as the blanks that may sit between a value and the next tag.
inline bool isBlank(uchar c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
// UTF-8 continuation bytes have the bit pattern 10xxxxxx.
inline bool isContinuation(uchar c) { return (c & 0xC0) == 0x80; }

// A length above this marks the field broken, and the cap also keeps the digit accumulation in
// next() far from qint64 overflow.
constexpr qint64 kMaxLength = 100000000; // beyond any real field: an absurd length

} // namespace

// Checks each sequence by its lead byte: C2–DF opens 2 bytes, E0–EF opens 3 and F0–F4 opens 4,
// while C0, C1, F5–FF and a stray continuation byte fail at once. The decoded code point then
// rejects overlong forms and surrogates: E0 80 80 gives 0 < 0x800 and ED A0 80 gives 0xD800, so
// both return false.
bool isValidUtf8(QByteArrayView bytes)
{
    const uchar *p = reinterpret_cast<const uchar *>(bytes.data());
    const uchar *end = p + bytes.size();
    while (p < end) {
        // Runs of ASCII, eight bytes at a time.
        while (end - p >= 8) {
            quint64 w;
            std::memcpy(&w, p, 8);
            // Any byte with its high bit set stops the fast path, and from that byte on the bytes
            // are checked one at a time.
            if (w & 0x8080808080808080ULL)
                break;
            p += 8;
        }
        if (p >= end)
            break;
        const uchar c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int n;
        quint32 cp;
        if (c >= 0xC2 && c <= 0xDF) {
            n = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            n = 2;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            n = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        // The lead byte needs n continuation bytes after it, so fewer remaining bytes means a
        // sequence cut off at the end of the text.
        if (end - p <= n)
            return false;
        for (int i = 1; i <= n; ++i) {
            if (!isContinuation(p[i]))
                return false;
            cp = (cp << 6) | (p[i] & 0x3F);
        }
        // Two-byte overlong forms are already excluded by the C2 lower bound, so only the 3- and
        // 4-byte forms are checked here; the 0x10FFFF limit catches F4 leads followed by bytes
        // above 8F.
        if ((n == 2 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) || (n == 3 && (cp < 0x10000 || cp > 0x10FFFF)))
            return false;
        p += n + 1;
    }
    return true;
}

Text prepare(const QByteArray &raw)
{
    Text t;
    t.storage = raw;
    const qsizetype n = raw.size();
    if (n >= 3 && uchar(raw[0]) == 0xEF && uchar(raw[1]) == 0xBB && uchar(raw[2]) == 0xBF) {
        // The view skips the three mark bytes, while storage still holds them.
        t.bytes = QByteArrayView(t.storage).sliced(3);
        t.encoding = Encoding::Utf8;
        return t;
    }
    if (n >= 2 && ((uchar(raw[0]) == 0xFF && uchar(raw[1]) == 0xFE) || (uchar(raw[0]) == 0xFE && uchar(raw[1]) == 0xFF))) {
        QStringDecoder d(uchar(raw[0]) == 0xFF ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE);
        const QString s = d(QByteArrayView(raw).sliced(2));
        // The converted text replaces storage, so bytes must be taken from the new array, and the
        // result is always UTF-8.
        t.storage = s.toUtf8();
        t.bytes = t.storage;
        t.encoding = Encoding::Utf8;
        return t;
    }
    t.bytes = t.storage;
    // Without a mark, a single invalid UTF-8 sequence anywhere makes the whole text Windows-1252.
    t.encoding = isValidUtf8(t.bytes) ? Encoding::Utf8 : Encoding::Windows1252;
    return t;
}

// No detection or mark handling is done here: the bytes are scanned exactly as given, in the
// stated encoding.
Text prepare(const QByteArray &raw, Encoding encoding)
{
    Text t;
    t.storage = raw;
    t.bytes = t.storage;
    t.encoding = encoding;
    return t;
}

// Only `name` is upper-cased, so upperName must already be in capitals: sameName("call", "CALL")
// is true and sameName("CALL", "call") is false.
bool sameName(QByteArrayView name, QByteArrayView upperName)
{
    if (name.size() != upperName.size())
        return false;
    for (qsizetype i = 0; i < name.size(); ++i)
        if (upper(uchar(name[i])) != uchar(upperName[i]))
            return false;
    return true;
}

// A linear search in field order, so a repeated name yields its first occurrence.
const Field *Record::find(QByteArrayView upperName) const
{
    for (const Field &f : fields)
        if (sameName(f.name, upperName))
            return &f;
    return nullptr;
}

// An <EOH> found before the first <EOR> starts the records after it. Otherwise the first non-blank
// byte decides: a '<' means there is no header and records start at 0, and anything else is a
// header that never ends, so nothing is read.
Scanner::Scanner(const Text &text)
    : m_b(text.bytes), m_enc(text.encoding)
{
    qsizetype i = 0;
    while (i < m_b.size() && isBlank(at(m_b, i)))
        ++i;
    const bool textFirst = i < m_b.size() && at(m_b, i) != '<';
    // Look for <EOH> before the first <EOR>.
    const qsizetype firstEor = findEor(0);
    const qsizetype limit = firstEor < 0 ? m_b.size() : firstEor;
    for (qsizetype p = 0; p + 5 <= limit; ++p) {
        const void *lt = std::memchr(m_b.data() + p, '<', size_t(limit - p));
        if (!lt)
            break;
        // p now sits on the '<', and the loop's ++p then moves past it when it does not open
        // <EOH>.
        p = static_cast<const char *>(lt) - m_b.data();
        if (p + 5 <= m_b.size() && sameName(m_b.sliced(p + 1, 3), "EOH") && at(m_b, p + 4) == '>') {
            m_header = true;
            m_pos = p + 5;
            return;
        }
    }
    // A header without <EOH> reads nothing; a text that begins with a tag has no header.
    m_header = textFirst;
    // For example, "Log\n<CALL:4>EA1A<EOR>" without <EOH> puts m_pos at the end, so next() returns
    // false at once.
    m_pos = textFirst ? m_b.size() : 0;
}

// m_b is cut at `to`, so findEor and every value stop there. m_header stays false and m_count
// starts at 0, so record numbers count from the start of the part.
Scanner::Scanner(const Text &text, qsizetype from, qsizetype to)
    : m_b(text.bytes.first(std::clamp<qsizetype>(to, 0, text.bytes.size()))), m_enc(text.encoding),
      m_pos(std::clamp<qsizetype>(from, 0, m_b.size()))
{
}

// Only bytes is set, because findEor uses neither the encoding nor the header, and the range
// constructor does no header search. For example, "<CALL:4>EA1A<EOR>" from 0 finds the <EOR> at 12
// and returns 12 + 5 = 17.
qsizetype recordEnd(QByteArrayView bytes, qsizetype from)
{
    Text t;
    t.bytes = bytes;
    const qsizetype eor = Scanner(t, 0, bytes.size()).findEor(from);
    return eor < 0 ? -1 : eor + 5;
}

// Matches "<EOR>" in any letter case. memchr jumps from one '<' to the next, and the ++p steps
// past a '<' that opens some other tag.
qsizetype Scanner::findEor(qsizetype from) const
{
    const qsizetype n = m_b.size();
    qsizetype p = from;
    while (p + 5 <= n) {
        const void *lt = std::memchr(m_b.data() + p, '<', size_t(n - p));
        if (!lt)
            return -1;
        p = static_cast<const char *>(lt) - m_b.data();
        if (p + 5 <= n && upper(at(m_b, p + 1)) == 'E' && upper(at(m_b, p + 2)) == 'O' && upper(at(m_b, p + 3)) == 'R'
            && at(m_b, p + 4) == '>')
            return p;
        ++p;
    }
    return -1;
}

// Where a value of `len` units starting at `start` ends, or -1 when no reading of the
// length ends inside the record (limit = the record's <EOR>).
qsizetype Scanner::valueEnd(qsizetype start, qint64 len, qsizetype limit)
{
    // The value cannot fit in bytes, and a count of code points takes at least as many bytes, so
    // neither reading fits.
    if (len > limit - start)
        return -1;
    const qsizetype byteEnd = start + qsizetype(len);
    // Windows-1252 lengths are always bytes.
    if (m_enc != Encoding::Utf8)
        return byteEnd;
    bool ascii = true;
    for (qsizetype i = start; i < byteEnd && ascii; ++i)
        ascii = at(m_b, i) < 0x80;
    // All-ASCII bytes mean one byte per character, so both readings agree and no vote is cast.
    if (ascii)
        return byteEnd;
    // Characters: skip `len` code points.
    qsizetype charEnd = start;
    // Each step passes one lead byte and its continuation bytes, and stopping at limit keeps
    // charEnd inside the record.
    for (qint64 k = 0; k < len && charEnd < limit; ++k) {
        ++charEnd;
        while (charEnd < limit && isContinuation(at(m_b, charEnd)))
            ++charEnd;
    }
    const bool charsFit = charEnd <= limit;
    // A score of 0 means past the limit or inside a character, 2 means only blanks up to the next
    // '<' or the limit, and 1 means the end lies on a character boundary but other text follows.
    auto score = [&](qsizetype e, bool fits) {
        if (!fits || e > limit || (e < limit && isContinuation(at(m_b, e))))
            return 0;
        qsizetype i = e;
        while (i < limit && isBlank(at(m_b, i)))
            ++i;
        return (i >= limit || at(m_b, i) == '<') ? 2 : 1;
    };
    const int sb = score(byteEnd, true);
    const int sc = charEnd == byteEnd ? sb : score(charEnd, charsFit);
    if (sb == 0 && sc == 0)
        return -1;
    // For example, "Ñu" (C3 91 75) with length 2 before "<EOR>": the byte reading stops before 'u'
    // and scores 1, while the character reading stops right before '<' and scores 2, so charEnd
    // wins and a character vote is counted.
    if (sb > sc) {
        ++m_byteVotes;
        return byteEnd;
    }
    if (sc > sb) {
        ++m_charVotes;
        return charEnd;
    }
    // Both end right before the next tag: what lies between them is blanks, which belong
    // between fields rather than to the value.
    if (sb == 2)
        return byteEnd;
    // When both score 1, the reading this text has chosen more often wins, bytes on a tie, and
    // again no vote is counted.
    return m_charVotes > m_byteVotes ? charEnd : byteEnd;
}

namespace {

// The name of the tag that begins at `at` ("<" NAME, then ":" or ">"; the name letters,
// digits or "_"), or an empty view when no tag begins there.
QByteArrayView tagAt(QByteArrayView b, qsizetype at)
{
    if (at >= b.size() || b[at] != '<')
        return {};
    qsizetype i = at + 1;
    while (i < b.size()) {
        const uchar c = upper(uchar(b[i]));
        if (c == ':' || c == '>')
            return b.sliced(at + 1, i - at - 1);
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'))
            return {};
        ++i;
    }
    return {};
}

bool sameNames(QByteArrayView a, QByteArrayView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (upper(uchar(a[i])) != upper(uchar(b[i])))
            return false;
    return true;
}

} // namespace

// Tries later <EOR>s as the record's end, nearest first, only while one lies within the value's
// largest possible byte size plus 64 bytes. The first candidate whose counted value ends past
// `eor` and right before a tag decides: it is returned, unless `name` or a field name already in
// the record appears again before that <EOR>, which gives -1.
qsizetype Scanner::countedPast(qsizetype start, qint64 len, qsizetype eor, const Record &r, QByteArrayView name)
{
    // A UTF-8 value of `len` characters takes at most 4 bytes each.
    const qint64 reach = m_enc == Encoding::Utf8 ? len * 4 : len;
    const int byteVotes = m_byteVotes, charVotes = m_charVotes;
    for (qsizetype later = findEor(eor + 5); later >= 0 && later - start <= reach + 64; later = findEor(later + 5)) {
        const qsizetype end = valueEnd(start, len, later);
        // valueEnd casts votes on these trial readings, and restoring the counts leaves only the
        // final reading in next() to vote.
        m_byteVotes = byteVotes; // the reading is voted for when the value is read
        m_charVotes = charVotes;
        // An end of -1, or one that does not pass the first <EOR>, gives no reason to move the
        // record's end.
        if (end <= eor)
            continue;
        qsizetype i = end;
        while (i < later && isBlank(at(m_b, i)))
            ++i;
        if (tagAt(m_b, i).isEmpty())
            continue;
        // A damaged length that happens to end before a tag would take the next record in:
        // what follows the value repeats none of this record's fields.
        bool repeats = false;
        // Visits every '<' between the value's end and the candidate <EOR>, comparing each tag
        // name with the record's names without regard to case.
        for (qsizetype p = i; p < later && !repeats; p = m_b.indexOf('<', p + 1)) {
            if (p < 0)
                break;
            const QByteArrayView next = tagAt(m_b, p);
            repeats = !next.isEmpty() && sameNames(next, name);
            for (const Field &f : r.fields)
                repeats = repeats || (!next.isEmpty() && sameNames(next, f.name));
        }
        return repeats ? -1 : later;
    }
    return -1;
}

// m_pos moves past this record's <EOR> before any field is read, so a field that cannot be read
// sets brokenTag and ends only this record, and the next call still reads the following one.
bool Scanner::next(Record &r)
{
    r.fields.clear();
    r.brokenTag.clear();
    // Text after the last <EOR> is left unread, and position() moves to the end.
    qsizetype eor = m_pos < m_b.size() ? findEor(m_pos) : -1;
    if (eor < 0) {
        m_pos = m_b.size();
        return false;
    }
    // The number is assigned before parsing, so rejected records take a number too.
    r.number = ++m_count;
    qsizetype p = m_pos;
    m_pos = eor + 5;
    const char *d = m_b.data();
    while (p < eor) {
        const void *lt = std::memchr(d + p, '<', size_t(eor - p));
        if (!lt)
            break;
        const qsizetype nameStart = static_cast<const char *>(lt) - d + 1;
        qsizetype i = nameStart;
        while (i < eor && d[i] != ':' && d[i] != '>' && d[i] != '<')
            ++i;
        const QByteArrayView name = m_b.sliced(nameStart, i - nameStart);
        // A '<' or the <EOR> reached before ':' or '>' leaves no usable tag, and an empty name, as
        // in "<<EOR>", is reported as "<".
        if (i >= eor || d[i] == '<') {
            r.brokenTag = name.toByteArray().toUpper();
            if (r.brokenTag.isEmpty())
                r.brokenTag = "<";
            return true;
        }
        if (d[i] == '>') { // a tag without a value (<EOH> or an application mark)
            p = i + 1;
            continue;
        }
        // Length digits.
        qsizetype j = i + 1;
        qint64 len = 0;
        bool digits = false, broken = false;
        // Blanks among the digits are ignored, so "<CALL: 4>" reads 4, while any other byte, such
        // as '-', breaks the length.
        while (j < eor && d[j] != ':' && d[j] != '>') {
            const uchar c = uchar(d[j]);
            if (c >= '0' && c <= '9') {
                digits = true;
                // Past the limit the length is broken; further digits must not overflow it.
                if (!broken) {
                    len = len * 10 + (c - '0');
                    if (len > kMaxLength)
                        broken = true;
                }
            } else if (!isBlank(c)) {
                broken = true;
            }
            ++j;
        }
        if (j < eor && d[j] == ':') { // data-type indicator: letters only
            ++j;
            while (j < eor && d[j] != '>') {
                const uchar c = upper(uchar(d[j]));
                // For example, "<QSO_DATE:8:D>" is kept, while a type holding a digit breaks the
                // field.
                if (c < 'A' || c > 'Z')
                    broken = true;
                ++j;
            }
        }
        // This also rejects a tag with no '>' before the <EOR>, and one such as "<CALL:>" with no
        // digits.
        if (j >= eor || broken || !digits) {
            r.brokenTag = name.toByteArray().toUpper();
            return true;
        }
        const qsizetype start = j + 1;
        qsizetype end = valueEnd(start, len, eor);
        if (end < 0) {
            // ADIF data is counted, not delimited: an <EOR> inside a value (a comment that
            // holds one) is data when the counted value ends right before a tag.
            if (const qsizetype later = countedPast(start, len, eor, r, name); later >= 0) {
                eor = later;
                m_pos = eor + 5;
                // The value is read again with the wider limit, so that this reading casts its
                // vote; countedPast already showed that it ends past the old <EOR>.
                end = valueEnd(start, len, eor);
            }
        }
        if (end < 0) {
            r.brokenTag = name.toByteArray().toUpper();
            return true;
        }
        // The field's views point into m_b. p then jumps past the value and memchr finds the next
        // '<', so a '<' inside a value is never taken as a tag.
        r.fields.push_back({name, m_b.sliced(start, end - start)});
        p = end;
    }
    return true;
}

QString Scanner::text(QByteArrayView value) const
{
    return m_enc == Encoding::Utf8 ? QString::fromUtf8(value) : cp1252::decode(value);
}

// Names are upper-cased as Latin-1 and only the first value of a repeated name is kept, so CALL
// followed by call keeps the CALL value.
QHash<QString, QString> Scanner::values(const Record &r) const
{
    QHash<QString, QString> out;
    for (const Field &f : r.fields) {
        const QString name = QString::fromLatin1(f.name).toUpper();
        if (!out.contains(name))
            out.insert(name, text(f.value));
    }
    return out;
}

std::optional<QHash<QString, QString>> Scanner::messageValues(QByteArray raw, Encoding encoding, QString *error)
{
    // raw is a by-value copy, so appending <EOR> to a message that lacks one leaves the caller's
    // bytes unchanged.
    if (recordEnd(raw, 0) < 0)
        raw.append("<EOR>");
    const Text text = prepare(raw, encoding);
    // The file's header rules apply here too: a message whose first non-blank byte is not '<' and
    // that has no <EOH> yields no record.
    Scanner scanner(text);
    Record r;
    QString why;
    // Only the absence of any record is an error; a record with no fields, such as "<EOR>" alone,
    // returns an empty hash.
    if (!scanner.next(r))
        why = QStringLiteral("Registro sin campos");
    else if (!r.ok())
        why = QStringLiteral("Campo %1 con longitud no válida").arg(QString::fromLatin1(r.brokenTag));
    if (!why.isEmpty()) {
        if (error)
            *error = why;
        return std::nullopt;
    }
    // The values are converted to QStrings before text goes out of scope, so nothing returned
    // points into the scanned bytes.
    return scanner.values(r);
}

} // namespace zvk::adif
