/*
 * Tests RoomActions through a fake window that implements RoomActionsPort by turning each thing
 * shown or sent into one text line, so every test checks the exact order of effects. The fixture
 * builds 5 tables of 2 seats. The own player, id 10, is standing and has member level 1. Player 11
 * sits at table 2 seat 0 and player 12 is standing. A props catalogue maps rose to 50, diamond to
 * 51, speaker to 301 and reset to 5. Wealth replaces the own gold and owned props before a check.
 * Take empties the log, so each expectation covers only what happened since the previous Take.
 */
#include "room/actions/room_actions.h"
#include "room/actions/tests/memory_friend_store.h"

#include "platform/text/code_page.h"
#include "room/props/props_file.h"

#include <gtest/gtest.h>

namespace {

using namespace room;
using namespace room::actions;

// The room around the actions: its data, and a log of everything shown or sent.
class FakeRoomWindow : public RoomActionsPort {
  public:
    // The reader gets the fake's own model, so the actions see exactly the data the fixture edits.
    void ReadModel(const std::function<void(const RoomModel&)>& read) override { read(model); }
    bool Connected() override { return connected; }
    // Every send goes through Log, so its result is send_works. Setting that to false makes each
    // send fail while still recording the attempt.
    bool SendSeatAction(std::uint8_t action, std::uint16_t table, std::uint8_t seat,
                        std::string_view password) override {
        return Log("seat " + std::to_string(action) + " " + std::to_string(table) + ":" +
                   std::to_string(seat) + " '" + std::string(password) + "'");
    }
    // Writing 0 for a seat that is not the player's own is what lets a refused sit read back as
    // Occupant 0.
    void ShowSeat(std::uint16_t table, std::uint8_t seat, bool own) override {
        model.ShowSeat(table, seat, own ? model.own() : 0);
    }
    bool SeatShowsOwn(std::uint16_t table, std::uint8_t seat) override {
        return model.Occupant(table, seat) == model.own();
    }
    // False when the model has no own record, so a refusal can only be overridden by a seat the
    // server has really given.
    bool OwnHoldsSeat(std::uint16_t table, std::uint8_t seat) override {
        const PlayerEntry* own = model.Own();
        return own && own->held_table == table && own->held_seat == seat;
    }
    void SystemTip(std::string_view t) override { Log("tip " + std::string(t)); }
    void NoticeBox(std::string_view t) override { Log("notice " + std::string(t)); }
    void OpenPasswordBox(std::uint16_t table, std::uint8_t seat) override {
        Log("password box " + std::to_string(table) + ":" + std::to_string(seat));
    }
    bool SendKick(PlayerKey p) override { return Log("kick " + std::to_string(KeyId(p))); }
    bool SendInvite(PlayerKey p, std::int32_t kind) override {
        return Log("invite " + std::to_string(KeyId(p)) + " kind " + std::to_string(kind));
    }
    // The target arrives in GBK and is logged as UTF-8, which lets expectations such as
    // 'areaid=1;numid=11;' be written as plain literals.
    bool SendUseProp(std::int32_t prop, std::int32_t count, std::string_view target,
                     std::int32_t value) override {
        return Log("use " + std::to_string(prop) + " x" + std::to_string(count) + " '" +
                   platform::GbkToUtf8(target) + "' " + std::to_string(value));
    }
    bool SendWealthRequest() override { return Log("wealth request"); }
    bool SendAutoQueue() override { return Log("auto queue"); }
    // Logs the colour as 8 uppercase hex digits: 0xFFFF0000 becomes "FFFF0000".
    void ColouredTip(std::uint32_t argb, std::string_view t) override {
        char colour[16];
        std::snprintf(colour, sizeof colour, "%08X", argb);
        Log("tip " + std::string(colour) + " " + std::string(t));
    }
    void OpenShop() override { Log("open shop"); }
    // Sets the mark in the model before logging it, so a later FindPlayer reads 1 for a friend and
    // -1 for a blacklisted player.
    void RefreshPlayer(PlayerKey p, std::int8_t mark) override {
        model.SetFriendMark(p, mark);
        Log("refresh " + std::to_string(KeyId(p)) + " mark " + std::to_string(mark));
    }
    void LocateSeat(std::uint16_t table, std::uint8_t seat) override {
        Log("locate " + std::to_string(table) + ":" + std::to_string(seat));
    }
    void SelectPlayer(PlayerKey p) override { Log("select " + std::to_string(KeyId(p))); }
    void ShowPlayerInformation(PlayerKey p) override { Log("info " + std::to_string(KeyId(p))); }
    void OpenFindUserPanel() override { Log("find user panel"); }
    void FindUserTip(std::string_view t) override { Log("find tip " + std::string(t)); }
    void ShowSpeakerPanel(std::string_view t) override { Log("speaker " + std::string(t)); }
    // Only one pop-up is tracked. ShowInvitation sets open_from and CloseInvitations resets it to
    // 0, so a repeat from the same sender is skipped while its pop-up is open.
    bool InvitationOpenFrom(PlayerKey sender) override { return open_from == sender; }
    void ShowInvitation(PlayerKey sender, std::uint16_t table, std::string_view t) override {
        open_from = sender;
        Log("popup " + std::to_string(table) + " " + std::string(t));
    }
    void CloseInvitations() override {
        open_from = 0;
        Log("close popups");
    }
    void PlaySound(const char* name) override { Log(std::string("sound ") + name); }

