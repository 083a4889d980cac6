/*
 * Tests the dialogs' pure logic without windows. The desk-rule cases build a 64-byte record by
 * hand, with flags in byte 0, the password from byte 2, an i32 at 28 and i64 limits at 32, 40, 48
 * and 56, and check that FillDeskRule writes it, LoadDeskRule reads it back and the room codec
 * carries the same bytes. The other cases pin the numbers the panels depend on: the countdown's
 * texts, the progress width, the find-seat choice, queue-hint wrapping, the player information
 * text and the speaker cut.
 */
#include "room/dialogs/desk_rule_form.h"
#include "room/dialogs/panel_logic.h"

#include "platform/text/code_page.h"
#include "room/core/room_codec.h"

#include <gtest/gtest.h>

namespace {

using namespace room;
using namespace room::dialogs;

// A desk-rule record written from the record's table: flags, zero, password with its
// terminator from byte 2, zeros to 27, i32 at 28, i64 at 32, 40, 48, 56.
DeskRuleRecord Fixture() {
    DeskRuleRecord r{};
    // Locked, disconnect rate, minimum score and maximum score, matching the form in
    // FillMatchesTheRecordTable.
    r[0] = 0x01 | 0x02 | 0x08 | 0x10 | 0x20;
    r[2] = 'k';
    r[3] = 'e';
    r[4] = 'y';
    r[28] = 50; // disconnect rate 50
    // minimum score -2: 0xFE FF FF FF FF FF FF FF
    r[32] = 0xFE;
    // The i64 fields are little-endian, low byte first, so -2 is 0xFE followed by seven 0xFF.
    for (int i = 33; i < 40; ++i) {
        r[i] = 0xFF;
    }
    // maximum score 300 = 0x012C
    r[40] = 0x2C;
    r[41] = 0x01;
    return r;
}

TEST(DeskRule, FillMatchesTheRecordTable) {
    DeskRuleForm form;
    form.locked = true;
    form.password = "key";
    form.disconnect_rate = true;
    form.disconnect_rate_text = "50";
    form.min_score = true;
    form.min_score_text = "-2";
    form.max_score = true;
    form.max_score_text = "300";
    // Wealth limits are never written by the panel.
    form.min_wealth = true;
    form.min_wealth_text = "77";
    // Min wealth is ticked with "77", yet bytes 48 to 55 stay zero in the expected record.
    EXPECT_EQ(FillDeskRule(form), Fixture());
}

TEST(DeskRule, MinimumScoreWithAnEmptyBoxGivesItsFlagAndZero) {
    DeskRuleForm form;
    form.min_score = true;
    DeskRuleRecord expected{};
    expected[0] = 0x10;
    // Only the min-score flag (0x10) is set; the i64 at 32 stays zero.
    EXPECT_EQ(FillDeskRule(form), expected);
}

TEST(DeskRule, LoadShowsEveryLimitAndEndsThePassword) {
    DeskRuleRecord r = Fixture();
    r[0] |= 0x80;
    r[56] = 9; // maximum wealth 9
    // Flag 0x80 with byte 56 gives maximum wealth 9; minimum wealth has no flag, so it stays
    // unticked with an empty text.
    DeskRuleForm form = LoadDeskRule(r);
    EXPECT_TRUE(form.locked);
    EXPECT_EQ(form.password, "key");
    EXPECT_EQ(form.disconnect_rate_text, "50");
    EXPECT_EQ(form.min_score_text, "-2");
    EXPECT_EQ(form.max_score_text, "300");
    EXPECT_FALSE(form.min_wealth);
    EXPECT_EQ(form.min_wealth_text, "");
    EXPECT_TRUE(form.max_wealth);
    EXPECT_EQ(form.max_wealth_text, "9");
    // An unterminated password stops at the end of its field.
    for (int i = 2; i < 28; ++i) {
        r[i] = 'x';
    }
    // Filling bytes 2 to 27 with 'x' loads as a 21-byte password.
    EXPECT_EQ(LoadDeskRule(r).password, std::string(21, 'x'));
    // Load and fill give back the bytes the panel writes.
    EXPECT_EQ(FillDeskRule(LoadDeskRule(Fixture())), Fixture());
    // The room link's message carries the same 64 bytes.
    EXPECT_EQ(codec::DeskRuleBytes(DeskRuleOf(Fixture())), Fixture());
}

TEST(PanelLogic, CountdownClosesOnceAfterShowingEverySecond) {
    Countdown countdown;
    countdown.SetTimeout(10);
    countdown.Start(1000);
    std::vector<std::string> shown;
    std::int64_t now = 1000;
    std::string text;
    // Tick returns true only on the call that closes; until then it writes the text to show.
    while (!countdown.Tick(now, &text)) {
        shown.push_back(text);
        ++now;
    }
    // Eleven texts are collected, from 10 down to 0, before Tick closes.
    ASSERT_EQ(shown.size(), 11u);
    EXPECT_EQ(shown.front(), "10秒后关闭");
    EXPECT_EQ(shown.back(), "0秒后关闭");
    EXPECT_FALSE(countdown.Running());
    // Once closed, later ticks return false and the countdown does not restart.
    EXPECT_FALSE(countdown.Tick(now + 5, &text));
    Countdown none;
    // Start without SetTimeout leaves the countdown stopped.
    none.Start(5);
    EXPECT_FALSE(none.Running());
    EXPECT_EQ(InvitationEventValue(InvitationButton::kLocate), 2);
    EXPECT_TRUE(InvitationStaysOpen(InvitationButton::kLocate));
    EXPECT_FALSE(InvitationStaysOpen(InvitationButton::kSitDown));
}

TEST(PanelLogic, ProgressNeverDividesByZero) {
    // The arguments are count, total, full: 30 of 120 over 200 gives 50.
    EXPECT_EQ(ProgressWidth(30, 120, 200), 50);
    EXPECT_EQ(ProgressWidth(0, 120, 200), 0);
    EXPECT_EQ(ProgressWidth(5, 0, 200), 0);
    // A zero or negative total gives 0 instead of dividing by it.
    EXPECT_EQ(ProgressWidth(5, -3, 200), 0);
    // A count above its total is held to the full width, 200.
    EXPECT_EQ(ProgressWidth(130, 120, 200), 200);
}

TEST(PanelLogic, FindSeatChoice) {
    const bool none[4] = {false, false, false, false};
    const bool second[4] = {false, true, false, false};
    const bool fourth[4] = {false, false, false, true};
    EXPECT_EQ(FindSeatChoice(none), 0);
    // The result is one-based: the second option gives 2, while the fourth or no tick gives 0.
    EXPECT_EQ(FindSeatChoice(second), 2);
    EXPECT_EQ(FindSeatChoice(fourth), 0);
}

TEST(PanelLogic, QueueHintWrapping) {
    EXPECT_EQ(WrapQueueHintText(platform::GbkText::FromBytes(std::string(60, 'a'))).Bytes(),
              std::string(57, 'a') + "\n" + "aaa");
    // "\r" and "\n" each become a newline and the tab is dropped.
    EXPECT_EQ(WrapQueueHintText(platform::GbkText::FromBytes("ab\r\ncd\tx")).Bytes(), "ab\n\ncdx");
    // A double-byte character at byte 56 is copied whole: the line reaches 58 bytes.
    const std::string zhong = "\xd6\xd0";
    EXPECT_EQ(
        WrapQueueHintText(platform::GbkText::FromBytes(std::string(56, 'a') + zhong + "b")).Bytes(),
        std::string(56, 'a') + zhong + "\nb");
}

TEST(PanelLogic, PlayerInformationAndSpeaker) {
    PlayerRecord p;
    p.id = 4321;
    p.nickname = platform::Utf8ToGbk("小李");
    p.member_level = 0;
    p.score = -7;
    p.wealth = 5000000000;
    const PlayerInfoText text = PlayerInformation(p);
    EXPECT_EQ(text.first, "用户昵称：小李\n\n数字帐号：4321\n\n会员标志：普通");
    // Wealth beyond 32 bits (5000000000) prints whole, and zero games give a 0% win rate.
    EXPECT_EQ(text.second, "积分：-7  财富：5000000000\n\n胜：0 平：0 负：0\n\n胜率：0% 逃跑：0");
    // Speaker text is cut to 1023 bytes.
    EXPECT_EQ(SpeakerText(std::string(2000, 'x')).size(), 1023u);
    const std::string zhong = "\xd6\xd0";
    // A double-byte character at bytes 1022 and 1023 would pass 1023, so it is dropped whole and
    // 1022 bytes remain.
    EXPECT_EQ(SpeakerText(std::string(1022, 'x') + zhong).size(), 1022u);
}

} // namespace
