#pragma once

#include "channel/channel_keys.h"

#include <cstdint>
#include <string>

namespace local_platform {

// Writes the client-side files that point a program folder at this platform: every file
// of <data>/client (UTF-8 templates) with "{AUTH_PORT}" and "{HTTP_PORT}" filled in,
// converted to GBK; "Lobby.ini" also gets the [CHANNEL] key and IV the platform speaks.
bool WriteClientFiles(const std::string& data_folder, const std::string& programFolder,
                      uint16_t authPort, uint16_t httpPort, const channel::ChannelKeys& keys,
                      std::string* error);

} // namespace local_platform
