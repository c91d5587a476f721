// The cluster spot parser over any line: a spot it reads has a spotter, a call and a
// frequency that are not empty, a positive frequency in kHz, and a time HHMMZ.
#include "fuzz/fuzz_support.h"
#include "radio/spot_parser.h"

#include <cmath>

using namespace zvk;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString line = cp1252::decode(fuzz::bytesOf(data, size));
    const std::optional<Spot> spot = parseSpot(line);
    if (!spot)
        return 0;
    FUZZ_CHECK_MSG(!spot->spotter.isEmpty() && !spot->call.isEmpty() && !spot->frequency.isEmpty(), line);
    FUZZ_CHECK_MSG(std::isfinite(spot->khz) && spot->khz > 0, line);
    FUZZ_CHECK_MSG(!spot->spotter.contains(u' ') && !spot->call.contains(u' '), line);
    const QString &t = spot->time;
    FUZZ_CHECK_MSG(t.size() == 5 && t.endsWith(u'Z') && t.left(2).toInt() < 24 && t.mid(2, 2).toInt() < 60, line);
    clusterbands::bandafrecuencia(spot->khz);
    return 0;
}
