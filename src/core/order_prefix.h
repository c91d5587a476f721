#pragma once
// A 64-bit number that orders texts as their UTF-16 comparison does, as far as their
// first 8 characters go: texts with different numbers compare as their numbers, texts
// with equal numbers need the full comparison. Sorting large lists on these numbers
// first spares most string comparisons (and the memory reads they cost).
//
// Each of the first 8 characters becomes one byte (its code, or 0xFF from the first
// character at or above 0xFF on, which keeps the order); shorter texts are padded with 0.
#include <QStringView>

namespace zvk {

namespace detail {
// Up to 8 characters of `s` as 8 bytes; `saturated` carries over from an earlier chunk.
inline quint64 orderChunk(QStringView s, bool &saturated)
{
    quint64 key = 0;
    for (int i = 0; i < 8; ++i) {
        unsigned b = 0;
        if (saturated) {
            b = 0xFF;
        } else if (i < s.size()) {
            const char16_t u = s[i].unicode();
            if (u >= 0xFF) {
                saturated = true;
                b = 0xFF;
            } else {
                b = u;
            }
        }
        key = (key << 8) | b;
    }
    return key;
}
} // namespace detail

inline quint64 orderPrefix(QStringView s)
{
    bool saturated = false;
    return detail::orderChunk(s, saturated);
}

} // namespace zvk

namespace zvk {

// The same over the first 16 characters: `high` is orderPrefix of the text, `low` that of
// its characters 8..15 (all 0xFF once a character at or above 0xFF came). A text that is
// `exact` (at most 16 characters, none at or above 0xFF) is told apart from another exact
// text by (high, low, length) alone; among texts with equal (high, low), an exact one is
// shorter than, and orders before, one that is not.
struct OrderKey16
{
    quint64 high = 0;
    quint64 low = 0;
    bool exact = false;
};

inline OrderKey16 orderKey16(QStringView s)
{
    OrderKey16 k;
    bool saturated = false;
    k.high = detail::orderChunk(s, saturated);
    k.low = detail::orderChunk(s.size() > 8 ? s.sliced(8) : QStringView(), saturated);
    k.exact = !saturated && s.size() <= 16;
    return k;
}

} // namespace zvk
