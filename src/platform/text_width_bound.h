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

    // Fills the advances of the printable ASCII and Latin-1 characters, the log's usual
    // ones, at once.
    void fillCommon()
    {
        for (char16_t u = 0x20; u < 0x100; ++u)
            if (u < 0x7F || u >= 0xA0)
                if (m_advance[u] < 0)
                    m_advance[u] = m_fm.horizontalAdvance(QChar(u));
    }

    // As of(), from the advances filled so far only, filling none: it may be asked from
    // several threads at once while of() is not. nullopt as of() gives it, or with
    // *unfilled set for a text with a character whose advance is not filled yet.
    std::optional<qreal> filledOf(const QString &text, bool *unfilled) const
    {
        *unfilled = false;
        qreal sum = 0;
        for (const QChar ch : text) {
            const char16_t u = ch.unicode();
            if (u < 0x20 || u >= kChars)
                return std::nullopt;
            const qreal a = m_advance[u];
            if (a < 0) {
                *unfilled = true;
                return std::nullopt;
            }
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
