#pragma once

// The HTML the chat history is written with. Every text that came from a player or a
// server is escaped here, so a nickname or a chat line can never become markup or script.

#include <cstdint>
#include <string>
#include <string_view>

namespace room::window {

// "&", "<", ">", '"' and "'" become entities; the rest stays as it is (UTF-8).
std::string EscapeHtml(std::string_view text);

// One coloured line: <FONT COLOR="#rrggbb">escaped text</FONT> with the colour's low 24 bits.
std::string LineFragment(std::string_view utf8, std::uint32_t argb);

inline constexpr std::string_view kLineBreak = "<BR>";

// The link a player's name in the history carries to call that player as a friend, and
// its reading: "callfriend:<number id>".
std::string CallFriendAddress(std::int64_t numberId);
// True with the number id for an address "callfriend:<decimal>"; false for anything else.
bool ParseCallFriendAddress(std::string_view address, std::int64_t* numberId);

} // namespace room::window
