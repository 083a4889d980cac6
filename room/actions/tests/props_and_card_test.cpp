/*
 * Tests prop use planning, prop answer texts and kick rules with tables of cases. It also tests
 * the player card's lines and menu items for a gaming friend, a blacklisted watcher and the own
 * player. Player builds records with fixed statistics so the card lines can be checked exactly.
 */
#include "room/actions/player_card.h"
#include "room/actions/prop_use_plan.h"

#include "platform/text/code_page.h"

#include <gtest/gtest.h>

namespace {

using namespace room;
using namespace room::actions;

TEST(PropUsePlan, MissingPropsAreBoughtWithWhatTheGoldPays) {
    struct Case {
        const char* name;
        std::int32_t prop, wanted, owned, price, gold;
        PropUsePlan expected;
    };
    // Each case gives prop, wanted, owned, price and gold. The worked case: 3 roses wanted and 1
    // owned leaves 2 to buy, gold 15 at price 10 buys 1, so 2 are used with the out-of-gold tip.
    const Case cases[] = {
        {"enough owned", kPropRose, 3, 5, 10, 0, {true, 3, {}}},
        {"gold pays for all", kPropRose, 3, 1, 10, 20, {true, 3, {}}},
        {"3 roses, 1 owned, price 10, gold 15",
         kPropRose,
         3,
         1,
         10,
         15,
         {true, 2, "您已经用光了你所有的元宝了！"}},
        {"no rose, no gold",
         kPropRose,
         1,
         0,
         10,
         5,
         {false, 0, "您已经没有足够的元宝购买玫瑰了！"}},
        {"no diamond, no gold",
         kPropDiamond,
         1,
         0,
         10,
         5,
         {false, 0, "您已经没有足够的元宝购买钻石了！"}},
        {"speaker, no gold",
         kPropSpeaker,
         1,
         0,
         10,
         9,
         {false, 0, "您已经没有足够的元宝购买该道具了！"}},
        {"speakers, some gold",
         kPropSpeaker,
         3,
         0,
         10,
         25,
         {true, 2, "您已经用光了你所有的元宝了！"}},
        {"price 0 never divides", kPropRose, 3, 0, 0, -5, {true, 3, {}}},
        {"negative gold buys nothing",
         kPropRose,
         3,
         1,
         10,
         -50,
         {true, 1, "您已经用光了你所有的元宝了！"}},
        {"huge price does not overflow",
         kPropSpeaker,
         2,
         0,
         2000000000,
         2000000000,
         {true, 1, "您已经用光了你所有的元宝了！"}},
    };
    // Price 0 uses all three without dividing, even with gold -5. Negative gold buys nothing, so
    // only the owned rose is used. 2000000000 / 2000000000 buys 1 of the 2 wanted.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PlanPropUse(c.prop, c.wanted, c.owned, c.price, c.gold), c.expected);
    }
    // The target text lists area 3 and number 70001.
    EXPECT_EQ(PropTargetText(3, 70001), "areaid=3;numid=70001;");
}

TEST(PropUsePlan, AnswerTexts) {
    EXPECT_EQ(PropUseAnswerText(0, "玫瑰").text, "成功使用道具:玫瑰");
    // Results 3, 6 and 30 have their own texts. An unlisted result such as 9 gets an error text
    // with its number and colour 0xFFEF0C00.
    EXPECT_EQ(PropUseAnswerText(3, "玫瑰").text, "没有足够的道具可供使用!");
    EXPECT_EQ(PropUseAnswerText(6, "玫瑰").text, "没有足够的元宝可供支付!");
    EXPECT_EQ(PropUseAnswerText(30, "清零卡").text, "您当前的积分为正值,无法使用积分清零!");
    const PropUseAnswerLine other = PropUseAnswerText(9, "玫瑰");
    EXPECT_EQ(other.text, "玫瑰道具使用出错,错误号(9),请联系客服人员解决!");
    EXPECT_EQ(other.argb, 0xFFEF0C00u);
    // A name with a per cent sign is shown as it is.
    EXPECT_EQ(PropUseAnswerText(0, "100%").text, "成功使用道具:100%");
}

PlayerRecord Player(std::int32_t id, std::int16_t state, std::uint16_t table,
                    std::int32_t member = 0) {
    PlayerRecord p;
    p.area = 1;
    p.id = id;
    p.nickname = platform::Utf8ToGbk("棋手" + std::to_string(id));
    p.state = state;
    p.table = table;
    // Seat 0 at any table, and no seat when standing.
    p.seat = table == kNoTable ? kNoSeat : 0;
    p.member_level = member;
    p.wins = 3;
    p.draws = 1;
    p.losses = 4;
    // This score needs more than 32 bits, so the card must print it in full.
    p.score = 1234567890123;
    return p;
}

