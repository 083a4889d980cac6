/*
 * Builds the HTML pieces of the chat history: escaped text, coloured lines and CALLFRIEND links
 * with a parser for those links. Text is always escaped before it is wrapped in markup.
 */
#include "room/window/chat_fragment.h"

#include "platform/text/markup_escape.h"

#include <cctype>
#include <charconv>
#include <cstdio>

namespace room::window {

std::string EscapeHtml(std::string_view text) {
    return platform::EscapeMarkup(text);
}

std::string LineFragment(std::string_view utf8, std::uint32_t argb) {
    char colour[8];
    // Masking drops the alpha byte, so 0xFF123456 becomes "123456"; six hex digits plus the
    // terminator fit the buffer.
    std::snprintf(colour, sizeof colour, "%06x", argb & 0xFFFFFFu);
    return std::string("<FONT COLOR=\"#") + colour + "\">" + EscapeHtml(utf8) + "</FONT>";
}

std::string CallFriendAddress(std::uint64_t playerKey) {
    return "CALLFRIEND:" + std::to_string(playerKey);
}

bool ParseCallFriendAddress(std::string_view address, std::uint64_t* playerKey) {
    const std::size_t colon = address.find(':');
    if (colon == std::string_view::npos) {
        return false;
    }
    std::string scheme(address.substr(0, colon));
    for (char& c : scheme) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    // The scheme was lowered first, so "CallFriend:" and "CMDCALLFRIEND:" both match.
    if (scheme != "callfriend" && scheme != "cmdcallfriend") {
        return false;
    }
    std::string_view rest = address.substr(colon + 1);
    // WebKit may hand the address back with a trailing slash.
    if (!rest.empty() && rest.back() == '/') {
        rest.remove_suffix(1);
    }
    std::uint64_t value = 0;
    // from_chars takes no sign or spaces and fails on a value above 64 bits.
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
    // The whole rest must be digits, so "callfriend:42/" gives 42 but "callfriend:42x" is refused;
    // on false playerKey is left as it was.
    if (rest.empty() || error != std::errc() || end != rest.data() + rest.size()) {
        return false;
    }
    *playerKey = value;
    return true;
}

std::string CallFriendLink(std::uint64_t playerKey, std::string_view utf8Name) {
    return "<a href=\"" + CallFriendAddress(playerKey) + "\">" + EscapeHtml(utf8Name) + "</a>";
}

} // namespace room::window
