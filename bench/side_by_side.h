#pragma once

// Times a measured path and its reference in alternating rounds of the same run, so
// both see the same machine state (frequency, caches, other load), and keeps the median
// round of each. Every round runs `batch` operations; figures are per operation.

#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

namespace bench {

struct SideBySide {
    double measured_ns = 0;  // median time per operation of the path under test
    double reference_ns = 0; // median time per operation of the reference
    // Speed of the measured path as a share of the reference's (1.0 = as fast).
    double Ratio() const { return measured_ns > 0 ? reference_ns / measured_ns : 0; }
};

class RoundTimer {
  public:
    RoundTimer(int rounds, long batch) : rounds_(rounds), batch_(batch) {}

    // `run(batch)` performs `batch` operations of one side.
    SideBySide Compare(const std::function<void(long)>& measured,
                       const std::function<void(long)>& reference) const {
        measured(batch_); // warm-up: first touches, lazy set-up, caches
        reference(batch_);
        std::vector<double> ours;
        std::vector<double> theirs;
        for (int round = 0; round < rounds_; ++round) {
            // Alternate the order so neither side always runs right after the other.
            if (round % 2 == 0) {
                ours.push_back(TimeOne(measured));
                theirs.push_back(TimeOne(reference));
            } else {
                theirs.push_back(TimeOne(reference));
                ours.push_back(TimeOne(measured));
            }
        }
        return SideBySide{Median(ours), Median(theirs)};
    }

  private:
    double TimeOne(const std::function<void(long)>& run) const {
        const auto start = std::chrono::steady_clock::now();
        run(batch_);
        const std::chrono::duration<double, std::nano> spent =
            std::chrono::steady_clock::now() - start;
        return spent.count() / static_cast<double>(batch_);
    }

    static double Median(std::vector<double> values) {
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    }

    int rounds_;
    long batch_;
};

} // namespace bench
