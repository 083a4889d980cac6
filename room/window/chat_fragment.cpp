#include "room/window/chat_fragment.h"

#include <charconv>
#include <cstdio>

namespace room::window {

std::string EscapeHtml(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string LineFragment(std::string_view utf8, std::uint32_t argb) {
    char colour[8];
    std::snprintf(colour, sizeof colour, "%06x", argb & 0xFFFFFFu);
    return std::string("<FONT COLOR=\"#") + colour + "\">" + EscapeHtml(utf8) + "</FONT>";
}

std::string CallFriendAddress(std::int64_t numberId) {
    return "callfriend:" + std::to_string(numberId);
}

bool ParseCallFriendAddress(std::string_view address, std::int64_t* numberId) {
    constexpr std::string_view kScheme = "callfriend:";
    if (address.substr(0, kScheme.size()) != kScheme) {
        return false;
    }
    std::string_view rest = address.substr(kScheme.size());
    // WebKit may hand the address back with a trailing slash.
    if (!rest.empty() && rest.back() == '/') {
        rest.remove_suffix(1);
    }
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
    if (error != std::errc() || end != rest.data() + rest.size() || rest.empty()) {
        return false;
    }
    *numberId = value;
    return true;
}

} // namespace room::window
