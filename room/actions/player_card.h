#pragma once

// The player card: its information lines and its menu items, which of them are enabled
// (who may be kicked, invited, watched, befriended or blocked) and what they read.

#include "room/core/room_messages.h"

#include <cstdint>
#include <string>
#include <vector>

namespace room::actions {

enum CardItem : std::int32_t {
    kItemPlayerInfo = 9,
    kItemWatch = 10,
    kItemLocate = 11,
    kItemKick = 12,
    kItemInvite = 13,
    kItemRose = 14,
    kItemDiamond = 15,
    kItemAddFriend = 16,
    kItemRemoveFriend = 17,
    kItemBlacklist = 18,
    kItemCallFriend = 19,
};

inline constexpr std::uint32_t kMenuWhite = 0xFFFFFFFF;
inline constexpr std::uint32_t kMenuGrey = 0xFF808080;
inline constexpr std::uint32_t kMenuYellow = 0xFFFFFF00;
inline constexpr std::uint32_t kCharmRed = 0xFFFF0000;

struct CardLine {
    std::int32_t id = 0; // 0: an information line, no action
    std::string text;    // UTF-8
    std::uint32_t argb = kMenuYellow;
    bool enabled = false;
    bool operator==(const CardLine&) const = default;
};

// What the card shows of one player, with the own player's data beside it.
struct CardSubject {
    const PlayerRecord* player = nullptr;
    const PlayerRecord* own = nullptr;
    std::int32_t charm = 0;
    std::int32_t roses = 0;    // the player's count of prop 50
    std::int32_t diamonds = 0; // and of prop 51
    bool is_friend = false;
    bool blacklisted = false;
};

std::vector<CardLine> PlayerCardLines(const CardSubject& subject);

// Whether the own player may kick `player` (both seated at the same table, the own player
// a member, and not the own player itself).
bool MayKick(const PlayerRecord& own, const PlayerRecord& player);

// Answer 11040 as a system tip; empty for values without a text.
std::string KickAnswerText(std::uint8_t result);

} // namespace room::actions
