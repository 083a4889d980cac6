#pragma once

#include <chrono>
#include <functional>
#include <string>

namespace bench {

// Times are the calling thread's processor time, not wall time.
//
// Runs `work` repeatedly and returns the median time of one call in nanoseconds. Each of
// the `rounds` rounds runs enough calls to last about `roundMillis`, so short calls are
// not lost in the clock's resolution.
double MedianNanos(const std::function<void()>& work, int rounds = 9, int roundMillis = 40);

// "1.23 ms" / "456.7 us" / "89.0 ns".
std::string FormatNanos(double nanos);

// Two callables timed in alternating rounds, so that a change in the machine's load hits
// both alike: the median time of each and the median of the per-round ratios.
struct Paired {
    double ours = 0;
    double reference = 0;
    double ratio = 0; // ours / reference
};
Paired ComparePaired(const std::function<void()>& ours, const std::function<void()>& reference,
                     int rounds = 31, int roundMillis = 10);

// One result line: the figure, the reference, and their ratio (ours / reference).
void PrintComparison(const std::string& what, const Paired& paired,
                     const std::string& referenceName);

} // namespace bench
