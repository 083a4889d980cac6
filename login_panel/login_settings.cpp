#include "login_panel/login_settings.h"

#include "login_panel/version_number.h"
#include "platform/profile_ini.h"
#include "platform/text/code_page.h"

#include <cctype>

namespace login_panel {

bool ReadLoginSettings(const std::string& lobbyIniPath, LoginSettings& settings,
                       std::string* error) {
    platform::ProfileFile ini = platform::ProfileFile::Load(lobbyIniPath);
    channel::KeysSource source = channel::KeysSource::kShippedDefaults;
    settings.keys = channel::LoadChannelKeys(lobbyIniPath, &source);
    settings.keysFromFile = source == channel::KeysSource::kSettings;
    if (source == channel::KeysSource::kInvalidSettings) {
        if (error) {
            *error = "[CHANNEL] KEY or IV of " + lobbyIniPath + " is not a valid key";
        }
        return false;
    }
    settings.versionText = ini.GetString("CONFIG", "VERSION");
    if (settings.versionText.empty()) {
        settings.versionText = std::string(kDefaultVersionText);
    }
    settings.areaId = ini.GetInt("CONFIG", "AREAID", 0);
    settings.host = ini.GetString("LOBBY", "HOST", "", 64);
    int port = ini.GetInt("LOBBY", "PORT", 0);
    settings.port = port > 0 && port <= 65535 ? static_cast<uint16_t>(port) : 0;
    settings.accountCase = ini.GetInt("CODE", "USERNAME", 0);
    return true;
}

std::string AccountForLogin(std::string account, int accountCase) {
    if (accountCase <= 0) {
        return account;
    }
    for (size_t i = 0; i < account.size();) {
        size_t step = platform::GbkCharLength(account, i);
        if (step == 1) {
            unsigned char c = static_cast<unsigned char>(account[i]);
            account[i] = static_cast<char>(accountCase == 1 ? std::tolower(c) : std::toupper(c));
        }
        i += step;
    }
    return account;
}

} // namespace login_panel
