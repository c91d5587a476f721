#include "radio/rig_modes.h"

#include <array>

namespace zvk::rigmode {

namespace {

struct Entry
{
    quint32 bits;
    const char *text;
    const char *hamlib;
};

// Both CW rows show "CW"; since lookups take the first match, and bitForButton skips kCwR, the
// text "CW" maps to kCw.
constexpr std::array<Entry, 8> kTable{{
    {kCw, "CW", "CW"},
    {kCwR, "CW", "CWR"},
    {kUsb, "USB", "USB"},
    {kLsb, "LSB", "LSB"},
    {kDigU, "DIG/U", "PKTUSB"},
    {kDigL, "DIG/L", "PKTLSB"},
    {kAm, "AM", "AM"},
    {kFm, "FM", "FM"},
}};

} // namespace

QString nombremodo(quint32 bits)
{
    for (const Entry &e : kTable)
        if (e.bits == bits)
            return QString::fromLatin1(e.text);
    // Any unknown value shows as "FSK", including kOther (0) and a word with several bits set.
    return QStringLiteral("FSK");
}

std::optional<quint32> bitForButton(const QString &text)
{
    // CW is written as the plain CW bit; the reverse one is only ever read.
    for (const Entry &e : kTable)
        if (e.bits != kCwR && text == QLatin1String(e.text))
            return e.bits;
    return std::nullopt;
}

quint32 fromHamlib(const QString &mode)
{
    for (const Entry &e : kTable)
        if (mode == QLatin1String(e.hamlib))
            return e.bits;
    // For example, "RTTY" gives kOther, which nombremodo shows as FSK and toHamlib refuses.
    return kOther;
}

std::optional<QString> toHamlib(quint32 bits)
{
    for (const Entry &e : kTable)
        if (e.bits == bits)
            return QString::fromLatin1(e.hamlib);
    return std::nullopt;
}

} // namespace zvk::rigmode
