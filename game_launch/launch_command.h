#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace game_launch {

// Longest game keyword; the catalogue keeps keywords in 256-byte fields.
inline constexpr std::size_t kMaxKeywordLength = 64;
// The ticket of the server's login answer is a text of at most 32 bytes.
inline constexpr std::size_t kTicketFieldSize = 32;

// A keyword names a folder and a program: letters, digits and '_' only, so it can never
// climb out of Games/ or name a hidden file.
bool IsPlainKeyword(std::string_view keyword);

// A ticket is the block's name and the game client's one argument: 1 to 32 visible ASCII
// characters (no blank, no control character).
bool IsPrintableTicket(std::string_view ticket);

// The ticket text of the server's 32-byte field: up to its first NUL, never past the field,
// so an unterminated field still yields a terminated text.
std::string TicketFromField(std::span<const std::uint8_t> field);

// What is started: the program path and its arguments (argv[1..]); never a command line.
struct LaunchCommand {
    std::string program;
    std::vector<std::string> arguments;
};

// <program folder>/Games/<keyword>/<keyword> with the ticket as its only argument.
// `program_folder` is native and may end in '/'.
LaunchCommand MakeLaunchCommand(std::string_view program_folder, std::string_view keyword,
                                std::string_view ticket);
// The same from a games folder itself: <games folder>/<keyword>/<keyword>.
LaunchCommand MakeLaunchCommandIn(std::string_view games_folder, std::string_view keyword,
                                  std::string_view ticket);

} // namespace game_launch
