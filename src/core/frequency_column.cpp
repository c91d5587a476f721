#include "core/frequency_column.h"

#include "core/band_plan.h"

namespace zvk::freqcolumn {

namespace {

// Hertz of a plain decimal text in units of 10^`scale` Hz (3: kHz, 6: MHz), halves up;
// nullopt for anything else or a frequency beyond any band.
std::optional<qint64> hzOf(QString text, int scale)
{
    text.remove(u',');
    const QStringView t = QStringView(text).trimmed();
    qint64 whole = 0;
    int wholeDigits = 0, fracDigits = 0;
    bool point = false, any = false;
    qint64 frac = 0;  // the first `scale` decimals
    bool roundUp = false;
    for (const QChar c : t) {
        if (c == u'.') {
            if (point)
                return std::nullopt;
            point = true;
            continue;
        }
        if (c < u'0' || c > u'9')
            return std::nullopt;
        any = true;
        const int d = c.unicode() - u'0';
        if (!point) {
            if (++wholeDigits > 12)
                return std::nullopt;
            whole = whole * 10 + d;
        } else if (fracDigits < scale) {
            frac = frac * 10 + d;
            ++fracDigits;
        } else if (fracDigits == scale) {
            roundUp = d >= 5;
            ++fracDigits;
        }
    }
    if (!any)
        return std::nullopt;
    qint64 unit = 1;
    for (int i = 0; i < scale; ++i)
        unit *= 10;
    for (int i = std::min(fracDigits, scale); i < scale; ++i)
        frac *= 10;
    return whole * unit + frac + (roundUp ? 1 : 0);
}

bool inBand(const std::optional<qint64> &hz, const QString &band)
{
    return hz && bandplan::bandForHz(*hz).compare(band, Qt::CaseInsensitive) == 0;
}

} // namespace

bool holdsMhz(const QString &cell, const QString &band)
{
    const QString b = band.trimmed();
    if (b.isEmpty())
        return false;
    return !inBand(hzOf(cell, 3), b) && inBand(hzOf(cell, 6), b);
}

std::optional<qint64> hz(const QString &cell, const QString &band)
{
    return hzOf(cell, holdsMhz(cell, band) ? 6 : 3);
}

} // namespace zvk::freqcolumn
