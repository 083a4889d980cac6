#pragma once

// The key and initialisation vector the channel cipher starts from. They are settings:
// section [CHANNEL], keys KEY and IV of "Lobby.ini"; the shipped values live in
// channel/channel_defaults.ini, which is also compiled in as the default.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace channel {

inline constexpr std::size_t kIvSize = 16;

struct ChannelKeys {
    std::vector<std::uint8_t> key; // 16, 24 or 32 bytes
    std::array<std::uint8_t, kIvSize> iv{};
};

// Whether `length` bytes select AES-128, -192 or -256.
inline bool IsValidKeyLength(std::size_t length) {
    return length == 16 || length == 24 || length == 32;
}

// Parses KEY (32, 48 or 64 hex digits) and IV (32 hex digits). Leading and trailing
// blanks are ignored; anything else that is not a hex digit gives nothing.
std::optional<ChannelKeys> ParseChannelKeys(std::string_view key_hex, std::string_view iv_hex);

// The shipped key and IV.
const ChannelKeys& DefaultChannelKeys();

// The section and key names in "Lobby.ini".
inline constexpr char kSettingsSection[] = "CHANNEL";
inline constexpr char kSettingsKeyName[] = "KEY";
inline constexpr char kSettingsIvName[] = "IV";

} // namespace channel

namespace channel {

enum class KeysSource {
    kShippedDefaults, // [CHANNEL] has neither KEY nor IV
    kSettings,        // both read from the file
    kInvalidSettings, // present but not a valid key and IV: the defaults are used
};

// Reads KEY and IV of section [CHANNEL] from the "Lobby.ini" at `lobby_ini_path` (a native
// path) with the platform's profile reader. `source` tells where the answer came from, so
// the caller can log a broken setting.
ChannelKeys LoadChannelKeys(const std::string& lobby_ini_path, KeysSource* source = nullptr);

} // namespace channel
