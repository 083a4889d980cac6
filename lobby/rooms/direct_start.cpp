/*
 * Decides whether a room entry starts its game directly and builds that start. The program path is
 * mapped from a backslash path under Games with the keyword used twice, and the account and
 * password become the two arguments. Field reads a fixed char array up to its first NUL; an array
 * filled to the end yields all N characters.
 */
#include "lobby/rooms/direct_start.h"

#include "platform/path_mapping.h"
#include "platform/process.h"

#include <strings.h>

#include <cstring>

namespace lobby::rooms {
namespace {

// For char[8] holding "ab\0..." it gives "ab"; for eight non-NUL characters it gives all eight.
template <std::size_t N> std::string Field(const char (&field)[N]) {
    return std::string(field, strnlen(field, N));
}

} // namespace

bool IsDirectStart(const panel::RoomEntryRecord& record) {
    return ::strcasecmp(Field(record.room_module).c_str(), "GameRun") == 0;
}

std::optional<DirectStart> DirectStartFor(const std::string& programFolder,
                                          const panel::RoomEntryRecord& record,
                                          const panel::LoginResultRecord& login) {
    std::string keyword = Field(record.game_keyword);
    // Rejects empty, ".", ".." and any slash or backslash, so the keyword names exactly one folder
    // inside Games.
    if (keyword.empty() || keyword == "." || keyword == ".." ||
        keyword.find_first_of("/\\") != std::string::npos) {
        return std::nullopt;
    }
    return DirectStart{
        platform::MapPath("Games\\" + keyword + "\\" + keyword + ".exe", programFolder),
        {login.Account().Bytes(), login.Password().Bytes()}};
}

bool StartGameDirectly(const std::string& programFolder, const panel::RoomEntryRecord& record,
                       const panel::LoginResultRecord* login) {
    // Without a login record nothing is started and the result is false.
    if (!login) {
        return false;
    }
    auto start = DirectStartFor(programFolder, record, *login);
    // false when the keyword was rejected or the process could not be started.
    return start && platform::Process::Start(start->program, start->arguments).has_value();
}

} // namespace lobby::rooms
