#include "room/window/free_seat.h"

#include <gtest/gtest.h>

namespace room::window {
namespace {

class FreeSeatSearch : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(model_.BuildTables(6, 4));
        // Table 1 full, 2 half full, 3 empty, 4 one free seat, 5 half full, 6 empty.
        Seat(1, {0, 1, 2, 3});
        Seat(2, {0, 2});
        Seat(4, {0, 1, 3});
        Seat(5, {1, 3});
    }
    void Seat(std::uint16_t table, std::initializer_list<std::uint8_t> seats) {
        for (std::uint8_t seat : seats) {
            model_.ShowSeat(table, seat, MakePlayerKey(1, table * 10 + seat));
        }
    }
    RoomModel model_;
};

TEST_F(FreeSeatSearch, AnEmptyTableFromTheStartThenAnyFreeSeatBeforeIt) {
    EXPECT_EQ(FindFreeSeat(model_, 1, 0).table, 3);
    EXPECT_EQ(FindFreeSeat(model_, 4, 0).table, 6);
    // From 4 the empty table 6 wins over the half-full table 5 after the start.
    EXPECT_EQ(FindFreeSeat(model_, 5, 0).table, 6);
    Seat(3, {0});
    Seat(6, {0});
    // No empty table: the first table with any free seat before the start; the half-full
    // tables from the start on are not taken.
    const SeatPick pick = FindFreeSeat(model_, 3, 0);
    EXPECT_EQ(pick.table, 2);
    EXPECT_EQ(pick.seat, 1);
    EXPECT_FALSE(FindFreeSeat(model_, 1, 0).found());
}

TEST_F(FreeSeatSearch, AWantedCountAndOddStarts) {
    const SeatPick one = FindFreeSeat(model_, 1, 1);
    EXPECT_EQ(one.table, 4);
    EXPECT_EQ(one.seat, 2);
    EXPECT_EQ(FindFreeSeat(model_, 5, 2).table, 5);
    EXPECT_EQ(FindFreeSeat(model_, 6, 2).table, 2); // wraps round
    EXPECT_EQ(FindFreeSeat(model_, 0, 0).table, 3);
    EXPECT_EQ(FindFreeSeat(model_, 99, 0).table, 3);
    EXPECT_FALSE(FindFreeSeat(model_, 1, 5).found()); // more than a table holds
    EXPECT_FALSE(FindFreeSeat(model_, 1, 3).found());
    RoomModel empty;
    EXPECT_FALSE(FindFreeSeat(empty, 1, 0).found());
}

} // namespace
} // namespace room::window
