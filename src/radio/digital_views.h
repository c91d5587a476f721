#pragma once
// Rules of the digital-modes window's views and settings that need no widgets: the display
// types, the squelch step a meter click leaves, the rig sideband of a digital mode, the
// audio span a view shows and the window's stored geometry and transmit level.
#include <QRect>
#include <QString>
#include <QtGlobal>
#include <optional>

namespace zvk {
class ConfigStore;
}

namespace zvk::digiview {

// The display-type chooser's items ("FFT", "WaterFall", "Sync", "Wave").
inline constexpr int kDisplayItems = 4;
QString displayItemText(int item);
// View types: 0 spectrum, 1 waterfall, 2 the demodulator's wave; collect types of the
// modem: 0 spectrum only, 1 sync, 2 wave.
struct DisplayType
{
    int viewType = 1;
    int collectType = 0;
};
// The view and collect types of a chooser item (an item outside the list: the waterfall).
DisplayType displayTypeOf(int item);

// The squelch slider's step for the modem's squelch level (hundredths of a dB): the level
// over 100 rounded to the nearest step, halves to even (1250 -> 12, 1350 -> 14), kept
// within the slider's 0..20.
int squelchStep(int wSQLevel);

// The rig mode bit a digital mode (the modem's mode number) puts the rig in: LSB or USB
// for the modes that need one, 0 for those that leave the rig alone.
quint32 sidebandOf(int wMode);

// Audio frequencies across a view of `pixels` width: a span of `span` Hz starting at
// `base` Hz, within 0..kTopHz. The span follows the marker: it stays put while the marker
// is inside it (away from its edges by a twentieth of the span) and is centred on the
// marker otherwise.
class AudioSpan
{
public:
    static constexpr int kTopHz = 4000;
    static constexpr int kMinSpan = 250;
    static constexpr int kMaxSpan = 3000;

    int base() const { return m_base; }
    int span() const { return m_span; }
    int marker() const { return m_marker; }
    // A new span (clamped to 250..3000 Hz); the marker is centred when it leaves it.
    void setSpan(int hz);
    // A new marker (clamped to 0..kTopHz); the span moves when the marker leaves it.
    void setMarker(int hz);
    // The audio frequency under pixel x of a view `pixels` wide (x = 0 is `base`).
    int hzAt(int x, int pixels) const;
    // The pixel that shows `hz` (may lie outside 0..pixels-1).
    int xOf(double hz, int pixels) const;

private:
    void follow();
    int m_base = 0;
    int m_span = kMaxSpan;
    int m_marker = 1500;
};

// Configuration keys of the window.
inline constexpr const char *kKeyPwr = "PWR";
inline constexpr const char *kKeyHeight = "DigiHeight";
inline constexpr const char *kKeyWidth = "DigiWidth";
inline constexpr const char *kKeyTop = "DigiTop";
inline constexpr const char *kKeyLeft = "DigiLeft";

// The stored geometry (left, top, width, height) when all four keys read as integers;
// nothing otherwise.
std::optional<QRect> storedGeometry(const ConfigStore &cfg);
// The stored transmit-level position when "PWR" reads as an integer.
std::optional<int> storedLevel(const ConfigStore &cfg);

} // namespace zvk::digiview
