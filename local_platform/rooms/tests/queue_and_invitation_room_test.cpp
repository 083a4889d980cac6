// An auto-seat room's queue (the kept hint on entry, the queue request's answer and the
// waiting hint, a seat two seconds on and the hint hidden) and the invitations simulated
// players send to a standing player, checked against bytes written from the tables.
#include "local_platform/rooms/room_world.h"
#include "local_platform/rooms/tests/room_world_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

using local_platform::RoomWorld;
using local_platform_test::RecordingPeer;

local_platform::RoomPlan Plan(uint16_t kind, int population, int invite_seconds) {
    local_platform::RoomPlan plan =
        local_platform_test::StillRoomPlan(303, "doudizhu", 3, 3, population);
    plan.kind = kind;
    plan.simulation.invite_seconds = invite_seconds;
    return plan;
}

local_platform::room_wire::PlayerFields Me() {
    local_platform::room_wire::PlayerFields me;
    me.area = 1;
    me.id = 100001;
    me.nickname = "me";
    return me;
}

// u16 kind 1, u16 data length, u16 sub-kind, then (unless hiding) the record's i32 show flag.
std::string HintHead(uint16_t length, uint16_t subKind) {
    std::string head = {1,
                        0,
                        static_cast<char>(length & 0xFF),
                        static_cast<char>(length >> 8),
                        static_cast<char>(subKind),
                        0};
    if (subKind != 0) {
        head += std::string("\x01\x00\x00\x00", 4);
    }
    return head;
}

TEST(AutoSeatRoom, KeepsAHintOnEntryQueuesAStandingPlayerAndSeatsItTwoSecondsOn) {
    std::map<int32_t, local_platform::Purse> purses;
    RoomWorld world(Plan(3, 0, 0), 1, purses, [](const std::string&) {});
    RecordingPeer me;
    world.Join(me, Me());
    world.Tick(1000);
    auto hints = me.All(11354);
    ASSERT_EQ(hints.size(), 1u);
    EXPECT_EQ(hints[0].size(), 4u + 2 + 396);
    EXPECT_EQ(hints[0].substr(0, 10), HintHead(398, 2)) << "kept and shown";

    me.sent.clear();
    world.AutoQueue(me);
    ASSERT_EQ(me.All(11352).size(), 1u);
    EXPECT_EQ(me.All(11352)[0], std::string(9, '\0')) << "result 0, two i32 0";
    ASSERT_EQ(me.All(11354).size(), 1u);
    EXPECT_EQ(me.All(11354)[0].substr(0, 10), HintHead(398, 1)) << "shown, not kept";

    world.Tick(2500);
    EXPECT_EQ(me.All(11354).size(), 1u) << "still waiting";
    EXPECT_TRUE(me.All(11027).empty());
    world.Tick(3100);
    hints = me.All(11354);
    ASSERT_EQ(hints.size(), 2u);
    EXPECT_EQ(hints[1], HintHead(2, 0)) << "hidden";
    // 11027: u8 state, i32, u16 table, u8 seat, ...: sat down, then ready.
    const auto states = me.All(11027);
    ASSERT_EQ(states.size(), 2u);
    EXPECT_EQ(states[0][0], '\x01');
    EXPECT_EQ(states[1][0], '\x02');

    // Seated, the player is not queued again.
    me.sent.clear();
    world.AutoQueue(me);
    EXPECT_EQ(me.All(11352)[0][0], '\x02');
    EXPECT_TRUE(me.All(11354).empty());
}

TEST(AutoSeatRoom, TableRoomsRefuseToQueue) {
    std::map<int32_t, local_platform::Purse> purses;
    RoomWorld world(Plan(0, 0, 0), 1, purses, [](const std::string&) {});
    RecordingPeer me;
    world.Join(me, Me());
    world.AutoQueue(me);
    EXPECT_EQ(me.All(11352), std::vector<std::string>{std::string("\x02\0\0\0\0\0\0\0\0", 9)});
    EXPECT_TRUE(me.All(11354).empty());
}

bool Seated(const RecordingPeer& peer) {
    const auto answers = peer.All(11017);
    return std::find(answers.begin(), answers.end(), std::string(1, '\0')) != answers.end();
}

TEST(SimulatedInvitations, ASeatedSimulatedPlayerInvitesAStandingPlayerToItsTable) {
    std::map<int32_t, local_platform::Purse> purses;
    // Four simulated players, two of them seated from the start.
    RoomWorld world(Plan(0, 4, 3), 1, purses, [](const std::string&) {});
    RecordingPeer me;
    world.Join(me, Me());
    world.Tick(1000);
    world.Tick(3500);
    EXPECT_TRUE(me.All(11042).empty()) << "not before the period";
    world.Tick(4100);
    const auto invitations = me.All(11042);
    ASSERT_EQ(invitations.size(), 1u);
    // i32 sender area, i32 sender id, i32 target area, i32 target id, i32 kind, u16 length.
    const std::string& invite = invitations[0];
    ASSERT_EQ(invite.size(), 22u);
    EXPECT_EQ(invite.substr(0, 4), std::string("\x01\0\0\0", 4));
    EXPECT_EQ(invite.substr(8), std::string("\x01\0\0\0\xA1\x86\x01\0\x01\0\0\0\0\0", 14));
    // The sender sits at a table, as the room was told.
    int32_t sender = 0;
    std::memcpy(&sender, invite.data() + 4, 4);
    bool seated = false;
    for (const auto& [id, payload] : me.sent) {
        if (id == 11027 || id == 11009) {
            seated = seated || payload.find(std::string(reinterpret_cast<char*>(&sender), 4)) !=
                                   std::string::npos;
        }
    }
    EXPECT_TRUE(seated);

    // Seated, the player is invited no more.
    for (uint16_t table = 1; table <= 3 && !Seated(me); ++table) {
        for (uint8_t seat = 0; seat < 3 && !Seated(me); ++seat) {
            world.SeatAction(me, 1, table, seat);
        }
    }
    ASSERT_TRUE(Seated(me));
    me.sent.clear();
    world.Tick(7200);
    world.Tick(10300);
    EXPECT_TRUE(me.All(11042).empty());
}

} // namespace
