#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

namespace engine {

// The moves a play of `repeat` rounds (above 0) makes over `frameCount` frames with a
// non-zero `step`: the whole steps one round holds, times the rounds. Worked out in 64 bits,
// since the size of the most negative step has no int, and held at the largest int, which
// still plays for months at any tick rate.
inline int PlayMoves(int repeat, int step, int frameCount) {
    const std::int64_t stride = step < 0 ? -std::int64_t{step} : std::int64_t{step};
    const std::int64_t moves = std::int64_t{repeat} * (frameCount / stride);
    return int(std::min<std::int64_t>(moves, std::numeric_limits<int>::max()));
}

} // namespace engine
