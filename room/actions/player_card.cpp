/*
 * Builds the player card for one player: seven information lines (charm in red, the rest yellow),
 * then ten menu items. Each item's enabled flag comes from the player's state, the own player's
 * record and the friend and blacklist flags. Information lines carry id 0 and are never enabled.
 * Items are white when enabled and grey when not. MayKick decides the kick item and is also
 * exported on its own. KickAnswerText turns a kick answer code into its tip.
 */
#include "room/actions/player_card.h"

#include "platform/text/code_page.h"
#include "room/core/text_format.h"

#include <cinttypes>

namespace room::actions {

namespace {

// Id 0 marks a line as plain text, so choosing it runs no card command.
CardLine Info(std::string text, std::uint32_t argb = kMenuYellow) {
    return {0, std::move(text), argb, false};
}
// The colour follows `enabled`, so a disabled item always reads grey.
CardLine Item(std::int32_t id, std::string text, bool enabled) {
    return {id, std::move(text), enabled ? kMenuWhite : kMenuGrey, enabled};
}

// Identity is the key alone, so two copies of one player with different states or tables still
// match.
bool SamePlayer(const PlayerRecord& a, const PlayerRecord& b) {
    return a.key() == b.key();
}

} // namespace

// Both players must have a state above zero and share one real table; sharing kNoTable does not
// count. Example: both at table 3, own member_level 1 gives true; with member_level 0 it gives
// false.
bool MayKick(const PlayerRecord& own, const PlayerRecord& player) {
    return !SamePlayer(own, player) && own.member_level > 0 && own.state > 0 && player.state > 0 &&
           own.table == player.table && own.table != kNoTable;
}

std::vector<CardLine> PlayerCardLines(const CardSubject& s) {
    std::vector<CardLine> lines;
    // With no player the caller gets an empty card, not a card of empty lines.
    if (!s.player) {
        return lines;
    }
    const PlayerRecord& p = *s.player;
    // With no own record `self` is false, so the friend and blacklist items are judged only on the
    // flags.
    const bool self = s.own && SamePlayer(*s.own, p);
    // Nicknames are held as GBK bytes; CardLine text must be UTF-8.
    lines.push_back(Info(Format("昵称：%s", platform::GbkToUtf8(p.nickname).c_str())));
    lines.push_back(Info(Format("经验：%d", p.experience)));
    // Score and wealth are 64-bit, so the format needs PRId64 rather than %d.
    lines.push_back(Info(Format("积分：%" PRId64, p.score)));
    lines.push_back(Info(Format("财富：%" PRId64, p.wealth)));
    lines.push_back(Info(Format("魅力：%d", s.charm), kCharmRed));
    lines.push_back(Info(Format("胜：%d 平：%d 负：%d", p.wins, p.draws, p.losses)));
    // `%%` prints a literal percent sign after the rate.
    lines.push_back(Info(Format("胜率：%d%% 逃跑：%d", p.WinRate(), p.escapes)));

    // In the card menu's order: gifts, the player and the seat, then friends.
    lines.push_back(
        Item(kItemRose, s.roses > 0 ? Format("送玫瑰花(%d)", s.roses) : "送玫瑰花", true));
    // The count suffix appears only when it is above zero, but the item stays enabled either way;
    // Give handles holding none.
    lines.push_back(
        Item(kItemDiamond, s.diamonds > 0 ? Format("送钻石(%d)", s.diamonds) : "送钻石", true));
    lines.push_back(Item(kItemPlayerInfo, "查看玩家资料", true));
    // Each branch pushes exactly one line, so the card always has 17 lines and every item keeps
    // its place. A player in neither range gets a disabled invite.
    if (p.state >= US_STAND && p.state <= US_START) {
        lines.push_back(Item(kItemInvite, "邀请此玩家", true));
    } else if (p.state == US_GAMING) {
        lines.push_back(Item(kItemWatch, "观战此玩家", true));
    } else {
        lines.push_back(Item(kItemInvite, "邀请此玩家", false));
    }
    lines.push_back(Item(kItemLocate, "定位此玩家", p.state > 0));
    // Without an own record the kick item is disabled.
    lines.push_back(Item(kItemKick, "踢掉此玩家", s.own && MayKick(*s.own, p)));
    // Offered only to someone who is neither a friend nor blacklisted, and never to oneself.
    lines.push_back(Item(kItemAddFriend, "加为游戏好友", !s.is_friend && !s.blacklisted && !self));
    lines.push_back(Item(kItemCallFriend, "呼叫游戏好友", s.is_friend));
    lines.push_back(Item(kItemRemoveFriend, "删除游戏好友", s.is_friend));
    // The label toggles with the blacklist flag. The item is disabled for friends, so a friend has
    // to be removed before being blacklisted.
    lines.push_back(
        Item(kItemBlacklist, s.blacklisted ? "移出黑名单" : "添加到黑名单", !s.is_friend && !self));
    return lines;
}

// `result` indexes the eight texts: 0 is success and 7 a generic failure. Any value of 8 or more,
// such as 200, gives an empty string.
std::string KickAnswerText(std::uint8_t result) {
    static const char* const kTexts[] = {
        "你成功将对方踢出本桌！",         "踢人失败，你不是VIP成员！",
        "踢人失败，你还没有坐下！",       "踢人失败，对方未与你同桌！",
        "踢人失败，对方已经开始游戏了！", "踢人失败，对方为会员！",
        "踢人失败，你不能踢出自己！",     "踢人失败！……",
    };
    return result < std::size(kTexts) ? kTexts[result] : "";
}

} // namespace room::actions
