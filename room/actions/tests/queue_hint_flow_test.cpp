// The queue hint as messages 11354 drive it: the u16 sub-kind at the head of the data, the
// record kept by sub-kind 2 and shown again for a player standing in an auto-seat room.

#include "room/actions/queue_hint_flow.h"
#include "room/core/room_codec.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace room;
using namespace room::actions;

// A whole 11354 payload written from the message's table: u16 kind, u16 length, then the
// data: u16 sub-kind and the 396-byte record (show flag, colour, 128-byte text, colour,
// 256-byte text).
std::vector<std::uint8_t> Message(std::uint16_t kind, std::uint16_t subKind, const char* first,
                                  std::size_t recordBytes = 396) {
    std::vector<std::uint8_t> record(396, 0);
    const std::uint8_t head[] = {1, 0, 0, 0, 0x00, 0x00, 0xFF, 0xFF};
    std::memcpy(record.data(), head, sizeof head);
    std::memcpy(record.data() + 8, first, std::strlen(first));
    const std::uint8_t colour2[] = {0x00, 0x00, 0x00, 0xFF};
    std::memcpy(record.data() + 136, colour2, sizeof colour2);
    std::memcpy(record.data() + 140, "wait", 4);
    record.resize(recordBytes);
    const std::size_t length = 2 + record.size();
    std::vector<std::uint8_t> payload;
    for (std::size_t value : {std::size_t{kind}, length, std::size_t{subKind}}) {
        payload.push_back(static_cast<std::uint8_t>(value));
        payload.push_back(static_cast<std::uint8_t>(value >> 8));
    }
    payload.insert(payload.end(), record.begin(), record.end());
    return payload;
}

TeamHint Decoded(const std::vector<std::uint8_t>& payload) {
    return codec::DecodeTeamHint(payload);
}

TEST(QueueHintFlow, SubKindTwoKeepsTheRecordWhichComesBackWhenThePlayerStands) {
    QueueHintFlow flow;
    EXPECT_FALSE(flow.OnOwnStanding()) << "nothing kept yet";
    auto shown = flow.OnMessage(Decoded(Message(1, 2, "queue here")), true);
    ASSERT_TRUE(shown);
    EXPECT_TRUE(shown->visible);
    EXPECT_TRUE(shown->button);
    EXPECT_EQ(shown->record.first_text.Bytes(), "queue here");
    EXPECT_EQ(shown->record.first_colour, 0xFFFF0000u);
    EXPECT_EQ(shown->record.second_text.Bytes(), "wait");

    // Sub-kind 1 shows its own record without the button and keeps nothing.
    shown = flow.OnMessage(Decoded(Message(1, 1, "queued")), true);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->record.first_text.Bytes(), "queued");
    EXPECT_FALSE(shown->button);
    shown = flow.OnMessage(Decoded(Message(1, 0, "")), true);
    ASSERT_TRUE(shown);
    EXPECT_FALSE(shown->visible);

    shown = flow.OnOwnStanding();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->record.first_text.Bytes(), "queue here");
    EXPECT_TRUE(shown->button);
    flow.Forget();
    EXPECT_FALSE(flow.OnOwnStanding());
}

TEST(QueueHintFlow, TheButtonOnlyForAPlayerWhoMayQueue) {
    QueueHintFlow flow;
    auto shown = flow.OnMessage(Decoded(Message(1, 2, "queue here")), false);
    ASSERT_TRUE(shown);
    EXPECT_FALSE(shown->button);
    EXPECT_TRUE(flow.HasKept());
}

TEST(QueueHintFlow, OtherKindsUnknownSubKindsAndShortRecordsLeaveThePanel) {
    QueueHintFlow flow;
    EXPECT_FALSE(flow.OnMessage(Decoded(Message(2, 1, "x")), true));
    EXPECT_FALSE(flow.OnMessage(Decoded(Message(1, 3, "x")), true));
    // A record one byte short is neither shown nor kept.
    EXPECT_FALSE(flow.OnMessage(Decoded(Message(1, 2, "x", 395)), true));
    EXPECT_FALSE(flow.HasKept());
    EXPECT_FALSE(flow.OnMessage(TeamHint{1, {2}}, true)) << "no whole sub-kind";
}

} // namespace
