#pragma once

#include "channel/channel_keys.h"
#include "platform/text/gbk_text.h"

#include <cstdint>
#include <string>

namespace login_panel {

// What the login reads from "Lobby.ini".
struct LoginSettings {
    channel::ChannelKeys keys; // [CHANNEL] KEY and IV; the shipped ones when absent
    bool keys_from_file = false;
    std::string version_text; // [CONFIG] VERSION, "2.2010.1.15" when empty
    int32_t area_id = 0;      // [CONFIG] AREAID
    std::string host;         // [LOBBY] HOST
    uint16_t port = 0;        // [LOBBY] PORT
    int account_case = 0;     // [CODE] USERNAME: 1 lower-case, 2 or more upper-case
};

// False with `error` set when the file names keys that are not valid hex keys (a login
// with keys the server does not share could only fail later and less clearly).
bool ReadLoginSettings(const std::string& lobbyIniPath, LoginSettings& settings,
                       std::string* error);

// The account as the case rule wants it sent (ASCII letters only; GBK bytes stay).
platform::GbkText AccountForLogin(const platform::GbkText& account, int account_case);

} // namespace login_panel