    // Returns send_works so each Send override can log and answer in one expression. The non-send
    // overrides drop the result.
    bool Log(std::string line) {
        lines.push_back(std::move(line));
        return send_works;
    }
    std::vector<std::string> Take() { return std::exchange(lines, {}); }

    RoomModel model;
    bool connected = true;
    bool send_works = true;
    PlayerKey open_from = 0;
    std::vector<std::string> lines;
};

// Builds a player in area 1 with the nickname converted from UTF-8 to GBK, the encoding the model
// holds.
PlayerRecord Record(std::int32_t id, const char* nick, std::int16_t state, std::uint16_t table,
                    std::uint8_t seat, std::int32_t member = 0) {
    PlayerRecord p;
    p.area = 1;
    p.id = id;
    p.nickname = platform::Utf8ToGbk(nick);
    p.state = state;
    p.table = table;
    p.seat = seat;
    p.member_level = member;
    return p;
}

class RoomActionsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Both the model and the actions are told the own key (1, 10). The actions read it through
        // their own copy, not through the model.
        ASSERT_TRUE(room_.model.BuildTables(5, 2));
        room_.model.SetOwn(MakePlayerKey(1, 10));
        room_.model.ApplyPlayerInfo(Record(10, "我", US_STAND, kNoTable, kNoSeat, 1));
        room_.model.ApplyPlayerInfo(Record(11, "对手", US_SITDOWN, 2, 0));
        room_.model.ApplyPlayerInfo(Record(12, "路人", US_STAND, kNoTable, kNoSeat));
        actions_.SetOwn(MakePlayerKey(1, 10));
        auto catalogue = props::ParsePropsCatalogue(
            R"(<p><propslist><props id="1" name="rose" propsid="50" price="10"/>)"
            R"(<props id="2" name="diamond" propsid="51" price="100"/>)"
            R"(<props id="3" name="speaker" propsid="301" price="20"/>)"
            R"(<props id="4" name="reset" propsid="5" price="50"/></propslist></p>)");
        actions_.SetCatalogue(*catalogue);
    }
    // Replaces the whole own wealth record, so props left out of `owned` count as none.
    void Wealth(std::int32_t gold, std::vector<IdPair> owned) {
        WealthRecord w;
        w.value1 = gold;
        w.props = std::move(owned);
        props_.ApplyWealth(w);
    }

    FakeRoomWindow room_;
    room_test::MemoryFriendStore store_;
    props::PropsRecords props_;
    // Declared after room_, store_ and props_, so those are already built when the actions take
    // references to them.
    RoomActions actions_{room_, &store_, props_};
};

// A sit shows the seat as own at once. A refusal (answer 1) clears it. Once the state record puts
// the player at 3:1, Start sends action 3 for that seat and leaves it pending.
TEST_F(RoomActionsTest, SitThenStartAndARefusedSitIsGivenBack) {
    EXPECT_TRUE(actions_.PickSeat(3, 1));
    EXPECT_EQ(room_.Take(), std::vector<std::string>{"seat 1 3:1 ''"});
    EXPECT_EQ(room_.model.Occupant(3, 1), MakePlayerKey(1, 10));
    actions_.OnSeatAnswer(1);
    EXPECT_EQ(room_.model.Occupant(3, 1), 0u);

    PlayerStateRecord seated{US_SITDOWN, 0, 3, 1, 1, 10};
    room_.model.ApplyPlayerState(seated);
    EXPECT_TRUE(actions_.Start());
    EXPECT_EQ(room_.Take(), std::vector<std::string>{"seat 3 3:1 ''"});
    EXPECT_EQ(actions_.seats().pending(), (PendingSeatAction{kSeatStart, 3, 1}));
}

// The first pick on a table with a password only opens the box and returns false. The entered
// password then goes out with the sit to the same seat.
TEST_F(RoomActionsTest, ALockedTableTakesItsPasswordFirst) {
    TableStateRecord locked;
    locked.table = 4;
    locked.password = 1;
    room_.model.ApplyTableState(locked);
    EXPECT_FALSE(actions_.PickSeat(4, 0));
    EXPECT_TRUE(actions_.EnterTablePassword(4, 0, "secret"));
    EXPECT_EQ(room_.Take(), (std::vector<std::string>{"password box 4:0", "seat 1 4:0 'secret'"}));
}

