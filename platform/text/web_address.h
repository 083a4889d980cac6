#pragma once

#include <string_view>

namespace platform {

// Whether an address that came from outside (a server, a settings file, a page) may be
// opened as a web page: "http://" or "https://" (in any letter case) followed by a host,
// with no blanks or control characters anywhere. Anything else (file:,
// javascript:, a command line) is refused.
bool IsWebAddress(std::string_view address);

} // namespace platform
