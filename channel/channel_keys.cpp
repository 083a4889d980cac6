/*
 * Turns hex text into a checked key and IV, builds the shipped pair once from the compiled-in hex,
 * and chooses between the Lobby.ini settings and that pair. ParseChannelKeys trims blanks and
 * decodes both strings through the platform hex decoder. It accepts only a valid AES key length
 * and a 16-byte IV. DefaultChannelKeys and LoadChannelKeys both go through it.
 */
#include "channel/channel_keys.h"
#include "platform/text/hex_text.h"

#include "channel/channel_defaults.h"

#include <stdexcept>

namespace channel {
namespace {

std::string_view TrimBlanks(std::string_view text) {
    const auto is_blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && is_blank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && is_blank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

std::optional<std::vector<std::uint8_t>> DecodeHex(std::string_view hex) {
    return platform::DecodeHex(TrimBlanks(hex));
}

} // namespace

std::optional<ChannelKeys> ParseChannelKeys(std::string_view key_hex, std::string_view iv_hex) {
    auto key = DecodeHex(key_hex);
    auto iv = DecodeHex(iv_hex);
    if (!key || !iv || !IsValidKeyLength(key->size()) || iv->size() != kIvSize) {
        return std::nullopt;
    }
    ChannelKeys keys;
    keys.key = std::move(*key);
    std::copy(iv->begin(), iv->end(), keys.iv.begin());
    return keys;
}

const ChannelKeys& DefaultChannelKeys() {
    // The static is initialised on the first call. If the lambda throws, it stays uninitialised,
    // so a later call tries again.
    static const ChannelKeys keys = [] {
        auto parsed = ParseChannelKeys(kDefaultKeyHex, kDefaultIvHex);
        if (!parsed) {
            // The build checks channel_defaults.ini, so this is a broken build.
            throw std::logic_error("channel_defaults.ini holds no valid KEY and IV");
        }
        return *parsed;
    }();
    return keys;
}

} // namespace channel

#include "platform/profile_ini.h"

namespace channel {

ChannelKeys LoadChannelKeys(const std::string& lobby_ini_path, KeysSource* source) {
    const platform::ProfileFile ini = platform::ProfileFile::Load(lobby_ini_path);
    const std::string* key = ini.Find(kSettingsSection, kSettingsKeyName);
    const std::string* iv = ini.Find(kSettingsSection, kSettingsIvName);
    KeysSource found = KeysSource::kShippedDefaults;
    std::optional<ChannelKeys> keys;
    // Either name being present counts as a setting. A missing one is passed as empty text, so a
    // lone KEY or IV goes through the same check as a pair and falls back to the defaults if
    // parsing fails.
    if (key != nullptr || iv != nullptr) {
        keys = ParseChannelKeys(key ? *key : std::string_view(), iv ? *iv : std::string_view());
        found = keys ? KeysSource::kSettings : KeysSource::kInvalidSettings;
    }
    if (source != nullptr) {
        *source = found;
    }
    return keys ? *keys : DefaultChannelKeys();
}

} // namespace channel
