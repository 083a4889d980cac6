/*
 * Times callables by the calling thread's processor time. CallsPerRound doubles a call count until
 * one run lasts at least a quarter of the round length, then scales it to fill a whole round;
 * MedianNanos and ComparePaired run that many calls per round and keep the time per call.
 * ComparePaired sizes each side on its own, then interleaves them round by round and takes the
 * median of each side and of the per-round ratios.
 */
#include "bench/graphics/bench_timer.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace bench {

namespace {

// The thread's own processor time: on a busy machine the time this thread waits for a
// processor is not counted against either side.
double ThreadNanos() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e9 + double(now.tv_nsec);
}

double NanosOf(const std::function<void()>& work, long calls) {
    const double start = ThreadNanos();
    for (long i = 0; i < calls; ++i) {
        work();
    }
    return ThreadNanos() - start;
}

// How many calls last about `roundMillis`.
long CallsPerRound(const std::function<void()>& work, int roundMillis) {
    long calls = 1;
    for (;;) {
        const double nanos = NanosOf(work, calls);
        // With 40 ms rounds doubling stops once a run takes 10 ms; if 1024 calls take 12 ms the
        // count becomes 1024 x 40 / 12, about 3413. The 2^30 cap ends the doubling for calls too
        // fast to register, and max(nanos, 1.0) avoids dividing by zero.
        if (nanos >= roundMillis * 1e6 / 4 || calls >= (1L << 30)) {
            return std::max(1L, long(double(calls) * roundMillis * 1e6 / std::max(nanos, 1.0)));
        }
        calls *= 2;
    }
}

} // namespace

double MedianNanos(const std::function<void()>& work, int rounds, int roundMillis) {
    const long calls = CallsPerRound(work, roundMillis);
    std::vector<double> perCall;
    for (int r = 0; r < rounds; ++r) {
        perCall.push_back(NanosOf(work, calls) / double(calls));
    }
    std::sort(perCall.begin(), perCall.end());
    // The middle element after sorting, the upper middle one for an even count; rounds must be at
    // least one, since an empty vector has no middle.
    return perCall[perCall.size() / 2];
}

std::string FormatNanos(double nanos) {
    char text[64];
    // The thresholds pick the unit: 1500000 prints "1.500 ms" and 1500 prints "1.50 us".
    if (nanos >= 1e6) {
        std::snprintf(text, sizeof text, "%.3f ms", nanos / 1e6);
    } else if (nanos >= 1e3) {
        std::snprintf(text, sizeof text, "%.2f us", nanos / 1e3);
    } else {
        std::snprintf(text, sizeof text, "%.1f ns", nanos);
    }
    return text;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

Paired ComparePaired(const std::function<void()>& ours, const std::function<void()>& reference,
                     int rounds, int roundMillis) {
    const long oursCalls = CallsPerRound(ours, roundMillis);
    const long referenceCalls = CallsPerRound(reference, roundMillis);
    std::vector<double> oursTimes, referenceTimes, ratios;
    for (int r = 0; r < rounds; ++r) {
        oursTimes.push_back(NanosOf(ours, oursCalls) / double(oursCalls));
        referenceTimes.push_back(NanosOf(reference, referenceCalls) / double(referenceCalls));
        // Each ratio pairs the two sides of one round, so a change of load that slows both cancels
        // out; the median of ratios need not equal the ratio of medians.
        ratios.push_back(oursTimes.back() / referenceTimes.back());
    }
    return {Median(oursTimes), Median(referenceTimes), Median(ratios)};
}

void PrintComparison(const std::string& what, const Paired& paired,
                     const std::string& referenceName) {
    std::printf("%-40s %12s   %-10s %12s   ratio %.3f\n", what.c_str(),
                FormatNanos(paired.ours).c_str(), referenceName.c_str(),
                FormatNanos(paired.reference).c_str(), paired.ratio);
}

} // namespace bench
