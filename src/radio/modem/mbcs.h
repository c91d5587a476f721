#pragma once
// Text of the four experimental modes: one varicode for single-byte and double-byte
// character sets (Japanese, Korean, Chinese), so a double-byte character is one code.
//
// Every character of the set has an index: bytes 0x00-0xFF their own value (ASCII and the
// single bytes), double-byte characters 0x8140-0xFEFF (second byte 0x40 or above)
// 0x100 + (first - 0x81) * 192 + (second - 0x40), up to 0x5F7F. Index i is sent as the
// i-th varicode in order of length, then value (codes start and end with 1 and hold no
// "00"; characters are separated by "00"), so the ASCII indices are exactly the PSK31
// alphabet. With the Japanese set, Hiragana, Katakana and the rarer Kanji rows trade places
// with less used indices so the common ones get short codes.
//
// The character set is the modem's wCharset, a Windows character-set number: 0 (ANSI,
// here the program's code page Windows-1252), 128 Shift-JIS, 129 Korean, 134 simplified
// and 136 traditional Chinese. A set this system cannot convert falls back to the code page.
#include <QChar>
#include <QString>
#include <cstdint>
#include <optional>

namespace zvk::modem::mbcs {

inline constexpr int kAnsiCharset = 0;
inline constexpr int kShiftJisCharset = 128;
inline constexpr int kHangeulCharset = 129;
inline constexpr int kGb2312Charset = 134;
inline constexpr int kBig5Charset = 136;
inline constexpr uint32_t kLastIndex = 0x5F7F;

struct Code
{
    uint32_t bits = 0;   // first bit sent = most significant of `length`
    int length = 0;
};

// The index-th code; index <= kLastIndex.
Code codeOf(uint32_t index);
// Index of a received code (without its "00"); nullopt when it is no code of the table.
std::optional<uint32_t> indexOf(uint32_t bits);

// Character (a byte 0x00-0xFF or a double byte 0x8140-0xFEFF) to index and back.
std::optional<uint32_t> indexOfCharacter(uint32_t character, bool japanese);
std::optional<uint32_t> characterOfIndex(uint32_t index, bool japanese);

// A character set by its Windows number.
class Charset
{
public:
    explicit Charset(int charset = kAnsiCharset);
    int number() const { return m_number; }
    bool japanese() const { return m_number == kShiftJisCharset; }
    // Name of the conversion in use ("windows-1252" when the set falls back).
    QString name() const { return m_name; }
    // Index of a character; nullopt when the set cannot hold it.
    std::optional<uint32_t> indexOf(QChar ch) const;
    // Text of a received index (empty when the set has no character there).
    QString textOf(uint32_t index) const;

private:
    int m_number;
    QString m_name;
};

// Bit-serial decoder: an index whenever a gap "00" ends a code that began after a gap.
class Decoder
{
public:
    std::optional<uint32_t> push(int bit);
    void reset();

private:
    uint32_t m_bits = 0;
    int m_length = 0;
    bool m_lastZero = false;
    bool m_framed = false;
};

} // namespace zvk::modem::mbcs
