#include "platform/text/web_address.h"

#include <strings.h>

namespace platform {

bool IsWebAddress(std::string_view address) {
    auto startsWith = [&](std::string_view prefix) {
        return address.size() > prefix.size() &&
               strncasecmp(address.data(), prefix.data(), prefix.size()) == 0;
    };
    const std::size_t hostAt = startsWith("http://") ? 7 : startsWith("https://") ? 8 : 0;
    // "http:///x" names no host: a browser would guess one from the path.
    if (hostAt == 0 || address[hostAt] == '/') {
        return false;
    }
    for (char c : address) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == 0x7F) {
            return false;
        }
    }
    return true;
}

} // namespace platform
