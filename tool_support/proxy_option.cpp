/*
 * Turns the --proxy options into a proxy record. The kind word maps to a proxy type, and the host,
 * port, user and password texts go in through SetProxyField unchecked.
 */
#include "tool_support/proxy_option.h"

namespace tool_support {

namespace {

std::optional<uint16_t> ProxyType(const std::string& kind) {
    if (kind == "socks5") {
        return login_panel::kProxySocks5;
    }
    if (kind == "http") {
        return login_panel::kProxyHttp11;
    }
    if (kind == "none") {
        return login_panel::kProxyNone;
    }
    return std::nullopt;
}

} // namespace

std::optional<login_panel::ProxyRecord> ProxyFromCommandLine(const CommandLine& line) {
    const std::optional<uint16_t> type = ProxyType(line.Get("proxy"));
    // An absent --proxy or an unknown kind such as "ftp" gives no record at all.
    if (!line.Has("proxy") || !type) {
        return std::nullopt;
    }
    login_panel::ProxyRecord proxy;
    proxy.type = *type;
    login_panel::SetProxyField(proxy.host, line.Get("proxy-host"));
    login_panel::SetProxyField(proxy.port, line.Get("proxy-port"));
    login_panel::SetProxyField(proxy.user, line.Get("proxy-user"));
    login_panel::SetProxyField(proxy.password, line.Get("proxy-password"));
    return proxy;
}

} // namespace tool_support
