#pragma once

// The room as the lobby hands it over (the RoomEntryRecord's fields the room uses). Texts
// are GBK, as in the catalogue.

#include "panel/room_entry_record.h"

#include <cstdint>
#include <string>

namespace room {

struct RoomEntry {
    std::string serverAddress;
    std::string portText; // decimal
    std::string extraText;
    std::string gameName;    // game caption
    std::string roomName;    // room caption
    std::string gameKeyword; // folder and file name of the game client
    std::string roomKeyword; // room module name
    std::int32_t gameNumber = 0;
    std::int32_t roomNumber = 0;
    std::int32_t playType = 0;
    std::int32_t roomType = 0;
};

// The lobby's record as the room keeps it (texts up to their terminators).
RoomEntry FromRecord(const panel::RoomEntryRecord& record);

// Whether a change of room needs a new connection: another server address, port or game
// (compared without regard to letter case).
bool NeedsNewConnection(const RoomEntry& current, const RoomEntry& next);

} // namespace room
