/*
 * Maps characters of a single- or double-byte set to indices and indices to varicode bit patterns,
 * and back. A table of all codes is built once on first use and sorted ascending, so codes can be
 * found by binary search. Charset turns a QChar into bytes through a Qt codec or the code page,
 * then into an index; textOf runs the same path in reverse. Decoder frames a received bit stream
 * on "00" gaps and looks each code up in the table.
 */
#include "radio/modem/mbcs.h"

#include "platform/codepage.h"
#include "radio/modem/varicode.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <algorithm>
#include <array>
#include <vector>

namespace zvk::modem::mbcs {
namespace {

struct Tables
{
    // Each longer run carries one more leading bit, so a shorter code always has a smaller value,
    // and generating in order keeps the list sorted; that sorting is what makes lower_bound work.
    std::vector<uint32_t> codes;           // index -> code (with its leading 1), ascending
    std::array<uint16_t, 256> indexOfByte{};
    std::array<uint8_t, 256> byteOfIndex{};
};

const Tables &tables()
{
    static const Tables t = [] {
        Tables t;
        // Every run that starts with 1 and holds no "00", length by length in ascending
        // order; those that end with 1 are codes.
        std::vector<uint32_t> runs{1};
        // One length per pass until kLastIndex + 1 codes exist.
        while (t.codes.size() <= kLastIndex) {
            for (uint32_t r : runs)
                if ((r & 1) && t.codes.size() <= kLastIndex)
                    t.codes.push_back(r);
            std::vector<uint32_t> longer;
            longer.reserve(runs.size() * 2);
            for (uint32_t r : runs) {
                // A 0 is appended only after a 1, so no run ever holds "00".
                if (r & 1)
                    longer.push_back(r << 1);
                longer.push_back((r << 1) | 1);
            }
            runs.swap(longer);
        }
        // The single bytes keep their PSK varicode: the 256 shortest codes.
        for (int b = 0; b < 256; ++b) {
            const auto code = varicode::encodeByte(uint8_t(b));
            // Sets the top bit of the code's length so the value has the same form as the table's
            // entries.
            const uint32_t withLead = code.bits | (1u << (code.length - 1));
            const auto at = std::lower_bound(t.codes.begin(), t.codes.end(), withLead);
            const auto index = uint16_t(at - t.codes.begin());
            t.indexOfByte[size_t(b)] = index;
            if (index < 256)
                t.byteOfIndex[index] = uint8_t(b);
        }
        return t;
    }();
    return t;
}

// Bit length: 0b1011 gives 4, and 0 gives 0.
int lengthOf(uint32_t v)
{
    int n = 0;
    for (; v; v >>= 1)
        ++n;
    return n;
}

// The Japanese set's exchange of index ranges (its own inverse).
uint32_t swapJapanese(uint32_t index)
{
    struct Pair
    {
        uint32_t a, b, length;
    };
    // An index inside [a, a + length) moves to the same offset from b, and one inside [b, b +
    // length) moves back; for example 0x0080 maps to 0x021F and 0x021F maps to 0x0080.
    static constexpr Pair kPairs[] = {{0x0080, 0x021F, 0x54}, {0x00D4, 0x0280, 0x57}, {0x1840, 0x4840, 0x1740}};
    for (const auto &p : kPairs) {
        if (index >= p.a && index < p.a + p.length)
            return index - p.a + p.b;
        if (index >= p.b && index < p.b + p.length)
            return index - p.b + p.a;
    }
    return index;
}

QString codecNameOf(int charset)
{
    switch (charset) {
    case kShiftJisCharset:
        return QStringLiteral("Shift_JIS");
    case kHangeulCharset:
        return QStringLiteral("windows-949");
    case kGb2312Charset:
        return QStringLiteral("GBK");
    case kBig5Charset:
        return QStringLiteral("Big5");
    default:
        return {};
    }
}

} // namespace

Code codeOf(uint32_t index)
{
    // Indices above kLastIndex are clamped to the last code.
    const uint32_t bits = tables().codes[std::min(index, kLastIndex)];
    return Code{bits, lengthOf(bits)};
}

std::optional<uint32_t> indexOf(uint32_t bits)
{
    const auto &codes = tables().codes;
    const auto at = std::lower_bound(codes.begin(), codes.end(), bits);
    if (at == codes.end() || *at != bits)
        return std::nullopt;
    return uint32_t(at - codes.begin());
}

std::optional<uint32_t> indexOfCharacter(uint32_t character, bool japanese)
{
    uint32_t index;
    if (character < 0x100) {
        index = tables().indexOfByte[character];
    } else {
        const uint32_t first = character >> 8, second = character & 0xFF;
        // For example 0x8140 gives index 0x100, 0x8240 gives 0x1C0, and 0xFEFF gives 0x100 + 125 *
        // 192 + 0xBF = 0x5F7F.
        if (first < 0x81 || first > 0xFE || second < 0x40)
            return std::nullopt;
        index = 0x100 + (first - 0x81) * 192 + (second - 0x40);
    }
    // ASCII indices below 0x80 are never exchanged.
    return japanese && index >= 0x80 ? swapJapanese(index) : index;
}

std::optional<uint32_t> characterOfIndex(uint32_t index, bool japanese)
{
    if (index > kLastIndex)
        return std::nullopt;
    if (japanese && index >= 0x80)
        index = swapJapanese(index);
    if (index < 0x100)
        return tables().byteOfIndex[index];
    const uint32_t i = index - 0x100;
    // Inverse of the double-byte formula: i / 192 picks the first byte and i % 192 the second.
    return ((0x81 + i / 192) << 8) | (0x40 + i % 192);
}

Charset::Charset(int charset) : m_number(charset)
{
    const QString name = codecNameOf(charset);
    // The code page is used when the set has no codec name or Qt cannot build an encoder for it.
    if (!name.isEmpty() && QStringEncoder(name.toLatin1().constData()).isValid())
        m_name = name;
    else
        m_name = QStringLiteral("windows-1252");
}

std::optional<uint32_t> Charset::indexOf(QChar ch) const
{
    if (m_name == QLatin1String("windows-1252")) {
        const QByteArray b = cp1252::encode(QString(ch));
        // A '?' output for any character other than '?' is taken as unconvertible.
        if (b.size() != 1 || (b[0] == '?' && ch != QLatin1Char('?')))
            return std::nullopt;
        return indexOfCharacter(uint8_t(b[0]), false);
    }
    QStringEncoder encoder(m_name.toLatin1().constData());
    const QByteArray b = encoder.encode(QString(ch));
    if (encoder.hasError() || b.isEmpty() || b.size() > 2 || (b == "?" && ch != QLatin1Char('?')))
        return std::nullopt;
    const uint32_t character = b.size() == 1 ? uint8_t(b[0]) : (uint32_t(uint8_t(b[0])) << 8) | uint8_t(b[1]);
    return indexOfCharacter(character, japanese());
}

QString Charset::textOf(uint32_t index) const
{
    const auto character = characterOfIndex(index, japanese());
    if (!character)
        return {};
    QByteArray bytes;
    if (*character >= 0x100)
        bytes.append(char(*character >> 8));
    bytes.append(char(*character & 0xFF));
    // The code page has only single bytes, so a double-byte index yields empty text.
    if (m_name == QLatin1String("windows-1252"))
        return bytes.size() == 1 ? cp1252::decode(bytes) : QString();
    QStringDecoder decoder(m_name.toLatin1().constData());
    const QString text = decoder.decode(bytes);
    return decoder.hasError() ? QString() : text;
}

std::optional<uint32_t> Decoder::push(int bit)
{
    bit &= 1;
    // At the second 0, m_bits holds the code followed by the first 0 of the gap, hence the shift
    // by one. The first run after a reset or an overflow is dropped, because it may have started
    // mid-code.
    if (bit == 0 && m_lastZero) {
        // "00": what came before the first 0 is a code.
        std::optional<uint32_t> out;
        if (m_length > 1 && m_framed)
            out = mbcs::indexOf(m_bits >> 1);
        if (m_length > 0 || !m_framed)
            m_framed = true;
        m_bits = 0;
        m_length = 0;
        return out;
    }
    m_lastZero = bit == 0;
    // Extra zeros after a gap are skipped, so a new code always starts with its 1.
    if (m_length == 0 && bit == 0)
        return std::nullopt;
    m_bits = (m_bits << 1) | uint32_t(bit);
    // 23 bits are a code plus the first 0 of its gap.
    if (++m_length > 23) {   // longer than any code: wait for the next gap
        m_framed = false;
        m_bits = 0;
        m_length = 0;
    }
    return std::nullopt;
}

void Decoder::reset()
{
    m_bits = 0;
    m_length = 0;
    m_lastZero = false;
    m_framed = false;
}

} // namespace zvk::modem::mbcs
