/*
 * Converts between hertz, bar pixels and panel texts for the CAT panel. pollRange looks the
 * frequency up in the band plan. bandButtons gives the fixed button table with plan defaults
 * filled in on first use. markerLeft and frequencyAt map hertz and the 416-pixel bar in opposite
 * directions, and the text functions format and parse kHz. Only the button table keeps state, and
 * it is built once.
 */
#include "radio/cat_bands.h"

#include "core/band_plan.h"
#include "platform/numbers.h"

#include <cmath>

namespace zvk::catbands {

namespace {

// A button that starts on the band plan's default frequency of its band.
constexpr qint64 kPlanDefault = 0;

// The buttons' bars span the usual segment of each band, not always the whole band of the
// plan (the poll's bar does): the 11M button ends below the poll's 11M range.
constexpr std::array<BandButton, 14> kButtons{{
    {"160M", 1800000, 2000000, "1800", "2000", 1870000, true},
    {"80M", 3500000, 3900000, "3500", "3900", 3580000, true},
    {"60M", 5250000, 5410000, "5250", "5410", kPlanDefault, false},
    {"40M", 7000000, 7300000, "7000", "7300", 7042500, true},
    {"30M", 10100000, 10150000, "10100", "10150", 10140000, false},
    {"20M", 14000000, 14350000, "14000", "14350", 14070000, true},
    {"17M", 18068000, 18168000, "18068", "18168", 18100000, false},
    {"15M", 21000000, 21450000, "21000", "21450", 21070000, true},
    {"12M", 24890000, 24990000, "24890", "24990", 24910000, false},
    {"11M", 26500000, 27900000, "26500", "27900", 27165000, false},
    {"10M", 28000000, 29700000, "28000", "29700", 28120000, true},
    {"6M", 50000000, 54000000, "50000", "54000", 51000000, true},
    {"2M", 144000000, 146000000, "144", "146", 144300000, true},
    {"70CM", 430000000, 440000000, "430", "440", 433300000, false},
}};

} // namespace

namespace {
// A limit as the bar's MIN and MAX labels show it: kHz below 50 MHz, MHz from there up.
QString limitText(qint64 hz)
{
    // Examples: 1800000 gives "1800" (whole kHz, the hertz dropped). 50500000 gives "50" with
    // fraction "500" trimmed to "5", so "50.5". 144000000 has no kHz part and stays "144".
    if (hz < 50000000)
        return QString::number(hz / 1000);
    QString t = QString::number(hz / 1000000);
    if (const qint64 khz = hz % 1000000 / 1000) {
        QString frac = QStringLiteral("%1").arg(khz, 3, 10, QLatin1Char('0'));
        while (frac.endsWith(u'0'))
            frac.chop(1);
        t += u'.' + frac;
    }
    return t;
}
} // namespace

BarRange pollRange(qint64 hz)
{
    for (const bandplan::BandRange &b : bandplan::bandRanges())
        if (hz >= b.fromHz && hz <= b.toHz)
            return {QString::fromLatin1(b.band), b.fromHz, b.toHz, limitText(b.fromHz),
                    limitText(b.toHz), true};
    // Example: 100000000 Hz lies in no plan band, so the range is 99900000 to 100100000, the texts
    // are "99900" and "100100", and inBand stays false.
    BarRange r;
    r.band = QString::fromLatin1(bandplan::kOutOfBand);
    r.lower = hz - 100000;
    r.upper = hz + 100000;
    r.minText = QString::number(r.lower / 1000);
    r.maxText = QString::number(r.upper / 1000);
    return r;
}

const std::array<BandButton, 14> &bandButtons()
{
    // The static is built on the first call, and function-local static initialisation runs only
    // once. Later calls therefore return the same array, and the pointers bandButton hands out
    // stay valid for the program's life.
    static const std::array<BandButton, 14> buttons = [] {
        std::array<BandButton, 14> all = kButtons;
        for (BandButton &b : all)
            if (b.defaultHz == kPlanDefault)
                b.defaultHz = bandplan::hzOfDecimal(*bandplan::defaultFrequency(QLatin1String(b.name)), 3).value();
        return all;
    }();
    return buttons;
}

// An exact name match; a name not in the table, such as "OUT", gives null.
const BandButton *bandButton(const QString &name)
{
    for (const BandButton &b : bandButtons())
        if (name == QLatin1String(b.name))
            return &b;
    return nullptr;
}

BarRange buttonRange(const BandButton &b)
{
    return {QString::fromLatin1(b.name), b.lower, b.upper, QString::fromLatin1(b.minText),
            QString::fromLatin1(b.maxText), true};
}

bool remembersOnDrag(const QString &band)
{
    const BandButton *b = bandButton(band);
    return b && b->rememberedOnDrag;
}

int markerLeft(qint64 hz, qint64 lower, qint64 upper)
{
    // An empty or inverted range puts the marker at the bar's left edge.
    if (upper <= lower)
        return kBarLeft;
    // Example for 7000000 to 7300000 Hz: the scale is 300000 / 416 ≈ 721.15 Hz per pixel, so
    // 7150000 gives 150000 / 721.15 = 208, plus 8, which is 216.
    const double scale = double(upper - lower) / kBarPixels;
    const double left = double(hz - lower) / scale + kBarLeft;
    // A frequency far outside the range could give a value too big for int, so such results fall
    // back to the left edge.
    if (!std::isfinite(left) || std::fabs(left) > 1e9)
        return kBarLeft;
    return int(roundHalfEven(left));
}

qint64 frequencyAt(int left, qint64 lower, qint64 upper)
{
    // This is the inverse of markerLeft: 216 over 7000000 to 7300000 gives 208 × 721.15 = 150000
    // Hz above lower, so 7150000.
    const double scale = double(upper - lower) / kBarPixels;
    return lower + roundHalfEven(double(left - kBarLeft) * scale);
}

QString panelText(qint64 hz)
{
    // Exact: whole kHz, then the three hertz digits.
    const qint64 a = hz < 0 ? -hz : hz;
    // The sign is written separately so that the kHz and hertz digits come from the absolute
    // value: -1500 gives "-1.500".
    return QStringLiteral("%1%2.%3")
        .arg(hz < 0 ? QStringLiteral("-") : QString())
        .arg(a / 1000)
        .arg(a % 1000, 3, 10, QLatin1Char('0'));
}

QString entryText(qint64 hz)
{
    QString t = panelText(hz);
    // The loop stops at the '.', so zeros of whole kHz stay: 10000 gives "10.000", then "10.",
    // then "10".
    while (t.endsWith(QLatin1Char('0')))
        t.chop(1);
    if (t.endsWith(QLatin1Char('.')))
        t.chop(1);
    return t;
}

std::optional<qint64> hzFromKhzText(const QString &text)
{
    const auto khz = toReal(text);
    // The bound keeps the product with 1000 within qint64. Example: "7074.5" gives 7074500.
    if (!khz || !std::isfinite(*khz) || std::fabs(*khz) > 1e12)
        return std::nullopt;
    return roundHalfEven(*khz * 1000.0);
}

std::optional<qint64> stepFor(const QString &button)
{
    // The single arrows step 100 Hz and the double arrows 2500 Hz; any other text gives no step.
    if (button == QLatin1String("<"))
        return -100;
    if (button == QLatin1String(">"))
        return 100;
    if (button == QLatin1String("<<"))
        return -2500;
    if (button == QLatin1String(">>"))
        return 2500;
    return std::nullopt;
}

} // namespace zvk::catbands
