// A small deterministic generator for the randomized editing tests: the same
// seed gives the same sequence on every platform.
#pragma once

#include <cstdint>

struct edit_rng {
    std::uint64_t state;
    std::uint32_t next()
    {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<std::uint32_t>(state >> 33);
    }
    int below(int n) { return static_cast<int>(next() % static_cast<std::uint32_t>(n)); }
};
