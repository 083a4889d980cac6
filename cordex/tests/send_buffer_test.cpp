#include "cordex/send_buffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using cordex::SendBuffer;

std::vector<std::uint8_t> Counting(std::size_t size, std::size_t start) {
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<std::uint8_t>(start + i);
    }
    return bytes;
}

// A peer that always takes a little less than was queued: the queue never drains, yet
// what the buffer holds must stay bounded and the stream must come out in order.
TEST(SendBuffer, AQueueThatNeverDrainsStaysBoundedAndInOrder) {
    SendBuffer buffer;
    std::size_t appended = 0;
    std::size_t next_expected = 0;
    std::size_t most_held = 0;
    for (int round = 0; round < 2000; ++round) {
        auto frame = Counting(1024, appended);
        buffer.Append(frame.data(), frame.size());
        appended += frame.size();
        const std::size_t take = buffer.Unsent() > 100 ? buffer.Unsent() - 100 : 0;
        for (std::size_t i = 0; i < take; ++i) {
            ASSERT_EQ(buffer.UnsentData()[i], static_cast<std::uint8_t>(next_expected + i));
        }
        buffer.MarkSent(take);
        next_expected += take;
        ASSERT_FALSE(buffer.Empty());
        most_held = std::max(most_held, buffer.Held());
    }
    EXPECT_EQ(buffer.Unsent(), appended - next_expected);
    // 2 MiB went through; the buffer never held more than twice the compaction step plus
    // a frame.
    EXPECT_LE(most_held, 2 * 64 * 1024 + 1024 + 100);
}

TEST(SendBuffer, DrainingEmptiesAndPartialSendsKeepTheRest) {
    SendBuffer buffer;
    EXPECT_TRUE(buffer.Empty());
    auto bytes = Counting(10, 0);
    buffer.Append(bytes.data(), bytes.size());
    buffer.MarkSent(4);
    EXPECT_EQ(buffer.Unsent(), 6u);
    EXPECT_EQ(buffer.UnsentData()[0], 4);
    // Requests written straight into the buffer follow what is still unsent.
    buffer.Bytes().push_back(0xAA);
    EXPECT_EQ(buffer.Unsent(), 7u);
    EXPECT_EQ(buffer.UnsentData()[6], 0xAA);
    buffer.MarkSent(7);
    EXPECT_TRUE(buffer.Empty());
    EXPECT_EQ(buffer.Held(), 0u);
}

} // namespace