// With no roses and no gold, the gift turns into a notice followed by opening the shop. A diamond
// goes out as prop 51 with the target text "areaid=1;numid=11;" and value 2. In the last case the
// notice is logged before the use, and only 2 of the 3 roses asked for are sent.
TEST_F(RoomActionsTest, GiftsNeedAPropOrGoldAndGoToThePlayer) {
    Wealth(0, {});
    actions_.CardItem(kItemRose, MakePlayerKey(1, 11));
    EXPECT_EQ(room_.Take(),
              (std::vector<std::string>{"notice 你已经没有玫瑰花可送,请先去商城购买后再使用！",
                                        "open shop"}));
    Wealth(0, {{50, 1}, {51, 2}});
    actions_.CardItem(kItemDiamond, MakePlayerKey(1, 11));
    EXPECT_EQ(room_.Take(), std::vector<std::string>{"use 51 x1 'areaid=1;numid=11;' 2"});
    // Three roses with one owned, a price of 10 and 15 gold: two go.
    Wealth(15, {{50, 1}});
    EXPECT_TRUE(actions_.Give(kPropRose, MakePlayerKey(1, 11), 3));
    EXPECT_EQ(room_.Take(), (std::vector<std::string>{"notice 您已经用光了你所有的元宝了！",
                                                      "use 50 x2 'areaid=1;numid=11;' 1"}));
}

// With no speaker and 5 gold, the count shows a red tip and a send shows the notice about gold
// (price 20). The empty send adds no line at all. With 2 owned, the count opens the speaker panel,
// the text goes out as prop 301 with value 3, and the score reset goes out as prop 5 with an empty
// target and value 4.
TEST_F(RoomActionsTest, SpeakerAndScoreReset) {
    Wealth(5, {});
    actions_.SpeakerCount();
    actions_.SpeakerSend(platform::GbkText::FromUtf8("大家好"));
    actions_.SpeakerSend(platform::GbkText());
    EXPECT_EQ(room_.Take(), (std::vector<std::string>{
                                "tip FFFF0000 你已经没有小喇叭道具了，请先去商城购买后再使用！",
                                "notice 您已经没有足够的元宝购买该道具了！"}));
    Wealth(5, {{301, 2}});
    actions_.SpeakerCount();
    actions_.SpeakerSend(platform::GbkText::FromUtf8("大家好"));
    actions_.ScoreReset();
    EXPECT_EQ(room_.Take(), (std::vector<std::string>{"speaker 你目前还剩下2个小喇叭。",
                                                      "use 301 x1 '大家好' 3", "use 5 x1 '' 4"}));
}

// Only the successful answer lowers the own count: 3 owned minus 2 used leaves 1. The answer with
// result 7 logs its error number and changes nothing.
TEST_F(RoomActionsTest, PropUseAnswersLowerTheOwnRecord) {
    Wealth(0, {{50, 3}});
    actions_.OnPropUseAnswer(PropUseAnswer{0, 50, 2, 0, ""});
    actions_.OnPropUseAnswer(PropUseAnswer{7, 50, 1, 0, ""});
    EXPECT_EQ(room_.Take(), (std::vector<std::string>{
                                "tip FFFF0000 成功使用道具:rose",
                                "tip FFEF0C00 rose道具使用出错,错误号(7),请联系客服人员解决!"}));
    EXPECT_EQ(props_.Count(MakePlayerKey(1, 10), 50), 1);
}

// Adding a friend writes the 64-bit key to the store and marks the row 1. Blacklisting then marks
// it -1. Adding oneself gives a notice and still refreshes row 10 with mark 0.
TEST_F(RoomActionsTest, FriendsAndBlacklistGoThroughTheStoreAndMarkTheRow) {
    actions_.CardItem(kItemAddFriend, MakePlayerKey(1, 12));
    EXPECT_EQ(store_.friends.count(static_cast<std::int64_t>(MakePlayerKey(1, 12))), 1u);
    EXPECT_EQ(room_.model.FindPlayer(MakePlayerKey(1, 12))->friend_mark, 1);
    actions_.CardItem(kItemBlacklist, MakePlayerKey(1, 12));
    EXPECT_EQ(room_.model.FindPlayer(MakePlayerKey(1, 12))->friend_mark, -1);
    actions_.CardItem(kItemAddFriend, MakePlayerKey(1, 10));
    EXPECT_EQ(room_.Take(),
              (std::vector<std::string>{"refresh 12 mark 1", "refresh 12 mark -1",
                                        "notice 不能加自己为好友!", "refresh 10 mark 0"}));
}

