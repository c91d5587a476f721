#pragma once
// Baudot with letters and figures shifts, for RTTY: ITA2's letters and the US teletype's
// figures, the code amateur RTTY stations send.
//
// Encoding: lower case goes out as upper case; a shift code is sent whenever the case
// changes, and figures are announced again after every space, so a receiver that falls
// back to letters on a space (unshift on space) and one that does not read the same text.
// Decoding falls back to letters on a space.
#include <QChar>
#include <QVector>
#include <cstdint>
#include <optional>

namespace zvk::modem::baudot {

inline constexpr uint8_t kLetters = 0x1F;
inline constexpr uint8_t kFigures = 0x1B;

bool canSend(QChar ch);

class Encoder
{
public:
    // The 5-bit codes for one character (shift included); empty when it cannot be sent.
    QVector<uint8_t> encode(QChar ch);
    void reset() { m_figures = false; m_afterSpace = false; }

private:
    bool m_figures = false;
    bool m_afterSpace = false;
};

class Decoder
{
public:
    std::optional<QChar> push(uint8_t code);
    void reset() { m_figures = false; }

private:
    bool m_figures = false;
};

} // namespace zvk::modem::baudot
