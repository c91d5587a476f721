/*
 * Builds the preset chooser's items from two frequency tables and turns a chosen item back into a
 * frequency, band and mode. The item text is the only link between them, so presetOf depends on
 * the exact format items() writes. The memory helpers read and write "M<n>" keys through
 * ConfigStore and check the stored text when it is loaded.
 */
#include "radio/frequency_presets.h"

#include "core/config_store.h"
#include "platform/numbers.h"
#include "core/band_plan.h"

#include <array>
#include <cmath>

namespace zvk::presets {

namespace {

constexpr std::array<int, 12> kPsk{1807, 3580, 7030, 7070, 10135, 14070,
                                   18100, 21070, 24920, 27365, 27375, 28120};
constexpr std::array<int, 38> kRtty{
    1800,  1830,  1840,  3520,  3525,  3570,  3590,  3600,  3620,  3630,  7020,  7025,  7035,
    7040,  7045,  7050,  7080,  7100,  10120, 10140, 10150, 14060, 14080, 14100, 14120, 18110,
    21060, 21080, 21100, 21120, 21150, 24910, 24930, 28050, 28060, 28080, 28100, 28150};

} // namespace

const QStringList &items()
{
    // Built once, on the first call: the prompt first, then every kPsk entry as "<kHz>.000 BPSK",
    // then every kRtty entry as "<kHz>.000 RTTY".
    static const QStringList list = [] {
        QStringList l{QString::fromUtf8(kPrompt)};
        for (int f : kPsk)
            l << QStringLiteral("%1.000 BPSK").arg(f);
        for (int f : kRtty)
            l << QStringLiteral("%1.000 RTTY").arg(f);
        return l;
    }();
    return list;
}

std::optional<Preset> presetOf(const QString &item)
{
    // The item's text without its mode word (the last 9 characters are ".000 BPSK" or
    // ".000 RTTY"), read as a number.
    if (item.size() <= 9)
        return std::nullopt;
    // For "14070.000 BPSK" this leaves "14070".
    const auto value = toReal(item.left(item.size() - 9));
    if (!value || !std::isfinite(*value))
        return std::nullopt;
    Preset p;
    p.khz = roundHalfEven(*value);
    p.band = bandplan::bandForKhz(p.khz);
    // Any item not ending in RTTY, BPSK items included, gives "PSK".
    p.mode = item.endsWith(QLatin1String("RTTY")) ? QStringLiteral("RTTY") : QStringLiteral("PSK");
    return p;
}

QString memoryBand(qint64 khz)
{
    return bandplan::bandForKhz(khz);
}

bool isMemoryText(const QString &text)
{
    if (text.isEmpty() || text.size() > 6)
        return false;
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

// n is not range-checked; 7 gives "M7".
QString memoryKey(int n) { return QStringLiteral("M%1").arg(n); }

QString loadMemory(const ConfigStore &store, int n)
{
    const QString v = store.leekey(memoryKey(n));
    // Stored text that is not 1 to 6 ASCII digits reads as an empty memory.
    return isMemoryText(v) ? v : QString();
}

bool saveMemory(ConfigStore &store, int n, const QString &text)
{
    return store.grabakey(memoryKey(n), text);
}

} // namespace zvk::presets
