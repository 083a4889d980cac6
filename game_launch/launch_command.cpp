/*
 * Checks game keywords and launch tickets, reads a ticket out of a fixed-size field, and builds a
 * client's program path and argument list.
 */
#include "game_launch/launch_command.h"

#include <cstring>

namespace game_launch {

bool IsPlainKeyword(std::string_view keyword) {
    if (keyword.empty() || keyword.size() > kMaxKeywordLength) {
        return false;
    }
    for (char c : keyword) {
        bool plain =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        if (!plain) {
            return false;
        }
    }
    return true;
}

bool IsPrintableTicket(std::string_view ticket) {
    if (ticket.empty() || ticket.size() > kTicketFieldSize) {
        return false;
    }
    for (char c : ticket) {
        // Bytes above 0x7F are rejected whether char is signed (they fall at or below ' ') or
        // unsigned (they exceed '~').
        if (c <= ' ' || c > '~') {
            return false;
        }
    }
    return true;
}

std::string TicketFromField(std::span<const std::uint8_t> field) {
    const auto* start = reinterpret_cast<const char*>(field.data());
    // The limit is both the span's size and 32, so a 40-byte field with no NUL yields its first 32
    // bytes.
    std::size_t limit = std::min(field.size(), kTicketFieldSize);
    return std::string(start, strnlen(start, limit));
}

LaunchCommand MakeLaunchCommand(std::string_view program_folder, std::string_view keyword,
                                std::string_view ticket) {
    std::string folder(program_folder);
    // A trailing '/' is not doubled, and an empty folder gets none, which gives the relative path
    // Games/<keyword>/<keyword>.
    if (!folder.empty() && folder.back() != '/') {
        folder += '/';
    }
    return MakeLaunchCommandIn(folder + "Games", keyword, ticket);
}

LaunchCommand MakeLaunchCommandIn(std::string_view games_folder, std::string_view keyword,
                                  std::string_view ticket) {
    std::string folder(games_folder);
    if (!folder.empty() && folder.back() != '/') {
        folder += '/';
    }
    std::string name(keyword);
    return LaunchCommand{folder + name + "/" + name, {std::string(ticket)}};
}

} // namespace game_launch
