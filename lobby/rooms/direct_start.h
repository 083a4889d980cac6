#pragma once

#include "panel/login_result_record.h"
#include "panel/room_entry_record.h"

#include <optional>
#include <string>
#include <vector>

namespace lobby::rooms {

// A game started without a room ("GameRun"): "Games/<keyword>/<keyword>" of the program
// folder with the account and the password as its two arguments. That is the game's own
// interface, so the password is on its command line; the game wipes it there. No value for
// a keyword that is not a plain folder name.
struct DirectStart {
    std::string program;
    std::vector<std::string> arguments;
};
std::optional<DirectStart> DirectStartFor(const std::string& programFolder,
                                          const panel::RoomEntryRecord& record,
                                          const panel::LoginResultRecord& login);

// Starts it from the lobby's current folder without waiting; whether it started.
bool StartGameDirectly(const std::string& programFolder, const panel::RoomEntryRecord& record,
                       const panel::LoginResultRecord* login);

// Whether the room module name asks for a direct start ("GameRun", any case).
bool IsDirectStart(const panel::RoomEntryRecord& record);

} // namespace lobby::rooms
