/*
 * Tests the seat logic in three layers. DecideSeatAction is a pure choice from a SeatSituation,
 * checked case by case. DescribeSeat fills a situation from a RoomModel. SeatActionFlow carries a
 * decision out on a SeatPort: it shows a sit at once, keeps the action pending until the answer,
 * gives the seat back on a refusal or a failed send, and uses an entered password for one sit
 * only. FakeRoom records every send, tip, notice, password box and shown seat so each test can
 * check them.
 */
#include "room/actions/seat_action_flow.h"
#include "room/actions/seat_decision.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using namespace room;
using namespace room::actions;

// (own state, own seat, occupant, table lock) -> what happens.
TEST(SeatDecision, CaseTable) {
    // One row of the table. The own state and whether the own player is on the picked seat set
    // where the own player stands. The occupant fields and the lock describe the picked seat.
    struct Case {
        const char* name;
        std::int16_t own;
        bool on_picked_seat; // the own player holds the picked seat
        bool occupied;       // another player holds it
        std::int16_t other;  // that player's state
        bool locked;
        bool password_pending;
        SeatDecision expected;
    };
    // The show flag is set only for the sit cases, where the seat is drawn as own before any
    // answer.
    const auto send = [](std::uint8_t action, bool show = false) {
        return SeatDecision{SeatOutcome::kSend, action, {}, show};
    };
    const auto notice = [](std::string_view t) {
        return SeatDecision{SeatOutcome::kNoticeBox, 0, t, false};
    };
    const auto tip = [](std::string_view t) {
        return SeatDecision{SeatOutcome::kSystemTip, 0, t, false};
    };
    // The default-built decision is the expected value for a watching player, who gets no outcome
    // at all.
    const SeatDecision passwordBox{SeatOutcome::kPasswordBox, 0, {}, false};
    const SeatDecision nothing{};
    // Action codes used here: 1 sit, 2 stand, 4 watch, 5 move while starting, 7 move. A lock
    // matters only to a standing player picking a free seat. A seated player moving to a locked
    // table, or a standing player facing a seated occupant there, is unaffected by it.
    const Case cases[] = {
        {"stand, free seat: sit, shown at once", US_STAND, false, false, 0, false, false,
         send(1, true)},
        {"stand, locked table: password box", US_STAND, false, false, 0, true, false, passwordBox},
        {"stand, locked table, password entered: sit", US_STAND, false, false, 0, true, true,
         send(1, true)},
        {"stand, gaming occupant: watch", US_STAND, false, true, US_GAMING, false, false, send(4)},
        {"stand, ready occupant", US_STAND, false, true, US_READY, false, false,
         notice("该玩家未在游戏状态中!")},
        {"stand, seated occupant", US_STAND, false, true, US_SITDOWN, true, false,
         notice("该玩家未在游戏状态中!")},
        {"seated, occupied seat", US_SITDOWN, false, true, US_GAMING, false, false,
         notice("请先关闭游戏客户端，才能旁观游戏!")},
        {"gaming, occupied seat", US_GAMING, false, true, US_GAMING, false, false,
         notice("请先关闭游戏客户端，才能旁观游戏!")},
        {"seated, own seat: stand", US_SITDOWN, true, false, 0, false, false, send(2)},
        {"ready, own seat: stand", US_READY, true, false, 0, false, false, send(2)},
        {"start, own seat: stand", US_START, true, false, 0, false, false, send(2)},
        {"seated, other seat: move", US_SITDOWN, false, false, 0, true, false, send(7)},
        {"ready, other seat: move", US_READY, false, false, 0, false, false, send(7)},
        {"start, other seat: move while starting", US_START, false, false, 0, false, false,
         send(5)},
        {"gaming, free seat", US_GAMING, false, false, 0, false, false,
         tip("游戏中不能更换座位！")},
        {"watching, free seat", US_SEEING, false, false, 0, false, false, nothing},
    };
    // Every case picks 3:1. A standing player holds kNoTable and kNoSeat. Any other state sits at
    // 3:1 when on_picked_seat is set and at 3:0 otherwise, so a move is always to another seat at
    // the same table.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SeatSituation s;
        s.own_state = c.own;
        s.table = 3;
        s.seat = 1;
        s.own_table = c.own == US_STAND ? kNoTable : 3;
        s.own_seat = c.on_picked_seat ? 1 : (c.own == US_STAND ? kNoSeat : 0);
        s.occupied_by_other = c.occupied;
        s.occupant_state = c.other;
        s.table_locked = c.locked;
        s.password_pending = c.password_pending;
        EXPECT_EQ(DecideSeatAction(s), c.expected);
    }
}

