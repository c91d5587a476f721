#pragma once
// Upper bounds of text widths from per-character advances, to find the widest of many
// texts while measuring only a few of them.
#include <QFont>
#include <QFontMetricsF>
#include <QString>
#include <array>
#include <optional>

namespace zvk {

// An upper bound of a text's width from its characters' own advances, for texts of
// Latin characters (the log's calls, numbers, names and comments); nullopt for texts the
// sum cannot bound (controls, combining marks, other scripts, surrogates), which are
// measured whole. Kerning only narrows a text, so the sum is never below the text's width;
// the width is rounded to whole pixels.
class WidthBound
{
public:
    explicit WidthBound(const QFont &font) : m_fm(font) { m_advance.fill(-1); }

    std::optional<qreal> of(const QString &text)
    {
        qreal sum = 0;
        for (const QChar ch : text) {
            const char16_t u = ch.unicode();
            if (u < 0x20 || u >= kChars)
                return std::nullopt;
            qreal &a = m_advance[u];
            if (a < 0)
                a = m_fm.horizontalAdvance(ch);
            sum += a;
        }
        return sum;
    }

private:
    static constexpr char16_t kChars = 0x300;
    QFontMetricsF m_fm;
    std::array<qreal, kChars> m_advance;
};

} // namespace zvk
