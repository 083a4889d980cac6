// A Gomoku room of the room servers with one real player: the bot's seat, the start once
// the game client has announced itself, the result in the player's numbers and the end
// notice, and the games that never start or lose their player.
#include "local_platform/rooms/room_world.h"
#include "local_platform/rooms/tests/room_world_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using local_platform::RoomWorld;
using local_platform_test::RecordingPeer;

// Members are constructed in declaration order before the constructor body runs, so purses_ and
// player_ exist when the room is built and joined.
class GomokuRoomTest : public ::testing::Test {
  protected:
    GomokuRoomTest() {
        // Room 201 of the "wuziqi" keyword with four tables of two seats and no simulated players,
        // so the bot is the player's only opponent.
        const auto plan = local_platform_test::StillRoomPlan(201, "wuziqi", 4, 2, 0);
        // The log callback drops every line.
        world_ = std::make_unique<RoomWorld>(plan, 1, purses_, [](const std::string&) {});
        local_platform::room_wire::PlayerFields me;
        me.area = 1;
        me.id = 100001;
        me.nickname = "me";
        world_->Join(player_, me);
        // The tests go on with larger Tick times (2000, 20'000, 40'000) after this first one.
        world_->Tick(1000);
    }

    // Sits at table 2, seat 1, and gets ready: the game begins with a bot in seat 0.
    void SitAndReady() {
        world_->SeatAction(player_, 1, 2, 1);
        world_->SeatAction(player_, 3, 2, 1);
        // A fatal assertion here returns only from this helper, so a calling test carries on after
        // the failure.
        ASSERT_TRUE(player_.Got(11013)) << "the game begins at once";
    }

    std::map<int32_t, local_platform::Purse> purses_;
    std::unique_ptr<RoomWorld> world_;
    RecordingPeer player_;
};

TEST_F(GomokuRoomTest, TheGameWaitsForTheClientThenTheBotMovesFirstAndAResignationScores) {
    SitAndReady();
    // Without message 113 no 11102 is sent, however much time passes.
    world_->Tick(2000);
    EXPECT_FALSE(player_.Got(11102)) << "nothing for a game client that is not there yet";
    world_->GameMessage(player_, 113, std::string("\xDD\x69\x32\x01", 4));
    // Last returns an empty string when no 11102 came, and the comparisons below then fail.
    const std::string start = player_.Last(11102);
    EXPECT_EQ(start.substr(0, 6), std::string("\x01\x00\x58\x02\x00\x00", 6))
        << "own seat 1, Black in seat 0 (the bot), 600 s";
    // The name goes as one length byte and its bytes, so "\x02me" is length 2 then "me".
    EXPECT_EQ(start.substr(start.size() - 3), "\x02me") << "seat 1's name last";
    // The bot moves only once kBotThinkMs has passed since the game data went out at 2000.
    world_->Tick(2000 + local_platform::GomokuTable::kBotThinkMs);
    ASSERT_TRUE(player_.Got(11103)) << "the bot, with Black, moves within a second";
    // The first byte of 11103 is the moving seat, here 0, the bot.
    EXPECT_EQ(player_.Last(11103)[0], '\x00');

    // Clearing makes the checks below see only what the resignation produced.
    player_.sent.clear();
    // Kind 0x02 resigns; GameMessage returns true when the room has a game that takes the message.
    EXPECT_TRUE(world_->GameMessage(player_, 11200, std::string("\x02", 1)));
    // The game-over layout is the one the table test checks, ending here with the bot's seat 0 as
    // the winner.
    EXPECT_EQ(player_.Last(11200).substr(0, 3), std::string("\x04\x03\x00", 3));
    EXPECT_TRUE(player_.Got(11104));
    // 11028 of the player: i64 wealth, i64 score, then experience, wins, losses, draws.
    bool lost = false;
    // All recorded messages are scanned, because 11028 can be sent more than once; the size check
    // keeps short records out of the byte comparisons.
    for (const auto& [id, payload] : player_.sent) {
        if (id == 11028 && payload.size() >= 40 &&
            payload.substr(24, 4) == std::string("\x01\x00\x00\x00", 4) &&
            payload.substr(8, 8) == std::string("\xF6\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 8)) {
            lost = true;
        }
    }
    EXPECT_TRUE(lost) << "score -10 and one loss for the player";
    // Once the game is over, the room takes no more moves and GameMessage returns false.
    EXPECT_FALSE(world_->GameMessage(player_, 11200, std::string("\x01\x07\x07", 3)))
        << "the game is over";
}

TEST_F(GomokuRoomTest, AGameWhoseClientNeverComesIsGivenUpWithoutScores) {
    SitAndReady();
    // At 20'000 the game without a client is still waiting.
    world_->Tick(20'000);
    EXPECT_FALSE(player_.Got(11104));
    world_->Tick(40'000);
    // By 40'000 the game has ended, and no 11028 means nobody's numbers changed.
    EXPECT_TRUE(player_.Got(11104));
    EXPECT_FALSE(player_.Got(11028));
}

TEST_F(GomokuRoomTest, AClientGoneMidGameLosesIt) {
    SitAndReady();
    world_->GameMessage(player_, 113, std::string("\xDD\x69\x32\x01", 4));
    // Message 11105 reports the game client gone, which the table scores as a resignation by the
    // player's seat.
    world_->GameMessage(player_, 11105, std::string("\x01", 1));
    EXPECT_EQ(player_.Last(11200).substr(0, 3), std::string("\x04\x03\x00", 3))
        << "resigned, the bot's seat wins";
    EXPECT_TRUE(player_.Got(11104));
}

TEST_F(GomokuRoomTest, RoomsOfOtherGamesHaveNoGameForTheClient) {
    local_platform::RoomPlan plan;
    plan.keyword = "xiangqi";
    plan.tables = 1;
    plan.seats = 2;
    plan.simulation.population = 0;
    // A room whose keyword is not "wuziqi" sets up no Gomoku table.
    RoomWorld other(plan, 1, purses_, [](const std::string&) {});
    RecordingPeer peer;
    local_platform::room_wire::PlayerFields fields;
    fields.area = 1;
    fields.id = 5;
    other.Join(peer, fields);
    EXPECT_FALSE(other.IsGomoku());
    EXPECT_FALSE(other.GameMessage(peer, 11200, std::string("\x01\x07\x07", 3)));
}

} // namespace
