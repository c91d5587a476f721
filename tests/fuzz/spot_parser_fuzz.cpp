// The cluster spot parser over any line: a spot it reads has a spotter, a call and a
// frequency that are not empty, a positive frequency in kHz, and a time HHMMZ, and none of
// its fields holds a control character. Control characters do not change what a line
// says: the line with a BEL put anywhere in it (the input's first byte chooses where) and
// BELs after it reads as the same spot, or as none when it held none.
#include "fuzz/fuzz_support.h"
#include "radio/spot_parser.h"

#include <cmath>

using namespace zvk;

namespace {

bool sameSpot(const std::optional<Spot> &a, const std::optional<Spot> &b)
{
    if (a.has_value() != b.has_value())
        return false;
    return !a
        || (a->spotter == b->spotter && a->frequency == b->frequency && a->call == b->call
            && a->comment == b->comment && a->time == b->time && a->locator == b->locator);
}

bool hasControl(const QString &t)
{
    for (QChar c : t)
        if (c.category() == QChar::Other_Control)
            return true;
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString line = cp1252::decode(fuzz::bytesOf(data, size));
    const std::optional<Spot> spot = parseSpot(line);

    QString beeped = line;
    if (size > 0)
        beeped.insert(qsizetype(data[0]) % (line.size() + 1), QChar(7));
    beeped += QStringLiteral("\a\a");
    FUZZ_CHECK_MSG(sameSpot(spot, parseSpot(beeped)), line);
    FUZZ_CHECK_MSG(sameSpot(spot, parseSpot(withoutControls(line))), line);

    if (!spot)
        return 0;
    FUZZ_CHECK_MSG(!spot->spotter.isEmpty() && !spot->call.isEmpty() && !spot->frequency.isEmpty(), line);
    FUZZ_CHECK_MSG(std::isfinite(spot->khz) && spot->khz > 0, line);
    FUZZ_CHECK_MSG(!spot->spotter.contains(u' ') && !spot->call.contains(u' '), line);
    for (const QString *f : {&spot->spotter, &spot->frequency, &spot->call, &spot->comment, &spot->time, &spot->locator})
        FUZZ_CHECK_MSG(!hasControl(*f), line);
    const QString &t = spot->time;
    FUZZ_CHECK_MSG(t.size() == 5 && t.endsWith(u'Z') && t.left(2).toInt() < 24 && t.mid(2, 2).toInt() < 60, line);
    clusterbands::bandafrecuencia(spot->khz);
    return 0;
}
