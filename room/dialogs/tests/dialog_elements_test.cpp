/*
 * Drives each room dialog through the fixture's listener window: a test adds a panel, builds it,
 * feeds it clicks and typed GBK text, then checks visibility, widget text and what the panel
 * raised. Raised() reports each notification as "sender name, code, value", so one string pins
 * both the event code and the number it carries. The cases cover the notice countdown and
 * invitation buttons, the table password box, the desk-rule panel's round trip to its record, the
 * find-seat, speaker, progress, find-user and queue-hint panels, player information, and the room
 * and player-card menus. The panels' pure helpers are tested without windows in dialogs_test.cpp.
 */
#include "room/controls/popup_menu.h"
#include "room/dialogs/desk_rule_panel.h"
#include "room/dialogs/find_seat_panel.h"
#include "room/dialogs/find_user_panel.h"
#include "room/dialogs/notice_box.h"
#include "room/dialogs/player_info_panel.h"
#include "room/dialogs/progress_panel.h"
#include "room/dialogs/queue_hint_panel.h"
#include "room/dialogs/room_menus.h"
#include "room/dialogs/speaker_panel.h"
#include "room/dialogs/table_password_box.h"

#include "engine/ui/tests/element_test_support.h"
#include "platform/text/code_page.h"
#include "room/controls/tests/window_listener_fixture.h"

#include <gtest/gtest.h>

