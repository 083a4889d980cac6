#pragma once

// The room as the lobby hands it over (the RoomEntryRecord's fields the room uses). Texts
// are GBK, as in the catalogue.

#include "panel/room_entry_record.h"

#include <cstdint>
#include <string>

namespace room {

struct RoomEntry {
    std::string server_address;
    std::string port_text; // decimal
    std::string extra_text;
    std::string game_name;    // game caption
    std::string room_name;    // room caption
    std::string game_keyword; // folder and file name of the game client
    std::string room_keyword; // room module name
    std::int32_t game_number = 0;
    std::int32_t room_number = 0;
    std::int32_t play_type = 0;
    std::int32_t room_type = 0;
};

// The lobby's record as the room keeps it (texts up to their terminators).
RoomEntry FromRecord(const panel::RoomEntryRecord& record);

// Whether a change of room needs a new connection: another server address, port or game
// (compared without regard to letter case).
bool NeedsNewConnection(const RoomEntry& current, const RoomEntry& next);

} // namespace room
