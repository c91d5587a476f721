/*
 * Builds, on first use, the code of each of the 256 code-page bytes and a lookup from received
 * codes back to bytes, then encodes characters through the code page and decodes a bit stream one
 * bit at a time. fromText turns the alphabet's strings into bit patterns, and isValidCode admits
 * the extra patterns handed to bytes 128 to 255. Both tables live in one static Tables reached
 * through tables(). Decoder keeps the bits since the last gap and passes each framed run to
 * decodeBits.
 */
#include "radio/modem/varicode.h"

#include "platform/codepage.h"

#include <array>
#include <vector>

namespace zvk::modem::varicode {
namespace {

// The PSK31 alphabet, characters 0 to 127.
const char *const kAscii[128] = {
    "1010101011", "1011011011", "1011101101", "1101110111", "1011101011", "1101011111", "1011101111",
    "1011111101", "1011111111", "11101111", "11101", "1101101111", "1011011101", "11111", "1101110101",
    "1110101011", "1011110111", "1011110101", "1110101101", "1110101111", "1101011011", "1101101011",
    "1101101101", "1101010111", "1101111011", "1101111101", "1110110111", "1101010101", "1101011101",
    "1110111011", "1011111011", "1101111111",
    // ' ' .. '/'
    "1", "111111111", "101011111", "111110101", "111011011", "1011010101", "1010111011", "101111111",
    "11111011", "11110111", "101101111", "111011111", "1110101", "110101", "1010111", "110101111",
    // '0' .. '?'
    "10110111", "10111101", "11101101", "11111111", "101110111", "101011011", "101101011", "110101101",
    "110101011", "110110111", "11110101", "110111101", "111101101", "1010101", "111010111", "1010101111",
    // '@' .. 'O'
    "1010111101", "1111101", "11101011", "10101101", "10110101", "1110111", "11011011", "11111101",
    "101010101", "1111111", "111111101", "101111101", "11010111", "10111011", "11011101", "10101011",
    // 'P' .. '_'
    "11010101", "111011101", "10101111", "1101111", "1101101", "101010111", "110110101", "101011101",
    "101110101", "101111011", "1010101101", "111110111", "111101111", "111111011", "1010111111",
    "101101101",
    // '`' .. 'o'
    "1011011111", "1011", "1011111", "101111", "101101", "11", "111101", "1011011", "101011", "1101",
    "111101011", "10111111", "11011", "111011", "1111", "111",
    // 'p' .. DEL
    "111111", "110111111", "10101", "10111", "101", "110111", "1111011", "1101011", "11011111",
    "1011101", "111010101", "1010110111", "110111011", "1010110101", "1011010111", "1110110101",
};

// Reads the string left to right, shifting each digit in at bit 0, so the first character ends as
// the most significant of `length` bits; any character other than '1' counts as 0. Example: "1011"
// gives bits 0b1011 (11) with length 4.
Code fromText(const char *s)
{
    Code c;
    for (; *s; ++s) {
        c.bits = uint16_t((c.bits << 1) | (*s == '1' ? 1 : 0));
        ++c.length;
    }
    return c;
}

// A pattern is usable when bit 0 and bit length-1 are both 1 and no neighbouring pair of bits is
// 00; the loop tests each pair at positions i and i+1. Example: 0b101 of length 3 passes, while
// 0b1001 of length 4 fails on the pair at bits 1 and 2.
bool isValidCode(uint32_t bits, int length)
{
    if (!(bits & 1) || !(bits >> (length - 1) & 1))
        return false;
    for (int i = 0; i + 1 < length; ++i)
        if (((bits >> i) & 3) == 0)
            return false;
    return true;
}

struct Tables
{
    std::array<Code, 256> codes;
    std::vector<int> decode;   // index (1 << length) | bits -> byte, -1 none

    // The key puts a 1 above the code's top bit so that codes of different lengths never collide:
    // bits 1 of length 1 gives key 3, bits 1 of length 2 gives key 5. With lengths up to 12 every
    // key stays below the table's size.
    Tables() : decode(1 << 14, -1)
    {
        for (int i = 0; i < 128; ++i)
            codes[size_t(i)] = fromText(kAscii[i]);
        for (int i = 0; i < 128; ++i)
            decode[size_t((1 << codes[size_t(i)].length) | codes[size_t(i)].bits)] = i;
        // Bytes 128 upward take, in order, the valid patterns that no byte 0-127 already uses,
        // walking lengths from 1 and, within a length, values from the smallest with its top bit
        // set; the walk stops at byte 255 or after length 12.
        int next = 128;
        for (int length = 1; length <= 12 && next < 256; ++length)
            for (uint32_t bits = 1u << (length - 1); bits < (1u << length) && next < 256; ++bits) {
                const size_t key = (1u << length) | bits;
                if (isValidCode(bits, length) && decode[key] < 0) {
                    codes[size_t(next)] = Code{uint16_t(bits), length};
                    decode[key] = next++;
                }
            }
    }
};

const Tables &tables()
{
    // Built once, on the first call; C++ runs a function-local static's initialisation only once,
    // even with concurrent callers.
    static const Tables t;
    return t;
}

} // namespace

Code encodeByte(uint8_t byte)
{
    return tables().codes[byte];
}

std::optional<Code> encode(QChar ch)
{
    // A result other than exactly one byte, or a '?' for a character that is not itself '?', is
    // taken to mean the code page cannot hold the character.
    const QByteArray b = cp1252::encode(QString(ch));
    if (b.size() != 1 || (b[0] == '?' && ch != QLatin1Char('?')))
        return std::nullopt;
    return encodeByte(uint8_t(b[0]));
}

std::optional<uint8_t> decodeBits(uint32_t bits, int length)
{
    // Lengths outside 1-12 are turned away before indexing, which keeps the key inside the decode
    // table.
    if (length <= 0 || length > 12)
        return std::nullopt;
    const int v = tables().decode[size_t((1u << length) | bits)];
    if (v < 0)
        return std::nullopt;
    return uint8_t(v);
}

std::optional<QChar> Decoder::push(int bit)
{
    if (bit) {
        m_bits = (m_bits << 1) | 1;
        ++m_length;
        m_lastZero = false;
        if (m_length > 12)   // no code is this long (a steady carrier or noise)
            m_framed = false;
        return std::nullopt;
    }
    if (m_lastZero) {
        // Second 0 of a gap: the code ended before the first one. Only a code with a gap
        // on both sides is a character.
        std::optional<QChar> out;
        // m_length also counts the first 0 of the gap, so the code is m_bits without its lowest
        // bit and is m_length-1 long. Example: bits 1,0,0 give m_bits 0b10 and length 2, so the
        // code 1 of length 1 is looked up. A length of 1 means the gap had no code before it.
        if (m_framed && m_length > 1) {
            if (auto byte = decodeBits(m_bits >> 1, m_length - 1)) {
                const char c = char(*byte);
                out = cp1252::decode(QByteArrayView(&c, 1)).at(0);
            }
        }
        // After any gap the decoder is framed and starts a fresh code, whether or not a character
        // came out.
        m_bits = 0;
        m_length = 0;
        m_framed = true;
        return out;
    }
    // A first 0 may lie inside a code or open a gap, so it is held until the next bit decides
    // which.
    m_bits <<= 1;
    ++m_length;
    m_lastZero = true;
    return std::nullopt;
}

// Framing is cleared as well, so the first code after a reset is dropped unless a gap comes before
// it.
void Decoder::reset()
{
    m_bits = 0;
    m_length = 0;
    m_lastZero = false;
    m_framed = false;
}

} // namespace zvk::modem::varicode