// The connection is checked before the seat, so even an occupied seat gives the lost-connection
// text. Without an own record, the outcome is kNothing.
TEST(SeatDecision, LostConnectionComesFirstAndAMissingOwnRecordDoesNothing) {
    SeatSituation s;
    s.connected = false;
    s.occupied_by_other = true;
    EXPECT_EQ(DecideSeatAction(s).text, "您已经与服务器失去连接，请重新进入房间！");
    s.connected = true;
    s.own_known = false;
    EXPECT_EQ(DecideSeatAction(s).outcome, SeatOutcome::kNothing);
}

// Four tables of two seats: player 11 is gaming on 2:1 and table 3 has a password, so DescribeSeat
// must pick up both the occupant state and the lock.
TEST(SeatDecision, DescribesTheSeatFromTheRoomData) {
    RoomModel model;
    ASSERT_TRUE(model.BuildTables(4, 2));
    PlayerRecord own;
    own.area = 1;
    own.id = 10;
    model.SetOwn(own.key());
    model.ApplyPlayerInfo(own);
    PlayerRecord other;
    other.area = 1;
    other.id = 11;
    other.state = US_GAMING;
    other.table = 2;
    other.seat = 1;
    model.ApplyPlayerInfo(other);
    TableStateRecord locked;
    locked.table = 3;
    locked.password = 1;
    ASSERT_TRUE(model.ApplyTableState(locked));

    SeatSituation watch = DescribeSeat(model, 2, 1, true, false);
    EXPECT_TRUE(watch.occupied_by_other);
    EXPECT_EQ(watch.occupant_state, US_GAMING);
    EXPECT_EQ(DecideSeatAction(watch).action, kSeatWatch);
    SeatSituation lockedSeat = DescribeSeat(model, 3, 0, true, false);
    EXPECT_TRUE(lockedSeat.table_locked);
    EXPECT_EQ(DecideSeatAction(lockedSeat).outcome, SeatOutcome::kPasswordBox);
}

// A room around the flow that records what it did.
class FakeRoom : public SeatPort {
  public:
    // Records the send in the same "action table:seat 'password'" form the tests compare, and
    // reports send_works as the result.
    bool SendSeatAction(std::uint8_t action, std::uint16_t table, std::uint8_t seat,
                        std::string_view password) override {
        sent.push_back(std::to_string(action) + " " + std::to_string(table) + ":" +
                       std::to_string(seat) + " '" + std::string(password) + "'");
        return send_works;
    }
    // Later calls for the same seat overwrite the entry, so a refusal that un-shows a seat leaves
    // false, not a missing entry.
    void ShowSeat(std::uint16_t table, std::uint8_t seat, bool own) override {
        shown[{table, seat}] = own;
    }
    // A seat never shown reads as not own.
    bool SeatShowsOwn(std::uint16_t table, std::uint8_t seat) override {
        auto it = shown.find({table, seat});
        return it != shown.end() && it->second;
    }
    bool OwnHoldsSeat(std::uint16_t table, std::uint8_t seat) override {
        return held == std::pair{table, seat};
    }
    void SystemTip(std::string_view t) override { tips.emplace_back(t); }
    void NoticeBox(std::string_view t) override { notices.emplace_back(t); }
    void OpenPasswordBox(std::uint16_t table, std::uint8_t seat) override {
        password_boxes.push_back(std::to_string(table) + ":" + std::to_string(seat));
    }

    bool send_works = true;
    std::vector<std::string> sent, tips, notices, password_boxes;
    // Keyed by (table, seat). The value is true when the seat was last shown as the own player's.
    std::map<std::pair<std::uint16_t, std::uint8_t>, bool> shown;
    // Starts at kNoTable and kNoSeat, so the own player holds nothing until a test sets it, as the
    // server's state would.
    std::pair<std::uint16_t, std::uint8_t> held{kNoTable, kNoSeat};
};