TEST(PlayerCard, KickRules) {
    struct Case {
        const char* name;
        PlayerRecord own, other;
        bool may_kick;
    };
    // Kicking needs a member own player who is seated at the same table as a seated target, never
    // oneself. Each row breaks one condition.
    const Case cases[] = {
        {"member, same table", Player(1, US_SITDOWN, 4, 1), Player(2, US_READY, 4), true},
        {"not a member", Player(1, US_SITDOWN, 4, 0), Player(2, US_READY, 4), false},
        {"other table", Player(1, US_SITDOWN, 4, 1), Player(2, US_READY, 5), false},
        {"own player standing", Player(1, US_STAND, kNoTable, 1), Player(2, US_READY, 4), false},
        {"target standing", Player(1, US_SITDOWN, 4, 1), Player(2, US_STAND, kNoTable), false},
        {"oneself", Player(1, US_SITDOWN, 4, 1), Player(1, US_SITDOWN, 4, 1), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MayKick(c.own, c.other), c.may_kick);
    }
    // Answer 0 succeeds, 7 fails with a text, and 9 gives an empty text.
    EXPECT_EQ(KickAnswerText(0), "你成功将对方踢出本桌！");
    EXPECT_EQ(KickAnswerText(7), "踢人失败！……");
    EXPECT_EQ(KickAnswerText(9), "");
}

const CardLine* Find(const std::vector<CardLine>& lines, std::int32_t id) {
    for (const CardLine& l : lines) {
        if (l.id == id) {
            return &l;
        }
    }
    return nullptr;
}

TEST(PlayerCard, LinesAndItemsFollowThePlayer) {
    const PlayerRecord own = Player(1, US_SITDOWN, 4, 1);
    PlayerRecord gaming = Player(2, US_GAMING, 4);
    // Charm 17 and 3 roses, as the lines below show. The flags make the player a friend who is not
    // blacklisted.
    CardSubject s{&gaming, &own, 17, 3, 0, true, false};
    auto lines = PlayerCardLines(s);
    EXPECT_EQ(lines[0].text, "昵称：棋手2");
    EXPECT_EQ(lines[2].text, "积分：1234567890123");
    EXPECT_EQ(lines[4].text, "魅力：17");
    EXPECT_EQ(lines[4].argb, 0xFFFF0000u);
    EXPECT_EQ(lines[5].text, "胜：3 平：1 负：4");
    // 3 wins of 3 + 1 + 4 = 8 games is 37.5%, shown as 37%.
    EXPECT_EQ(lines[6].text, "胜率：37% 逃跑：0");
    // A gaming player can be watched but not invited, and a member at the same table may kick
    // them.
    ASSERT_TRUE(Find(lines, kItemWatch));
    EXPECT_FALSE(Find(lines, kItemInvite));
    EXPECT_TRUE(Find(lines, kItemKick)->enabled);
    EXPECT_EQ(Find(lines, kItemRose)->text, "送玫瑰花(3)");
    EXPECT_EQ(Find(lines, kItemDiamond)->text, "送钻石");
    EXPECT_FALSE(Find(lines, kItemAddFriend)->enabled);
    EXPECT_TRUE(Find(lines, kItemCallFriend)->enabled);
    EXPECT_TRUE(Find(lines, kItemRemoveFriend)->enabled);
    EXPECT_FALSE(Find(lines, kItemBlacklist)->enabled); // friends cannot be blacklisted

    PlayerRecord watcher = Player(3, US_SEEING, 4);
    // For a blacklisted watcher, invite is grey and disabled, and the blacklist item offers
    // removal.
    s = {&watcher, &own, 0, 0, 0, false, true};
    lines = PlayerCardLines(s);
    EXPECT_FALSE(Find(lines, kItemInvite)->enabled);
    EXPECT_EQ(Find(lines, kItemInvite)->argb, 0xFF808080u);
    EXPECT_EQ(Find(lines, kItemBlacklist)->text, "移出黑名单");
    EXPECT_FALSE(Find(lines, kItemAddFriend)->enabled);

    // On the own card, the friend, blacklist and kick items are off, while invite and locate stay
    // on.
    s = {&own, &own, 0, 0, 0, false, false};
    lines = PlayerCardLines(s);
    EXPECT_FALSE(Find(lines, kItemAddFriend)->enabled);
    EXPECT_FALSE(Find(lines, kItemBlacklist)->enabled);
    EXPECT_FALSE(Find(lines, kItemKick)->enabled);
    EXPECT_TRUE(Find(lines, kItemInvite)->enabled);
    EXPECT_TRUE(Find(lines, kItemLocate)->enabled);
}

} // namespace
