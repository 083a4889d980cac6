#include "room/core/room_entry.h"

#include <cstring>
#include <strings.h>

namespace room {

namespace {

template <std::size_t Width> std::string Field(const char (&field)[Width]) {
    return std::string(field, strnlen(field, Width));
}

} // namespace

RoomEntry FromRecord(const panel::RoomEntryRecord& record) {
    RoomEntry entry;
    entry.serverAddress = Field(record.server_address);
    entry.portText = Field(record.server_port);
    entry.extraText = Field(record.extra);
    entry.gameName = Field(record.game_caption);
    entry.roomName = Field(record.room_caption);
    entry.gameKeyword = Field(record.game_keyword);
    entry.roomKeyword = Field(record.room_module);
    entry.gameNumber = record.game_id;
    entry.roomNumber = record.room_id;
    entry.playType = record.play_type;
    entry.roomType = record.room_type;
    return entry;
}

bool NeedsNewConnection(const RoomEntry& current, const RoomEntry& next) {
    return strcasecmp(current.serverAddress.c_str(), next.serverAddress.c_str()) != 0 ||
           strcasecmp(current.portText.c_str(), next.portText.c_str()) != 0 ||
           strcasecmp(current.gameName.c_str(), next.gameName.c_str()) != 0;
}

} // namespace room
