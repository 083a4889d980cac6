#pragma once

#include <atomic>
#include <cstdint>

namespace platform {

// Milliseconds of a monotonic clock, cut to 32 bits: the counter wraps about every 49.7
// days, as the tick the program's timing rules were written for. Compare ticks only
// through the helpers below, which stay right across the wrap.
std::uint32_t TickCount();

// Milliseconds from `since` to `now`, across a wrap of the counter.
inline std::uint32_t TicksBetween(std::uint32_t since, std::uint32_t now) {
    return now - since;
}

// Whether `now` is at or after `deadline`, for deadlines less than 2^31 ms away.
inline bool TickReached(std::uint32_t now, std::uint32_t deadline) {
    return static_cast<std::int32_t>(now - deadline) >= 0;
}

// Nanoseconds of the monotonic clock, for measuring short spans precisely.
std::uint64_t MonotonicNanoseconds();

// Where code compares ticks, it reads them from a Clock, so tests can move time by hand.
class Clock {
  public:
    virtual ~Clock() = default;
    virtual std::uint32_t Now() const = 0;
};

// The real clock: TickCount().
class SystemClock : public Clock {
  public:
    std::uint32_t Now() const override { return TickCount(); }
    // One shared instance; it holds no state.
    static SystemClock& Instance();
};

// A clock that moves only when told; safe to read and move from several threads.
class ManualClock : public Clock {
  public:
    explicit ManualClock(std::uint32_t start = 0) : now_(start) {}
    std::uint32_t Now() const override { return now_.load(); }
    void Set(std::uint32_t now) { now_.store(now); }
    void Advance(std::uint32_t milliseconds) { now_.fetch_add(milliseconds); }

  private:
    std::atomic<std::uint32_t> now_;
};

} // namespace platform