// Only table, seat and lock are set. The remaining defaults lead DecideSeatAction to a plain sit,
// as the first flow test shows.
SeatSituation FreeSeat(std::uint16_t table, std::uint8_t seat, bool locked = false) {
    SeatSituation s;
    s.table = table;
    s.seat = seat;
    s.table_locked = locked;
    return s;
}

// Answer 1 is a refusal: the seat shown at pick time is cleared and nothing stays pending.
TEST(SeatActionFlow, ARefusalGivesBackTheSeatShownAtOnce) {
    FakeRoom room;
    SeatActionFlow flow(room);
    ASSERT_TRUE(flow.Pick(FreeSeat(5, 2)));
    EXPECT_TRUE(room.SeatShowsOwn(5, 2));
    EXPECT_EQ(flow.pending(), (PendingSeatAction{kSeatSit, 5, 2}));
    flow.OnAnswer(1);
    EXPECT_FALSE(room.SeatShowsOwn(5, 2));
    EXPECT_FALSE(flow.pending());
}

// Answer 0 keeps the seat. Answer 3 is a refusal, but OwnHoldsSeat reports 6:0, so the seat stays
// shown as own.
TEST(SeatActionFlow, AcceptedSeatStaysAndARefusalOfASeatAlreadyHeldKeepsIt) {
    FakeRoom room;
    SeatActionFlow flow(room);
    ASSERT_TRUE(flow.Pick(FreeSeat(5, 2)));
    flow.OnAnswer(0);
    EXPECT_TRUE(room.SeatShowsOwn(5, 2));
    // The server's own state message put the player there before the refusal arrived.
    ASSERT_TRUE(flow.Pick(FreeSeat(6, 0)));
    room.held = {6, 0};
    flow.OnAnswer(3);
    EXPECT_TRUE(room.SeatShowsOwn(6, 0));
}

// The send is still attempted once. Its failure undoes the early show and leaves nothing pending.
TEST(SeatActionFlow, AFailedSendGivesBackTheSeatAndClearsThePendingAction) {
    FakeRoom room;
    room.send_works = false;
    SeatActionFlow flow(room);
    EXPECT_FALSE(flow.Pick(FreeSeat(1, 0)));
    EXPECT_EQ(room.sent.size(), 1u);
    EXPECT_FALSE(room.SeatShowsOwn(1, 0));
    EXPECT_FALSE(flow.pending());
}

// The first pick opens the box and sends nothing. Once the password is entered, the caller copies
// PasswordPending into the situation, the sit carries "abc", and the pending flag is cleared so
// the password goes with one sit only.
TEST(SeatActionFlow, ALockedTableAsksForThePasswordWhichGoesWithTheSitOnce) {
    FakeRoom room;
    SeatActionFlow flow(room);
    EXPECT_FALSE(flow.Pick(FreeSeat(9, 3, true)));
    EXPECT_EQ(room.password_boxes, std::vector<std::string>{"9:3"});
    EXPECT_TRUE(room.sent.empty());
    flow.EnterPassword(9, 3, "abc");
    SeatSituation s = FreeSeat(9, 3, true);
    s.password_pending = flow.PasswordPending();
    ASSERT_TRUE(flow.Pick(s));
    EXPECT_EQ(room.sent, std::vector<std::string>{"1 9:3 'abc'"});
    EXPECT_FALSE(flow.PasswordPending());
}

// Outcomes decided locally show a tip or a notice without sending and without leaving a pending
// action.
TEST(SeatActionFlow, RefusalsMadeHereSendNothing) {
    FakeRoom room;
    SeatActionFlow flow(room);
    SeatSituation s = FreeSeat(2, 0);
    s.own_state = US_GAMING;
    EXPECT_FALSE(flow.Pick(s));
    EXPECT_EQ(room.tips, std::vector<std::string>{"游戏中不能更换座位！"});
    s.own_state = US_STAND;
    s.occupied_by_other = true;
    s.occupant_state = US_READY;
    EXPECT_FALSE(flow.Pick(s));
    EXPECT_EQ(room.notices, std::vector<std::string>{"该玩家未在游戏状态中!"});
    EXPECT_TRUE(room.sent.empty());
    EXPECT_FALSE(flow.pending());
}

} // namespace
