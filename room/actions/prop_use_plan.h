#pragma once

// How many of a prop the room asks to use when the player holds fewer than wanted: the
// missing ones are bought with gold at the prop's unit price, as many as the gold pays
// for. The messages of Part of the room's texts that go with it.

#include <cstdint>
#include <string>
#include <string_view>

namespace room::actions {

inline constexpr std::int32_t kPropScoreReset = 5;
inline constexpr std::int32_t kPropRose = 50;
inline constexpr std::int32_t kPropDiamond = 51;
inline constexpr std::int32_t kPropSpeaker = 301;

struct PropUsePlan {
    bool send = false;
    std::int32_t count = 0;
    std::string_view text; // UTF-8, shown to the player when not empty
    bool operator==(const PropUsePlan&) const = default;
};

// `owned` of prop `prop`, `wanted` asked for, `unitPrice` in gold from the props
// catalogue (0 when the catalogue has none), `gold` the player's gold.
PropUsePlan PlanPropUse(std::int32_t prop, std::int32_t wanted, std::int32_t owned,
                        std::int32_t unitPrice, std::int32_t gold);

// The target text of a prop used on a player.
std::string PropTargetText(std::int32_t area, std::int32_t id);

// Answer 11053: the system tip for `result` with the prop's name (UTF-8), and its colour.
struct PropUseAnswerLine {
    std::string text;
    std::uint32_t argb = 0;
};
PropUseAnswerLine PropUseAnswerText(std::uint8_t result, std::string_view propName);

} // namespace room::actions
