/*
 * Reads CLOCK_MONOTONIC as 64-bit nanoseconds and derives the wrapping 32-bit millisecond tick
 * from it.
 */
#include "platform/tick.h"

#include <time.h>

namespace platform {

std::uint64_t MonotonicNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * 1000000000u +
           static_cast<std::uint64_t>(now.tv_nsec);
}

std::uint32_t TickCount() {
    // Keeps only the low 32 bits of the millisecond count.
    return static_cast<std::uint32_t>(MonotonicNanoseconds() / 1000000u);
}

SystemClock& SystemClock::Instance() {
    static SystemClock clock;
    return clock;
}

} // namespace platform
