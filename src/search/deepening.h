// Iterative deepening: the one loop of depths that the brain's move decision and the analysis
// share, so that both deepen the same way.
#pragma once

#include <algorithm>
#include <cstdint>

// Calls search(depth) for `first`, first + step, ... up to `last` (reached exactly), until it
// returns false or `last` has been searched.
template <typename Search> void deepen(int32_t first, int32_t step, int32_t last, Search search) {
    for (int32_t depth = std::min(first, last);; depth = std::min(depth + step, last))
        if (!search(depth) || depth >= last) return;
}
