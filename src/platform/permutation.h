#pragma once
// Puts n items in a new order in place, following each cycle of the permutation: no
// second array of the items is made (large rows or caches are moved, never copied).
#include <cstddef>
#include <utility>
#include <vector>

namespace zvk {

// The item at first[i] becomes the one that was at first[order[i]]. `order` must be a
// permutation of 0..order.size()-1.
template <class It>
void permuteInPlace(It first, const std::vector<int> &order)
{
    const size_t n = order.size();
    std::vector<bool> done(n, false);
    for (size_t start = 0; start < n; ++start) {
        if (done[start])
            continue;
        done[start] = true;
        if (size_t(order[start]) == start)
            continue;
        auto held = std::move(first[start]);
        size_t j = start;
        for (;;) {
            const size_t from = size_t(order[j]);
            if (from == start) {
                first[j] = std::move(held);
                break;
            }
            first[j] = std::move(first[from]);
            done[from] = true;
            j = from;
        }
    }
}

} // namespace zvk
