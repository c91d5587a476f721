/*
 * Converts between UTF-16 text and Windows-1252 bytes: 0x00..0x7F and 0xA0..0xFF stand for the
 * same code point, 0x80..0x9F go through a 32-entry table, and a character with no byte becomes
 * '?'. Encoding writes one byte per UTF-16 unit, except that a well-formed surrogate pair becomes
 * a single '?'. decodeAuto drops a UTF-8 or UTF-16 byte-order mark before decoding, and upper
 * capitalises only where the capital can still be written back.
 */
#include "platform/codepage.h"

#include <QStringDecoder>
#include <array>

namespace zvk::cp1252 {
namespace {

// Unicode code points of bytes 0x80..0x9F; 0 marks a byte with no character (kept as the C1 control).
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Outside the pass-through ranges the position of the table match gives the byte, so a match at
// index 4 gives 0x84; no match gives '?'.
inline char encodeChar(char16_t u)
{
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return char(u);
    for (int i = 0; i < 32; ++i)
        if (kHigh[size_t(i)] == u)
            return char(0x80 + i);
    return '?';
}

} // namespace

// Grows `out` by one byte per unit, then truncates to the bytes written, since a pair of units can
// give one byte; a lone surrogate reaches encodeChar and becomes '?'.
void appendEncoded(QByteArray &out, QStringView text)
{
    const char16_t *src = reinterpret_cast<const char16_t *>(text.utf16());
    const qsizetype n = text.size();
    const qsizetype base = out.size();
    out.resize(base + n);
    char *dst = out.data() + base;
    qsizetype w = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = src[i];
        if (u < 0x80) {
            dst[w++] = char(u);
        } else if (QChar::isHighSurrogate(u) && i + 1 < n && QChar::isLowSurrogate(src[i + 1])) {
            dst[w++] = '?'; // one character outside the code page, one '?'
            ++i;
        } else {
            dst[w++] = encodeChar(u);
        }
    }
    out.truncate(base + w);
}

// Any surrogate unit, paired or lone, fails the call, so on success dst[i] always belongs to
// text[i]; a failure leaves the bytes before it written.
bool encodeUnitsChecked(char *dst, QStringView text)
{
    const char16_t *src = reinterpret_cast<const char16_t *>(text.utf16());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = src[i];
        if (u < 0x80) {
            if (u == u'\r' || u == u'\n')
                return false;
            dst[i] = char(u);
        } else if (u >= 0xD800 && u < 0xE000) {
            return false;
        } else {
            dst[i] = encodeChar(u);
        }
    }
    return true;
}

QByteArray encode(QStringView text)
{
    QByteArray out;
    // Reserving the full size lets appendEncoded's resize fit without a further allocation.
    out.reserve(text.size());
    appendEncoded(out, text);
    return out;
}

void decodeTo(char16_t *dst, QByteArrayView bytes)
{
    const unsigned char *src = reinterpret_cast<const unsigned char *>(bytes.data());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const unsigned char b = src[i];
        dst[i] = (b >= 0x80 && b < 0xA0) ? kHigh[size_t(b - 0x80)] : char16_t(b);
    }
}

QString decode(QByteArrayView bytes)
{
    // Left unfilled because decodeTo writes every unit, one per byte.
    QString out(bytes.size(), Qt::Uninitialized);
    decodeTo(reinterpret_cast<char16_t *>(out.data()), bytes);
    return out;
}

QString decodeAuto(QByteArrayView bytes)
{
    // A two-byte file holding only FF FE or FE FF decodes to an empty string.
    if (bytes.size() >= 3 && uchar(bytes[0]) == 0xEF && uchar(bytes[1]) == 0xBB && uchar(bytes[2]) == 0xBF)
        return QString::fromUtf8(bytes.sliced(3));
    if (bytes.size() >= 2 && uchar(bytes[0]) == 0xFF && uchar(bytes[1]) == 0xFE) {
        QStringDecoder d(QStringDecoder::Utf16LE);
        return d(bytes.sliced(2));
    }
    if (bytes.size() >= 2 && uchar(bytes[0]) == 0xFE && uchar(bytes[1]) == 0xFF) {
        QStringDecoder d(QStringDecoder::Utf16BE);
        return d(bytes.sliced(2));
    }
    // Without a mark the bytes are taken as Windows-1252, so UTF-8 without a mark is read byte by
    // byte.
    return decode(bytes);
}

// '?' is tested apart because encodeChar also returns '?' for a character it cannot hold.
bool holds(QChar c)
{
    return c == QLatin1Char('?') || encodeChar(c.unicode()) != '?';
}

// Works per UTF-16 unit, so the length stays; µ is held but its capital Greek Mu is not, so µ
// stays as it is.
QString upper(QStringView text)
{
    QString out = text.toString();
    for (QChar &c : out) {
        const QChar u = c.toUpper();
        if (u != c && (holds(u) || !holds(c)))
            c = u;
    }
    return out;
}

} // namespace zvk::cp1252
