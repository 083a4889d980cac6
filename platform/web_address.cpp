#include "platform/web_address.h"

#include <strings.h>

namespace platform {

bool IsWebAddress(std::string_view address) {
    auto startsWith = [&](std::string_view prefix) {
        return address.size() > prefix.size() &&
               strncasecmp(address.data(), prefix.data(), prefix.size()) == 0;
    };
    if (!startsWith("http://") && !startsWith("https://")) {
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
