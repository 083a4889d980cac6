/*
 * Tests friend and blacklist actions over a shared in-memory store. It also tests the rules that
 * turn a received invitation into a popup, a chat tip or nothing, the seat chosen when joining a
 * table, and the reading of the queue hint record with its step and speaker texts. Every input is
 * built directly, with no network.
 */
#include "room/actions/friend_actions.h"
#include "room/actions/invitation_rules.h"
#include "room/actions/queue_hint_record.h"
#include "room/actions/tests/memory_friend_store.h"

#include "platform/text/code_page.h"

#include <gtest/gtest.h>

namespace {

using namespace room;
using namespace room::actions;
using room_test::MemoryFriendStore;

TEST(FriendActions, TheStoreDecidesTheMarks) {
    MemoryFriendStore store;
    const PlayerKey own = MakePlayerKey(2, 100);
    const PlayerKey other = MakePlayerKey(2, 101);
    // Marks come from the store itself, which is why a second FriendActions below sees this one's
    // changes.
    FriendActions actions(&store, own);

    // Adding oneself is refused with a text, and the store stays empty.
    const FriendResult self = actions.AddFriend(own, platform::GbkText::FromBytes("me"));
    EXPECT_EQ(self.text, "不能加自己为好友!");
    EXPECT_TRUE(store.friends.empty());

    // The results show mark 1 for a friend, -1 for a blacklisted player and 0 for neither,
    // matching what Mark returns.
    EXPECT_EQ(actions.AddFriend(other, platform::GbkText::FromBytes("\xc6\xe5")),
              (FriendResult{1, {}, true}));
    // The name is kept in the store as the same raw bytes that were passed in.
    EXPECT_EQ(store.friends.at(static_cast<std::int64_t>(other)), "\xc6\xe5");
    EXPECT_EQ(actions.Mark(other), 1);
    EXPECT_EQ(actions.RemoveFriend(other), (FriendResult{0, {}, true}));
    // Blacklisting a friend takes it off the friends list, because the store keeps a player on one
    // list at most. The second toggle removes it again with mark 0.
    EXPECT_EQ(actions.ToggleBlacklist(other, platform::GbkText::FromBytes("x")),
              (FriendResult{-1, {}, true}));
    EXPECT_TRUE(actions.IsBlacklisted(other));
    EXPECT_EQ(actions.ToggleBlacklist(other, platform::GbkText::FromBytes("x")),
              (FriendResult{0, {}, true}));
    // Toggling the own player changes nothing, so the last field of the result is false.
    EXPECT_EQ(actions.ToggleBlacklist(own, platform::GbkText::FromBytes("x")),
              (FriendResult{0, {}, false}));

    // Another room's change of the same store is seen here at once.
    FriendActions secondRoom(&store, own);
    secondRoom.AddFriend(other, platform::GbkText::FromBytes("x"));
    EXPECT_TRUE(actions.IsFriend(other));

    // Without a lobby store, every action returns the default result and marks stay 0.
    FriendActions noLobby(nullptr, own);
    EXPECT_EQ(noLobby.AddFriend(other, platform::GbkText::FromBytes("x")), (FriendResult{}));
    EXPECT_EQ(noLobby.Mark(other), 0);
}

// The nickname holds angle brackets so the tests can check where it is escaped and where it is
// not.
PlayerEntry Sender(std::uint16_t table) {
    PlayerEntry e;
    e.record.area = 1;
    e.record.id = 7;
    e.record.nickname = platform::Utf8ToGbk("小<b>王");
    e.record.table = table;
    return e;
}

// An invitation from player 1:7 to 1:5, the own key used below, of the given kind.
Invitation ToOwn(std::int32_t kind) {
    return Invitation{1, 7, 1, 5, kind, ""};
}

TEST(InvitationRules, WhatAReceivedInvitationShows) {
    const PlayerKey own = MakePlayerKey(1, 5);
    const PlayerEntry seated = Sender(12);
    const PlayerEntry standing = Sender(kNoTable);

    // Kind 1 from a seated sender pops up with the sender's table and a sound, and the nickname
    // appears unescaped in the popup text.
    InvitationView v = ReceiveInvitation(ToOwn(1), {own, &seated, false, false});
    EXPECT_EQ(v.outcome, InvitationOutcome::kPopup);
    EXPECT_EQ(v.text, "小<b>王邀请你加入12桌游戏!");
    EXPECT_EQ(v.table, 12);
    EXPECT_TRUE(v.play_sound);

    struct Case {
        const char* name;
        Invitation invitation;
        InvitationContext context;
    };
    // Each row breaks one condition of the popup case: the target, the sender being present, the
    // blacklist, an open popup from that sender, the sender's seat, or the kind.
    const Case ignored[] = {
        {"another target", Invitation{1, 7, 1, 6, 1, ""}, {own, &seated, false, false}},
        {"sender not in the room", ToOwn(1), {own, nullptr, false, false}},
        {"sender blacklisted", ToOwn(1), {own, &seated, true, false}},
        {"second popup from the same sender", ToOwn(1), {own, &seated, false, true}},
        {"sender without a seat", ToOwn(1), {own, &standing, false, false}},
        {"unknown kind", ToOwn(3), {own, &seated, false, false}},
    };
    for (const Case& c : ignored) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReceiveInvitation(c.invitation, c.context).outcome, InvitationOutcome::kIgnore);
    }

    // Kind 2 needs no seat and becomes a chat tip. Here the nickname is escaped and wrapped in a
    // link that names the sender.
    v = ReceiveInvitation(ToOwn(2), {own, &standing, false, false});
    EXPECT_EQ(v.outcome, InvitationOutcome::kSystemTip);
    EXPECT_EQ(v.text, "你的好友<a href=\"CALLFRIEND:4294967303\"> 小&lt;b&gt;王</a>邀请你一起游戏");
    EXPECT_EQ(InvitedTip(platform::GbkText::FromUtf8("阿三")), "你邀请了阿三与你同桌。");
}

