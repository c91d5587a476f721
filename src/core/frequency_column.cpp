#include "core/frequency_column.h"

#include "core/band_plan.h"

namespace zvk::freqcolumn {

namespace {

// Hertz of the column's text in units of 10^`scale` Hz (3: kHz, 6: MHz), halves up;
// nullopt for anything else. Commas are left out, as the exports have always read the column.
std::optional<qint64> hzOf(QString text, int scale)
{
    text.remove(u',');
    return bandplan::hzOfDecimal(QStringView(text).trimmed(), scale, true);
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
