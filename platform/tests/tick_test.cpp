/*
 * Tests the 32-bit millisecond tick. TicksBetween and TickReached must stay right across the wrap
 * from 0xFFFFFFFF to 0. TickCount must follow real time, and ManualClock must move only when told.
 */
#include "platform/tick.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

TEST(Tick, ComparisonsHoldAcrossTheWrap) {
    struct Case {
        std::uint32_t since, now, elapsed;
    } cases[] = {
        {1000, 1500, 500},
        {0xFFFFFF00u, 0x00000100u, 0x200}, // wrapped between the two readings
        {0xFFFFFFFFu, 0, 1},
        {5, 5, 0},
    };
    for (const Case& c : cases) {
        // The difference is taken modulo 2^32, so 0x100 - 0xFFFFFF00 wraps to 0x200.
        EXPECT_EQ(platform::TicksBetween(c.since, c.now), c.elapsed);
        EXPECT_TRUE(platform::TickReached(c.now, c.since));
    }
    // The deadline 0x10 counts as 0x20 ticks after 0xFFFFFFF0, not as a moment long past.
    EXPECT_FALSE(platform::TickReached(0xFFFFFFF0u, 0x10)); // deadline just after the wrap
    EXPECT_TRUE(platform::TickReached(0x10, 0xFFFFFFF0u));
    EXPECT_FALSE(platform::TickReached(100, 101));
}

TEST(Tick, TheTickFollowsRealTime) {
    std::uint32_t before = platform::TickCount();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    std::uint32_t elapsed = platform::TicksBetween(before, platform::TickCount());
    EXPECT_GE(elapsed, 29u);
    EXPECT_LT(elapsed, 5000u);
    std::uint32_t first = platform::TickCount();
    // SystemClock's reading must fall between two TickCount readings, which shows they share a
    // time base.
    std::uint32_t clock = platform::SystemClock::Instance().Now();
    std::uint32_t last = platform::TickCount();
    EXPECT_TRUE(platform::TickReached(clock, first) && platform::TickReached(last, clock));
}

TEST(Tick, AManualClockMovesOnlyWhenTold) {
    // Starts 0x10 below the wrap, so Advance(0x20) crosses it and lands on 0x10.
    platform::ManualClock clock(0xFFFFFFF0u);
    const platform::Clock& asClock = clock;
    std::uint32_t start = asClock.Now();
    clock.Advance(0x20);
    EXPECT_EQ(asClock.Now(), 0x10u);
    EXPECT_EQ(platform::TicksBetween(start, asClock.Now()), 0x20u);
    clock.Set(7);
    EXPECT_EQ(asClock.Now(), 7u);
}

} // namespace
