#pragma once
// Work over a range of items split into contiguous parts run on several threads at once,
// when there is enough of it for more than one.
#include <QtGlobal>

#include <algorithm>
#include <thread>
#include <vector>

namespace zvk {

// How many parts `amount` items make at `perPart` items a part: at least 1, at most
// `maxParts`.
inline int partCount(qsizetype amount, qsizetype perPart, int maxParts)
{
    return int(std::clamp<qsizetype>(amount / std::max<qsizetype>(perPart, 1), 1, std::max(1, maxParts)));
}

// Runs part(index, from, to) for `parts` equal slices of [0, amount), each on a thread of
// its own (the first on the calling thread), and returns when all have ended.
template<typename Part>
void runInParts(qsizetype amount, int parts, Part part)
{
    parts = std::max(parts, 1);
    std::vector<std::thread> pool;
    for (int i = 1; i < parts; ++i)
        pool.emplace_back(part, i, amount * i / parts, amount * (i + 1) / parts);
    part(0, qsizetype(0), amount / parts);
    for (auto &t : pool)
        t.join();
}

} // namespace zvk