// Kicking player 12, who holds no seat, logs nothing. The others act on player 11's seat 2:0 or on
// player 12 directly.
TEST_F(RoomActionsTest, CardItemsOnSeatedAndStandingPlayers) {
    actions_.CardItem(kItemKick, MakePlayerKey(1, 12)); // no seat: nothing
    actions_.CardItem(kItemKick, MakePlayerKey(1, 11));
    actions_.CardItem(kItemLocate, MakePlayerKey(1, 11));
    actions_.CardItem(kItemInvite, MakePlayerKey(1, 12));
    actions_.CardItem(kItemPlayerInfo, MakePlayerKey(1, 12));
    EXPECT_EQ(room_.Take(), (std::vector<std::string>{"kick 11", "locate 2:0", "invite 12 kind 1",
                                                      "tip 你邀请了路人与你同桌。", "info 12"}));
    // The card's first line is the nickname, converted back to UTF-8.
    auto card = actions_.CardFor(MakePlayerKey(1, 11));
    ASSERT_FALSE(card.empty());
    EXPECT_EQ(card.front().text, "昵称：对手");
}

// A seated player is located on 2:0. A standing player gets a tip and an unknown name another tip.
// OwnSeat while standing gives a notice. LocatePlayer selects player 12 and reports that the seat
// is left. The panel opens only while the own member level is non-zero.
TEST_F(RoomActionsTest, FindingPlayersAndSeats) {
    actions_.FindUser(platform::GbkText::FromUtf8("对手"));
    actions_.FindUser(platform::GbkText::FromUtf8("路人"));
    actions_.FindUser(platform::GbkText::FromBytes("nobody"));
    actions_.OwnSeat();
    actions_.LocatePlayer(12, 1);
    actions_.FindUserPanel();
    EXPECT_EQ(room_.Take(), (std::vector<std::string>{
                                "locate 2:0", "find tip 该玩家正在房间中，但未在座位上！",
                                "find tip 未找到符合条件的玩家。", "notice 你没有坐在桌子上！",
                                "select 12", "tip 玩家[路人]已离开座位!", "find user panel"}));
    // Re-applying the own record with member level 0 is what closes the find panel to the player.
    room_.model.ApplyPlayerInfo(Record(10, "我", US_STAND, kNoTable, kNoSeat, 0));
    actions_.FindUserPanel();
    EXPECT_EQ(room_.Take(), std::vector<std::string>{"notice 只有会员可以使用查找功能！"});
}

// Player 11 invites player 10 to table 2. Joining takes the first free seat there, 2:1, because
// 2:0 is held, and closes the pop-ups. Once player 12 holds 2:1, joining gives the no-free-seat
// notice.
TEST_F(RoomActionsTest, InvitationsPopUpOnceAndJoinTheInvitersTable) {
    const Invitation invite{1, 11, 1, 10, kInviteToTable, ""};
    actions_.OnInvitation(invite);
    actions_.OnInvitation(invite); // the first pop-up is still open
    EXPECT_EQ(room_.Take(), (std::vector<std::string>{"popup 2 对手邀请你加入2桌游戏!",
                                                      "sound Zarnet.CallFriend"}));
    actions_.InvitationJoin(2);
    EXPECT_EQ(room_.Take(), (std::vector<std::string>{"seat 1 2:1 ''", "close popups"}));
    actions_.OnSeatAnswer(0);
    room_.model.ApplyPlayerInfo(Record(12, "路人", US_SITDOWN, 2, 1));
    actions_.InvitationJoin(2);
    EXPECT_EQ(room_.Take(),
              (std::vector<std::string>{"notice 此桌已没有空位置可坐!", "close popups"}));
    // A blacklisted sender is not heard.
    store_.AddBlocked(static_cast<std::int64_t>(MakePlayerKey(1, 11)), "x");
    // The pop-up was closed by the join, so the blacklist alone keeps this invitation silent.
    actions_.OnInvitation(invite);
    EXPECT_TRUE(room_.Take().empty());
}

// A failed send leaves the seat empty and nothing pending. Once disconnected, a pick only shows
// the lost-connection tip and sends nothing.
TEST_F(RoomActionsTest, AFailedSendLeavesNoPendingSeat) {
    room_.send_works = false;
    EXPECT_FALSE(actions_.PickSeat(1, 0));
    EXPECT_EQ(room_.model.Occupant(1, 0), 0u);
    EXPECT_FALSE(actions_.seats().pending());
    room_.connected = false;
    room_.Take();
    EXPECT_FALSE(actions_.PickSeat(1, 0));
    EXPECT_EQ(room_.Take(),
              std::vector<std::string>{"tip 您已经与服务器失去连接，请重新进入房间！"});
}

} // namespace
