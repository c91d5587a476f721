#pragma once
// A band table of the radio windows: band names with kHz ranges (both ends included),
// tested in table order.
#include <QString>
#include <span>

namespace zvk {

struct KhzRange
{
    const char *band;
    double from;
    double to;
};

// The band of the first range that holds `khz`; empty when none does.
QString bandIn(std::span<const KhzRange> table, double khz);
// True when `khz` lies in the range of `band` in the table (false for a band not in it).
bool inBand(std::span<const KhzRange> table, const QString &band, double khz);

} // namespace zvk