TEST(InvitationRules, JoinTakesTheFirstFreeSeat) {
    RoomModel model;
    // These tables have two seats each, as the table shows after seats 0 and 1 are taken.
    ASSERT_TRUE(model.BuildTables(3, 2));
    PlayerRecord p;
    p.area = 1;
    p.id = 1;
    p.state = US_SITDOWN;
    p.table = 2;
    p.seat = 0;
    model.ApplyPlayerInfo(p);
    // With seat 0 taken, the first free seat is 1.
    EXPECT_EQ(ChooseJoinSeat(model, 2).seat, std::optional<std::uint8_t>(1));
    p.id = 2;
    p.seat = 1;
    model.ApplyPlayerInfo(p);
    EXPECT_EQ(ChooseJoinSeat(model, 2).text, "此桌已没有空位置可坐!");
    // A table number beyond those built gives the not-found text instead of a seat.
    EXPECT_EQ(ChooseJoinSeat(model, 9).text, "未找到此桌!");
}

TEST(QueueHintRecord, NeedsAllItsBytesAndEndsEveryText) {
    // Written from the record's table: show flag, colour, 128-byte text, colour, 256-byte text.
    std::vector<std::uint8_t> data(396, 'A');
    // Read little-endian, these give show flag 1 and first colour 0xFFFF0000.
    const std::uint8_t head[] = {1, 0, 0, 0, 0x00, 0x00, 0xFF, 0xFF};
    std::copy(std::begin(head), std::end(head), data.begin());
    // The second colour sits at offset 8 + 128 = 136 and is read as 0xFF00FF00.
    const std::uint8_t colour2[] = {0x00, 0xFF, 0x00, 0xFF};
    std::copy(std::begin(colour2), std::end(colour2), data.begin() + 136);
    // The first text starts at offset 8 and ends at this terminator.
    data[8] = 'h';
    data[9] = 'i';
    data[10] = 0;

    auto record = ReadQueueHintRecord(data);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->show, 1);
    EXPECT_EQ(record->first_colour, 0xFFFF0000u);
    EXPECT_EQ(record->first_text.Bytes(), "hi");
    EXPECT_EQ(record->second_colour, 0xFF00FF00u);
    // No terminator was sent: the last byte of the field stands for it.
    EXPECT_EQ(record->second_text.Bytes(), std::string(255, 'A'));

    // With the terminator gone, the first text keeps 127 bytes: the 128-byte field less one.
    data[10] = 'A';
    record = ReadQueueHintRecord(data);
    EXPECT_EQ(record->first_text.Size(), 127u);

    // One byte short of 396, and the record is refused.
    data.resize(395);
    EXPECT_FALSE(ReadQueueHintRecord(data));
}

TEST(QueueHintRecord, StepsAndSpeakerTexts) {
    // With first value 1, the second value picks hide, show or store-and-show. First value 2 is
    // ignored.
    EXPECT_EQ(QueueHintStepOf(1, 0), QueueHintStep::kHide);
    EXPECT_EQ(QueueHintStepOf(1, 1), QueueHintStep::kShow);
    EXPECT_EQ(QueueHintStepOf(1, 2), QueueHintStep::kStoreAndShow);
    EXPECT_EQ(QueueHintStepOf(2, 1), QueueHintStep::kIgnore);
    EXPECT_EQ(SpeakerCountText(3), std::optional<std::string>("你目前还剩下3个小喇叭。"));
    // No speakers left gives no text at all.
    EXPECT_FALSE(SpeakerCountText(0));
}

} // namespace
