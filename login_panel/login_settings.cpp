/*
 * Reads the login options from the lobby settings file and shapes the account text the way those
 * options ask. ReadLoginSettings loads the channel keys first and stops at invalid ones, leaving
 * settings.keys set but every later field untouched. Otherwise it fills the version, area, lobby
 * address and case rule, with defaults for missing values.
 */
#include "login_panel/login_settings.h"

#include "login_panel/version_number.h"
#include "platform/profile_ini.h"
#include "platform/text/code_page.h"

#include <cctype>
#include <utility>

namespace login_panel {

bool ReadLoginSettings(const std::string& lobbyIniPath, LoginSettings& settings,
                       std::string* error) {
    platform::ProfileFile ini = platform::ProfileFile::Load(lobbyIniPath);
    channel::KeysSource source = channel::KeysSource::kShippedDefaults;
    settings.keys = channel::LoadChannelKeys(lobbyIniPath, &source);
    settings.keys_from_file = source == channel::KeysSource::kSettings;
    if (source == channel::KeysSource::kInvalidSettings) {
        if (error) {
            *error = "[CHANNEL] KEY or IV of " + lobbyIniPath + " is not a valid key";
        }
        return false;
    }
    settings.version_text = ini.GetString("CONFIG", "VERSION");
    if (settings.version_text.empty()) {
        settings.version_text = std::string(kDefaultVersionText);
    }
    settings.area_id = ini.GetInt("CONFIG", "AREAID", 0);
    settings.host = ini.GetString("LOBBY", "HOST", "", 64);
    int port = ini.GetInt("LOBBY", "PORT", 0);
    // A port outside 1..65535 becomes 0: 70000, 0 and -1 all yield 0, while 8000 is kept.
    settings.port = port > 0 && port <= 65535 ? static_cast<uint16_t>(port) : 0;
    settings.account_case = ini.GetInt("CODE", "USERNAME", 0);
    return true;
}

platform::GbkText AccountForLogin(const platform::GbkText& account, int account_case) {
    if (account_case <= 0) {
        return account;
    }
    std::string bytes = account.Bytes();
    // The loop steps by platform::GbkCharLength, so only one-byte characters are case-mapped and
    // the bytes of longer characters are copied as they are.
    for (size_t i = 0; i < bytes.size();) {
        size_t step = platform::GbkCharLength(bytes, i);
        if (step == 1) {
            unsigned char c = static_cast<unsigned char>(bytes[i]);
            bytes[i] = static_cast<char>(account_case == 1 ? std::tolower(c) : std::toupper(c));
        }
        i += step;
    }
    return platform::GbkText::FromBytes(std::move(bytes));
}

} // namespace login_panel