namespace {

using namespace room;
using namespace room::dialogs;
using engine::testing::TypeGbk;
using room::controls::PopupMenu;

// Adds nothing of its own; Add, ClickOn, Raised, root_ and room_ all come from WindowListenerTest.
class DialogTest : public room::controls::testing::WindowListenerTest {};

TEST_F(DialogTest, NoticeClosesItselfAfterItsCountdown) {
    auto* notice = Add<NoticeBox>("Peltic", NoticeBox::kWidth, NoticeBox::kHeight, 100, 100);
    ASSERT_TRUE(notice->Build());
    notice->SetTimeout(10);
    // An empty message with no owner leaves the box hidden.
    notice->ShowMessage(platform::GbkText(), 7, nullptr);
    EXPECT_FALSE(notice->IsVisible());
    notice->ShowMessage(platform::GbkText::FromUtf8("商城正在进货中。"), 7, room_);
    ASSERT_TRUE(notice->IsVisible());
    // The first tick shows the full timeout of 10 seconds before any time has passed.
    root_.TickTree(0.03f);
    EXPECT_EQ(platform::GbkToUtf8(notice->CountdownText()->GetText()), "10秒后关闭");
    // Each tick after root_.now moves on by 1000 counts down one second, so ten steps reach
    // "0秒后关闭" with the box still open.
    for (int s = 0; s < 10; ++s) {
        root_.now += 1000;
        root_.TickTree(0.03f);
    }
    EXPECT_TRUE(notice->IsVisible());
    EXPECT_EQ(platform::GbkToUtf8(notice->CountdownText()->GetText()), "0秒后关闭");
    root_.now += 1000;
    // One more second closes the box and raises code 16 with the message's value 7, and TimedOut
    // turns true.
    root_.TickTree(0.03f);
    EXPECT_FALSE(notice->IsVisible());
    EXPECT_EQ(Raised(), std::vector<std::string>{"Peltic 16 7"});
    EXPECT_TRUE(notice->TimedOut());
    notice->ShowMessage(platform::GbkText::FromBytes("x"), 3, nullptr);
    // Closing by OK raises the value given with that message (3) and clears TimedOut.
    ClickOn(notice->OkButton());
    EXPECT_EQ(Raised(), std::vector<std::string>{"Peltic 16 3"});
    EXPECT_FALSE(notice->TimedOut());
}

TEST_F(DialogTest, InvitationButtons) {
    auto* popup = Add<NoticeBox>("QueryPanel", NoticeBox::kWidth, NoticeBox::kHeight, 100, 100);
    // Build(1) builds the invitation variant with its extra buttons.
    ASSERT_TRUE(popup->Build(1));
    popup->SetTimeout(30);
    popup->ShowMessage(platform::GbkText::FromBytes("x"), 0, nullptr, {7, 1, 0, 0, 12, 0});
    // Locate raises 2 and keeps the popup open; Sit Down then raises 3 and closes it.
    ClickOn(popup->Button(InvitationButton::kLocate));
    EXPECT_TRUE(popup->IsVisible());
    ClickOn(popup->Button(InvitationButton::kSitDown));
    EXPECT_FALSE(popup->IsVisible());
    EXPECT_EQ(Raised(), (std::vector<std::string>{"QueryPanel 16 2", "QueryPanel 16 3"}));
    // The six values passed to ShowMessage are kept, so values()[4] is still 12.
    EXPECT_EQ(popup->values()[4], 12);
    NoticeBox other;
    other.Create("QueryPanel", 10, 10, nullptr);
    // Build(2) fails on this box, which was created without a listener.
    EXPECT_FALSE(other.Build(2));
}

TEST_F(DialogTest, TablePasswordBoxTakesSingleByteTextAndRaisesItsSeat) {
    auto* box = Add<TablePasswordBox>("UnlockBox", 220, 100, 200, 200);
    box->Build();
    box->Open(5, 2);
    // The double-byte character is dropped, leaving the five single-byte characters "ab-!9", and
    // the box shows one '*' per byte.
    TypeGbk(*box->Box(), "ab-!" + platform::Utf8ToGbk("中") + "9");
    EXPECT_EQ(box->Password(), "ab-!9");
    EXPECT_EQ(box->Box()->DisplayText(), "*****");
    ClickOn(box->OkButton());
    EXPECT_FALSE(box->IsVisible());
    // OK hides the box and raises 1043 with the table (5); the seat (2) is read back from the box.
    EXPECT_EQ(Raised(), std::vector<std::string>{"UnlockBox 1043 5"});
    EXPECT_EQ(box->table(), 5);
    EXPECT_EQ(box->seat(), 2);
}

TEST_F(DialogTest, DeskRulePanelFromClicksToTheRecordAndBack) {
    auto* panel = Add<DeskRulePanel>("uiDeskRule", 320, 340, 50, 50);
    panel->Build();
    panel->Show(true);
    ClickOn(panel->Switch(DeskRulePanel::kRate));
    ASSERT_TRUE(panel->Box(DeskRulePanel::kRate)->IsVisible());
    // Ticking a switch shows its box, and the rate box starts at "0".
    EXPECT_EQ(panel->Box(DeskRulePanel::kRate)->GetText(), "0");
    panel->Box(DeskRulePanel::kRate)->Clear();
    TypeGbk(*panel->Box(DeskRulePanel::kRate), "150");
    // Typing "150" into the emptied rate box gives "100".
    EXPECT_EQ(panel->Box(DeskRulePanel::kRate)->GetText(), "100");
    // Minimum score is ticked but its box is left empty, so its field in the record stays zero.
    ClickOn(panel->Switch(DeskRulePanel::kMinScore));
    ClickOn(panel->LockSwitch());
    TypeGbk(*panel->PasswordBox(), "key");
    EXPECT_EQ(panel->PasswordBox()->DisplayText(), "***");
    DeskRuleRecord expected{};
    expected[0] = 0x01 | 0x02 | 0x08 | 0x10;
    expected[2] = 'k';
    expected[3] = 'e';
    expected[4] = 'y';
    // Byte 28 holds the disconnect rate (100); the password starts at byte 2.
    expected[28] = 100;
    EXPECT_EQ(panel->Fill(), expected);
    ClickOn(panel->Switch(DeskRulePanel::kMinScore)); // unticked: the box hides and empties
    EXPECT_FALSE(panel->Box(DeskRulePanel::kMinScore)->IsVisible());
    ClickOn(panel->FindButton());
    EXPECT_FALSE(panel->IsVisible());
    // Find hides the panel and raises 1042 with 0.
    EXPECT_EQ(Raised(), std::vector<std::string>{"uiDeskRule 1042 0"});

    DeskRuleRecord loaded{};
    // Flag 0x80 with 42 at byte 56 is a maximum wealth of 42.
    loaded[0] = 0x80;
    loaded[56] = 42;
    panel->Load(loaded);
    EXPECT_TRUE(panel->IsVisible());
    EXPECT_TRUE(panel->Switch(DeskRulePanel::kMaxWealth)->IsVisible());
    EXPECT_EQ(panel->Box(DeskRulePanel::kMaxWealth)->GetText(), "42");
    // Load takes every switch from the record's flags, so the rate, ticked earlier, is unticked
    // and its box hidden.
    EXPECT_FALSE(panel->Switch(DeskRulePanel::kRate)->IsOn());
    EXPECT_FALSE(panel->Box(DeskRulePanel::kRate)->IsVisible());
}

TEST_F(DialogTest, FindSeatChoicesAndTheMissTip) {
    auto* panel = Add<FindSeatPanel>("uiFindSeat", 260, 180, 100, 100);
    panel->Build();
    ClickOn(panel->FindButton());
    ClickOn(panel->Option(2));
    ClickOn(panel->JoinButton());
    // Find raises 1039 with 1; Join raises 1040 with the ticked option's index plus one (option 2
    // gives 3).
    EXPECT_EQ(Raised(), (std::vector<std::string>{"uiFindSeat 1039 1", "uiFindSeat 1040 3"}));
    for (int i = 0; i < 4; ++i) {
        panel->Option(i)->Enable(true);
    }
    // With nothing ticked the fourth choice is taken and ticked.
    panel->Option(2)->SetGroup(controls::kNoGroup);
    panel->Option(2)->SetOn(false);
    panel->Option(2)->SetGroup(10);
    EXPECT_EQ(panel->Choice(), 0);
    EXPECT_TRUE(panel->Option(3)->IsOn());
    panel->ShowTip(platform::GbkText::FromUtf8("未找到符合条件的位置。"));
    EXPECT_TRUE(panel->Tip()->IsVisible());
    // The tip sits just below the panel: its Y equals the panel's height.
    EXPECT_EQ(panel->Tip()->Y(), panel->Height());
}

TEST_F(DialogTest, SpeakerSendsItsTextAndCloseRaisesZero) {
    auto* panel = Add<SpeakerPanel>("SpeakPanel", 400, 170, 100, 100);
    panel->Build();
    // An empty text with no owner keeps the panel hidden.
    panel->ShowText(platform::GbkText(), nullptr);
    EXPECT_FALSE(panel->IsVisible());
    panel->ShowText(platform::GbkText::FromUtf8("你目前还剩下3个小喇叭。"), room_);
    ASSERT_TRUE(panel->IsVisible());
    TypeGbk(*panel->Box(), "hello");
    ClickOn(panel->SendButton());
    EXPECT_FALSE(panel->IsVisible());
    EXPECT_EQ(panel->SentText().Bytes(), "hello");
    EXPECT_EQ(panel->Box()->GetText(), "");
    const auto raised = Raised();
    ASSERT_EQ(raised.size(), 1u);
    // Send hides the panel, keeps the sent text, empties the box and raises 1038 with the byte
    // length of "hello" (5).
    EXPECT_EQ(raised[0], "SpeakPanel 1038 5");
}

TEST_F(DialogTest, ProgressBarFollowsTheCountAndAZeroTotalShowsNone) {
    auto* panel = Add<ProgressPanel>("LoadPanel", 240, 60, 100, 100);
    panel->Build();
    panel->ShowPanel(true, nullptr);
    // The bar's full width is 200, which the widths below are scaled against.
    ASSERT_EQ(panel->FullWidth(), 200);
    panel->Progress(platform::GbkText::FromBytes("t"), 120, 30);
    EXPECT_TRUE(panel->Bar()->IsVisible());
    // The arguments are text, total, count: 30 of 120 gives 30 * 200 / 120 = 50.
    EXPECT_EQ(panel->Bar()->Width(), 50);
    panel->Progress(platform::GbkText::FromBytes("t"), 0, 30);
    // A zero count or a zero total hides the bar rather than giving it a width.
    EXPECT_FALSE(panel->Bar()->IsVisible());
    panel->Progress(platform::GbkText::FromBytes("t"), 120, 0);
    EXPECT_FALSE(panel->Bar()->IsVisible());
}

TEST_F(DialogTest, FindUserAsksForANicknameFirst) {
    auto* panel = Add<FindUserPanel>("uiFindUser", 260, 180, 100, 100);
    panel->Build();
    panel->Open();
    ClickOn(panel->FindButton());
    // Find with the box untouched raises nothing and fills the box with the nickname prompt.
    EXPECT_TRUE(Raised().empty());
    EXPECT_EQ(platform::GbkToUtf8(panel->Box()->GetText()), "请在这里输入玩家昵称。");
    panel->Box()->Clear();
    TypeGbk(*panel->Box(), platform::Utf8ToGbk("小王"));
    panel->Box()->OnChar(13, 0); // Enter
    // Enter (13) raises 1041 with the nickname's GBK length: two double-byte characters give 4.
    EXPECT_EQ(Raised(), std::vector<std::string>{"uiFindUser 1041 4"});
    EXPECT_EQ(panel->FoundText().Bytes(), platform::Utf8ToGbk("小王"));
}

TEST_F(DialogTest, QueueHintShowsBothTextsWrappedInTheirColours) {
    auto* panel = Add<QueueHintPanel>("TeamHint", 396, 170, 100, 100);
    panel->Build();
    actions::QueueHintRecord record;
    record.show = 1;
    record.first_colour = 0xFFFF0000;
    record.first_text = platform::GbkText::FromBytes(std::string(60, 'a'));
    record.second_colour = 0xFF0000FF;
    record.second_text = platform::GbkText::FromBytes("b");
    panel->ShowRecord(record, true);
    EXPECT_TRUE(panel->IsVisible());
    // The 60-byte first text wraps after 57 bytes.
    EXPECT_EQ(panel->Hint()->GetText(), std::string(57, 'a') + "\n" + "aaa");
    EXPECT_TRUE(panel->OkButton()->IsVisible());
    ClickOn(panel->OkButton());
    // OK raises 16 with 1 but leaves the hint open; a record with show 0 hides it.
    EXPECT_TRUE(panel->IsVisible());
    EXPECT_EQ(Raised(), std::vector<std::string>{"TeamHint 16 1"});
    record.show = 0;
    panel->ShowRecord(record, false);
    EXPECT_FALSE(panel->IsVisible());
}

TEST_F(DialogTest, PlayerInformationWithoutAnAvatarClearsThePicture) {
    auto* panel = Add<PlayerInfoPanel>("FastMenu", PlayerInfoPanel::kWidth,
                                       PlayerInfoPanel::kHeight, 100, 100);
    panel->Build();
    PlayerRecord p;
    p.id = 77;
    p.nickname = "abc";
    p.member_level = 2;
    p.wins = 1;
    p.losses = 1;
    panel->ShowPlayer(p, "No.Such.Face");
    EXPECT_TRUE(panel->IsVisible());
    // Member level 2 shows as "会员".
    EXPECT_EQ(platform::GbkToUtf8(panel->First()->GetText()),
              "用户昵称：abc\n\n数字帐号：77\n\n会员标志：会员");
    // One win and one loss give a 50% win rate.
    EXPECT_NE(platform::GbkToUtf8(panel->Second()->GetText()).find("胜率：50%"), std::string::npos);
    // An avatar name that names no picture clears the picture.
    EXPECT_EQ(panel->Avatar()->GetPictureKind(), engine::PictureKind::None);
}

TEST_F(DialogTest, RoomMenuAndPlayerCard) {
    auto* menu = Add<PopupMenu>("FastMenu", 10, 10, 0, 0);
    menu->Build();
    FillRoomMenu(*menu);
    // The room menu has six items, the first of which takes no input.
    ASSERT_EQ(menu->ItemCount(), 6u);
    EXPECT_EQ(platform::GbkToUtf8(menu->Item(2)->GetText()), "房间设置");
    EXPECT_FALSE(menu->Item(0)->TakesInput());
    // The height is 20 per item on top of a fixed 15 + 2 * 10 + 20 = 55.
    EXPECT_EQ(menu->Height(), 15 + 6 * 20 + 2 * 10 + 20);
    EXPECT_EQ(RoomMenuActionOf(kMenuDeskRule), RoomMenuAction::kShowDeskRule);
    EXPECT_EQ(RoomMenuActionOf(kMenuShortcut), RoomMenuAction::kNone);

    PlayerRecord own, other;
    own.id = 1;
    own.member_level = 1;
    own.state = US_SITDOWN;
    // Both players sit at table 3: the own player, a member, in seat 0, the other in seat 1.
    own.table = 3;
    own.seat = 0;
    other.id = 2;
    other.nickname = "p2";
    other.state = US_READY;
    other.table = 3;
    other.seat = 1;
    actions::CardSubject subject{&other, &own, 5, 1, 0, false, false};
    FillCardMenu(*menu, actions::PlayerCardLines(subject));
    // Seven information lines, six gift and seat items, four friend items.
    ASSERT_EQ(menu->ItemCount(), 17u);
    EXPECT_EQ(menu->Height(), 15 + 17 * 20 + 2 * 10 + 20);
    menu->ShowAt(10, 10, {0, 0, 800, 600});
    ClickOn(menu->Item(0)); // an information line
    EXPECT_TRUE(menu->IsVisible());
    ClickOn(menu->Item(12)); // kick: the own player is a member at the same table
    // Clicking item 12 raises 560 with 12 while the menu is shown.
    EXPECT_EQ(Raised(), std::vector<std::string>{"FastMenu 560 12"});
}

} // namespace
