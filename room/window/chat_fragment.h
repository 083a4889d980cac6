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

// The links the room's own lines put on a friend's name ("CALLFRIEND:" and
// "CMDCALLFRIEND:" followed by the player's 64-bit key, area * 2^32 + number id). WebKit
// hands the scheme back in lower case, so it is compared without regard to case.
std::string CallFriendAddress(std::uint64_t playerKey);
// True with the key for such an address; false for anything else.
bool ParseCallFriendAddress(std::string_view address, std::uint64_t* playerKey);

// A friend's name as a link: the name escaped, the key as the address.
std::string CallFriendLink(std::uint64_t playerKey, std::string_view utf8Name);

} // namespace room::window
