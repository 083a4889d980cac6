#pragma once

// The desk-rule panel's switches and boxes as data, and the 64-byte desk-rule record
// (11022) they fill and are loaded from.

#include "room/core/room_messages.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace room::dialogs {

struct DeskRuleForm {
    bool locked = false;
    bool disconnect_rate = false, min_score = false, max_score = false;
    bool min_wealth = false, max_wealth = false; // shown only when a loaded record ticks them
    // The boxes' texts; a box shows text only while its switch is ticked.
    std::string disconnect_rate_text, min_score_text, max_score_text, min_wealth_text,
        max_wealth_text;
    std::string password; // "锁桌密码", at most 20 bytes

    bool operator==(const DeskRuleForm&) const = default;
};

using DeskRuleRecord = std::array<std::uint8_t, 64>;

// Fill: only the lock, password, disconnect-rate and score flags; bytes 48 to 63 stay 0.
DeskRuleRecord FillDeskRule(const DeskRuleForm& form);
// Load: every flag and limit; the password up to its terminator, at most 21 bytes.
DeskRuleForm LoadDeskRule(std::span<const std::uint8_t, 64> record);

// The record as the room link sends it (11022).
DeskRule DeskRuleOf(std::span<const std::uint8_t, 64> record);

// The desk-rule boxes' limits.
inline constexpr int kDisconnectRateLongest = 3;
inline constexpr int kLimitBoxLongest = 20;
inline constexpr std::int64_t kDisconnectRateMost = 100;

} // namespace room::dialogs
