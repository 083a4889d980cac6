#pragma once

// The proxy settings the room applies before connecting: the login side's "lobby.pxy",
// read as the room reads it (only an exact, well-formed file with a proxy type counts).

#include <cstdint>
#include <optional>
#include <string>

namespace room {

struct ProxySetting {
    std::int32_t type = 0; // 1 SOCKS5, 2 HTTP
    std::string host;
    std::uint16_t port = 0;
    std::string port_text;
    std::string user;
    std::string password;
};

// Nothing unless the bytes are exactly 276 with the magic 0x59585089, the stamp 0x20090615,
// the size word 276 and a proxy type other than 0.
std::optional<ProxySetting> DecodeRoomProxyFile(const std::string& bytes);
std::optional<ProxySetting> ReadRoomProxyFile(const std::string& path);

} // namespace room
