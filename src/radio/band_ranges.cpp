/*
 * Linear scans of a band table. bandIn returns the first range that holds the frequency, and
 * inBand tests only the first entry carrying the given name.
 */
#include "radio/band_ranges.h"

namespace zvk {

QString bandIn(std::span<const KhzRange> table, double khz)
{
    for (const KhzRange &r : table)
        if (khz >= r.from && khz <= r.to)
            return QString::fromLatin1(r.band);
    return {};
}

bool inBand(std::span<const KhzRange> table, const QString &band, double khz)
{
    for (const KhzRange &r : table)
        if (band == QLatin1String(r.band))
            return khz >= r.from && khz <= r.to;
    return false;
}

} // namespace zvk
