// A desk rule's table password locks the sender's table: everyone sees the lock in the
// table state, a seat is refused without the password and taken with it, simulated players
// keep off the table, and the lock goes with the last player. Records and table states are
// bytes written from the tables.
#include "local_platform/rooms/room_world.h"
#include "local_platform/rooms/tests/room_world_fixture.h"

#include <gtest/gtest.h>

namespace {

using local_platform::RoomWorld;
using local_platform_test::RecordingPeer;

local_platform::RoomPlan Plan(int population, double sits) {
    local_platform::RoomPlan plan =
        local_platform_test::StillRoomPlan(401, "shengji", 3, 4, population);
    plan.simulation.sits = sits;
    return plan;
}

local_platform::room_wire::PlayerFields Player(int32_t id) {
    local_platform::room_wire::PlayerFields p;
    p.area = 1;
    p.id = id;
    p.nickname = "p" + std::to_string(id);
    return p;
}

// Flags 0x01 | 0x02, the password "k9!" from byte 2, a minimum score of 100 at byte 32.
std::string LockingRule() {
    std::string r(64, '\0');
    r[0] = 0x03;
    r[2] = 'k';
    r[3] = '9';
    r[4] = '!';
    r[32] = 100;
    return r;
}

// u16 table, u8 state, u8 password flag, u8 extra flag 0.
std::string TableState(uint8_t table, uint8_t state, uint8_t locked) {
    return {static_cast<char>(table), 0, static_cast<char>(state), static_cast<char>(locked), 0};
}

std::string SeatAnswerResult(const RecordingPeer& peer) {
    const auto answers = peer.All(11017);
    return answers.empty() ? "none" : std::to_string(static_cast<uint8_t>(answers.back()[0]));
}

TEST(DeskRuleRoom, APasswordLocksTheTableUntilItsLastPlayerLeaves) {
    std::map<int32_t, local_platform::Purse> purses;
    RoomWorld world(Plan(0, 0), 1, purses, [](const std::string&) {});
    RecordingPeer owner, guest;
    world.Join(owner, Player(100001));
    world.Join(guest, Player(100002));
    world.SeatAction(owner, 1, 1, 0);
    guest.sent.clear();

    world.DeskRule(owner, LockingRule());
    EXPECT_EQ(guest.All(11015), std::vector<std::string>{TableState(1, 1, 1)});

    world.SeatAction(guest, 1, 1, 1);
    EXPECT_EQ(SeatAnswerResult(guest), "1") << "no password";
    world.SeatAction(guest, 1, 1, 1, "k9");
    EXPECT_EQ(SeatAnswerResult(guest), "1") << "a wrong password";
    world.SeatAction(guest, 1, 1, 1, "k9!");
    EXPECT_EQ(SeatAnswerResult(guest), "0");

    // The owner moves within its own table without the password.
    world.SeatAction(owner, 7, 1, 2);
    EXPECT_EQ(SeatAnswerResult(owner), "0");

    guest.sent.clear();
    world.SeatAction(owner, 2, 1, 2);
    EXPECT_TRUE(guest.All(11015).empty()) << "the guest keeps the table and its lock";
    RecordingPeer watcher;
    world.Join(watcher, Player(100003));
    world.SeatAction(guest, 2, 1, 1);
    EXPECT_EQ(watcher.All(11015).back(), TableState(1, 0, 0));
    world.SeatAction(watcher, 1, 1, 0);
    EXPECT_EQ(SeatAnswerResult(watcher), "0") << "open again";
}

TEST(DeskRuleRoom, ARuleSentStandingLocksTheNextEmptyTableTakenAndAnOpenRuleUnlocks) {
    std::map<int32_t, local_platform::Purse> purses;
    RoomWorld world(Plan(0, 0), 1, purses, [](const std::string&) {});
    RecordingPeer owner, guest;
    world.Join(owner, Player(100001));
    world.Join(guest, Player(100002));
    world.DeskRule(owner, LockingRule());
    EXPECT_TRUE(guest.All(11015).empty());
    world.SeatAction(owner, 1, 2, 3);
    EXPECT_EQ(guest.All(11015).back(), TableState(2, 1, 1));

    world.DeskRule(owner, std::string(64, '\0'));
    EXPECT_EQ(guest.All(11015).back(), TableState(2, 1, 0));
    world.SeatAction(guest, 1, 2, 0);
    EXPECT_EQ(SeatAnswerResult(guest), "0");
}

TEST(DeskRuleRoom, SimulatedPlayersKeepOffALockedTableAndAShortRecordIsDropped) {
    std::map<int32_t, local_platform::Purse> purses;
    // Half the simulated players are seated at the start; the rest sit down as time goes.
    RoomWorld world(Plan(6, 50), 1, purses, [](const std::string&) {});
    RecordingPeer owner;
    world.Join(owner, Player(100001));
    int own = 0;
    for (uint16_t table = 1; table <= 3 && own == 0; ++table) {
        world.SeatAction(owner, 1, table, 3);
        own = SeatAnswerResult(owner) == "0" ? table : 0;
    }
    ASSERT_NE(own, 0);
    world.DeskRule(owner, LockingRule().substr(0, 63));
    EXPECT_TRUE(owner.All(11015).empty() || owner.All(11015).back()[3] == 0) << "dropped";
    world.DeskRule(owner, LockingRule());
    owner.sent.clear();
    for (uint64_t now = 1000; now <= 20000; now += 500) {
        world.Tick(now);
    }
    // Seats taken since (11027: u8 state, i32, u16 table, u8 seat, i32 area, i32 id).
    int atOwnTable = 0, elsewhere = 0;
    for (const std::string& state : owner.All(11027)) {
        ASSERT_EQ(state.size(), 16u);
        const int table = static_cast<uint8_t>(state[5]) | static_cast<uint8_t>(state[6]) << 8;
        if (state[0] == 1) {
            (table == own ? atOwnTable : elsewhere) += 1;
        }
    }
    EXPECT_EQ(atOwnTable, 0);
    EXPECT_GT(elsewhere, 0) << "the simulation did seat players";
}

} // namespace
