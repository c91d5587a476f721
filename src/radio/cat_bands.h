#pragma once
// The CAT panel's arithmetic: the band a polled frequency falls in, the band buttons, the
// tuning bar's scale and the frequency texts. Frequencies are hertz in 64 bits, so the
// microwave bands a rig may report fit.
#include <QString>
#include <QtGlobal>
#include <array>
#include <optional>

namespace zvk::catbands {

// The range the tuning bar spans and the band name shown with it.
struct BarRange
{
    QString band;       // "OUT" when no band holds the frequency
    qint64 lower = 0;   // Hz
    qint64 upper = 0;   // Hz
    QString minText;
    QString maxText;
    bool inBand = false;
};

// The range for a polled frequency: the band of the band plan holding it (limits in kHz
// below 50 MHz, in MHz from there up), otherwise f - 100,000 .. f + 100,000 Hz named
// "OUT" with the limits in kHz (integer division).
BarRange pollRange(qint64 hz);

struct BandButton
{
    const char *name;
    qint64 lower;
    qint64 upper;
    const char *minText;
    const char *maxText;
    qint64 defaultHz;        // remembered frequency at start (60M: the band plan's default)
    bool rememberedOnDrag;   // a drag release on this band stores its frequency
};
const std::array<BandButton, 14> &bandButtons();
const BandButton *bandButton(const QString &name);
BarRange buttonRange(const BandButton &b);

// True for the bands whose remembered frequency a drag release changes.
bool remembersOnDrag(const QString &band);

// Bar geometry in pixels: the bar runs from 8 to 433, the marker's left edge from 8 to 424.
constexpr int kBarLeft = 8;
constexpr int kMarkerMax = 424;
constexpr int kBarPixels = 416;

// The marker's left edge for a frequency (rounded, not clamped).
int markerLeft(qint64 hz, qint64 lower, qint64 upper);
// The frequency under a marker edge (whole hertz).
qint64 frequencyAt(int left, qint64 lower, qint64 upper);

// kHz with three decimals: 7074000 -> "7074.000".
QString panelText(qint64 hz);
// kHz in the shortest exact form: 7074000 -> "7074", 14074500 -> "14074.5".
QString entryText(qint64 hz);
// "7074.000" -> 7074000 (kHz text with '.' as separator, rounded to whole hertz).
std::optional<qint64> hzFromKhzText(const QString &text);

// Step buttons "<", ">", "<<", ">>" in hertz.
std::optional<qint64> stepFor(const QString &button);

} // namespace zvk::catbands
