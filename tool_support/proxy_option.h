#pragma once

// The proxy options of the tools:
//   --proxy socks5|http|none --proxy-host H --proxy-port P --proxy-user U --proxy-password W

#include "login_panel/proxy/proxy_settings.h"
#include "tool_support/command_line.h"

#include <optional>

namespace tool_support {

// The record as "lobby.pxy" holds it, texts as given (each tool checks what it needs).
// Nothing without --proxy, or when --proxy names no kind above.
std::optional<login_panel::ProxyRecord> ProxyFromCommandLine(const CommandLine& line);

} // namespace tool_support
