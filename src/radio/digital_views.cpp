/*
 * Widget-free rules for the digital-modes window, plus AudioSpan. AudioSpan's setters clamp their
 * input and then call follow(), which moves the base only when the marker leaves the span's inner
 * band, so base, span and marker stay consistent after any call.
 */
#include "radio/digital_views.h"

#include "core/config_store.h"
#include "platform/numbers.h"
#include "radio/rig_modes.h"

#include <algorithm>
#include <cmath>

namespace zvk::digiview {

QString displayItemText(int item)
{
    static const char *const texts[kDisplayItems] = {"FFT", "WaterFall", "Sync", "Wave"};
    return item >= 0 && item < kDisplayItems ? QString::fromLatin1(texts[item]) : QString();
}

DisplayType displayTypeOf(int item)
{
    switch (item) {
    case 0:
        return {0, 0};
    case 2:
        return {2, 1};
    case 3:
        return {2, 2};
    default:
        // Item 1 and any unknown index both give the waterfall.
        return {1, 0};
    }
}

int squelchStep(int wSQLevel)
{
    // 2500 gives 25, which is held to 20; any negative level gives 0.
    const double p = std::nearbyint(double(wSQLevel) / 100.0);
    return int(std::clamp(p, 0.0, 20.0));
}

quint32 sidebandOf(int wMode)
{
    switch (wMode) {
    case 5: // RTTY, MFSK and QPSK on the lower sideband
    case 7:
    case 9:
        return rigmode::kLsb;
    case 6:
    case 8:
    case 10:
        return rigmode::kUsb;
    default:
        return 0;
    }
}

void AudioSpan::setSpan(int hz)
{
    m_span = std::clamp(hz, kMinSpan, kMaxSpan);
    // Keeps base + span within kTopHz: base 3000 with a span of 3000 becomes base 1000.
    m_base = std::clamp(m_base, 0, kTopHz - m_span);
    follow();
}

void AudioSpan::setMarker(int hz)
{
    m_marker = std::clamp(hz, 0, kTopHz);
    follow();
}

void AudioSpan::follow()
{
    const int edge = m_span / 20;
    if (m_marker >= m_base + edge && m_marker <= m_base + m_span - edge)
        return;
    // A span of 3000 gives an edge of 150; a marker at 3000 asks for base 1500, which is clamped
    // to 1000.
    m_base = std::clamp(m_marker - m_span / 2, 0, kTopHz - m_span);
}

int AudioSpan::hzAt(int x, int pixels) const
{
    if (pixels <= 0)
        return m_base;
    // x 400 of 800 pixels, with base 0 and span 3000, gives 1500 Hz.
    return m_base + int(std::lround(double(x) * m_span / pixels));
}

int AudioSpan::xOf(double hz, int pixels) const
{
    if (pixels <= 0)
        return 0;
    return int(std::lround((hz - m_base) * pixels / m_span));
}

std::optional<QRect> storedGeometry(const ConfigStore &cfg)
{
    const auto h = toInt32(cfg.leekey(QString::fromLatin1(kKeyHeight)));
    const auto w = toInt32(cfg.leekey(QString::fromLatin1(kKeyWidth)));
    const auto t = toInt32(cfg.leekey(QString::fromLatin1(kKeyTop)));
    const auto l = toInt32(cfg.leekey(QString::fromLatin1(kKeyLeft)));
    // One missing or non-numeric key discards all four values.
    if (!h || !w || !t || !l)
        return std::nullopt;
    return QRect(*l, *t, *w, *h);
}

std::optional<int> storedLevel(const ConfigStore &cfg)
{
    return toInt32(cfg.leekey(QString::fromLatin1(kKeyPwr)));
}

} // namespace zvk::digiview
