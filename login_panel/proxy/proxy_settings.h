#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace login_panel {

enum ProxyType : uint16_t { kProxyNone = 0, kProxySocks5 = 1, kProxyHttp11 = 2 };

// The proxy record kept in "lobby.pxy": texts NUL-terminated GBK in 64-byte fields.
struct ProxyRecord {
    uint16_t type = kProxyNone;
    char host[64] = {};
    char port[64] = {}; // decimal text
    char user[64] = {};
    char password[64] = {};
};

inline constexpr size_t kProxyFileSize = 276;
inline constexpr uint32_t kProxyMagic = 0x59585089;
inline constexpr uint32_t kProxyStamp = 0x20090615;

// The record of a "lobby.pxy" file; all zero (no proxy) unless the file is exactly 276
// bytes with both header words right.
ProxyRecord ReadProxyFile(const std::string& path);
ProxyRecord DecodeProxyFile(const std::string& bytes);

// The 276 bytes of the file for a record.
std::string EncodeProxyFile(const ProxyRecord& record);

// Replaces the file atomically, readable by its owner only: it holds a password.
bool WriteProxyFile(const std::string& path, const ProxyRecord& record);

// Copies a text into a record field, cut to 63 bytes without splitting a GBK character.
void SetProxyField(char (&field)[64], const std::string& textGbk);

// The port text as a number from 1 to 65535, or nothing.
std::optional<uint16_t> ProxyPortNumber(const ProxyRecord& record);

// True for no proxy, or a host and a valid port.
bool IsProxyComplete(const ProxyRecord& record);

} // namespace login_panel
