#pragma once
// PSK varicode: each character of the system's code page (Windows-1252) is a run of bits
// that starts and ends with 1 and holds no two 0s in a row; characters are separated by
// "00". Codes 0-127 are the published PSK31 alphabet; 128-255 take the remaining valid
// codes in order of length, then value.
#include <QChar>
#include <QString>
#include <cstdint>
#include <optional>

namespace zvk::modem::varicode {

struct Code
{
    uint16_t bits = 0;   // the code, first bit sent = most significant of `length`
    int length = 0;
};

// Code of one byte of the code page.
Code encodeByte(uint8_t byte);
// Code of a character; nullopt when the code page cannot hold it.
std::optional<Code> encode(QChar ch);
// Byte of a received code (without its "00"), nullopt when it is no code.
std::optional<uint8_t> decodeBits(uint32_t bits, int length);

// Bit-serial decoder: feed bits, get a character whenever a gap "00" ends one that
// began after a gap.
class Decoder
{
public:
    std::optional<QChar> push(int bit);
    void reset();

private:
    uint32_t m_bits = 0;
    int m_length = 0;
    bool m_lastZero = false;
    bool m_framed = false;   // a gap has been seen since the last reset or overlong code
};

} // namespace zvk::modem::varicode
