// Launch tickets name the game client's launch block on the machine: two logins, also of two
// platform processes, must not get the same one.

#include "local_platform/rooms/room_session.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>

namespace {

TEST(LaunchTicket, IsTheAccountAndRandomBitsInHex) {
    EXPECT_TRUE(std::regex_match(local_platform::NewLaunchTicket(100001),
                                 std::regex("T000186A1[0-9A-F]{8}")));
}

TEST(LaunchTicket, DoesNotFollowTheRandomStateEveryProcessStartsWith) {
    // Each process starts the C library's generator in the same state.
    std::srand(1);
    const std::string first = local_platform::NewLaunchTicket(100001);
    std::srand(1);
    const std::string second = local_platform::NewLaunchTicket(100001);
    EXPECT_NE(first, second);
}

} // namespace
