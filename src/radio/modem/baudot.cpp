#include "radio/modem/baudot.h"

namespace zvk::modem::baudot {
namespace {

// Index: the 5-bit code, first bit sent in bit 0. 0 = nothing printable in that case.
// The figures are the US teletype's, as amateur RTTY stations use them: $ at 9, ' at 11,
// " at 17, ; at 30, and the bell at 5 (not printed here); ITA2's + and = have no place.
const char kLetterCase[32] = {0,   'E', '\n', 'A', ' ', 'S', 'I', 'U', '\r', 'D', 'R',
                              'J', 'N', 'F',  'C', 'K', 'T', 'Z', 'L', 'W',  'H', 'Y',
                              'P', 'Q', 'O',  'B', 'G', 0,   'M', 'X', 'V',  0};
const char kFigureCase[32] = {0,   '3', '\n', '-', ' ', 0,   '8', '7', '\r', '$', '4',
                              '\'', ',', '!',  ':', '(', '5', '"', ')', '2',  '#', '6',
                              '0', '1', '9',  '?', '&', 0,   '.', '/', ';',  0};

struct Place
{
    uint8_t code;
    bool figures;
    bool both;   // space, CR, LF: the same in both cases
};

std::optional<Place> find(QChar ch)
{
    const char16_t u = ch.toUpper().unicode();
    if (u == 0 || u > 127)
        return std::nullopt;
    for (uint8_t i = 0; i < 32; ++i) {
        const bool l = kLetterCase[i] == char(u), f = kFigureCase[i] == char(u);
        if (l || f)
            return Place{i, !l, l && f};
    }
    return std::nullopt;
}

} // namespace

bool canSend(QChar ch)
{
    return find(ch).has_value();
}

QVector<uint8_t> Encoder::encode(QChar ch)
{
    const auto p = find(ch);
    if (!p)
        return {};
    QVector<uint8_t> out;
    if (!p->both) {
        if (p->figures && (!m_figures || m_afterSpace))
            out.append(kFigures);
        else if (!p->figures && m_figures)
            out.append(kLetters);
        m_figures = p->figures;
    }
    out.append(p->code);
    m_afterSpace = p->code == 4;
    return out;
}

std::optional<QChar> Decoder::push(uint8_t code)
{
    code &= 0x1F;
    if (code == kLetters) {
        m_figures = false;
        return std::nullopt;
    }
    if (code == kFigures) {
        m_figures = true;
        return std::nullopt;
    }
    const char c = m_figures ? kFigureCase[code] : kLetterCase[code];
    if (code == 4)
        m_figures = false;
    if (!c)
        return std::nullopt;
    return QChar(QLatin1Char(c));
}

} // namespace zvk::modem::baudot
