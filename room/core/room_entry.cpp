/*
 * Turns the lobby's fixed-width room record into a RoomEntry of plain strings, and decides by
 * case-insensitive text comparison whether moving between two entries needs a fresh server
 * connection.
 */
#include "room/core/room_entry.h"

#include <cstring>
#include <strings.h>

namespace room {

namespace {

// strnlen stops at Width, so a field with no terminator is kept whole: a char[16] holding 16
// non-zero bytes gives a 16-character string.
template <std::size_t Width> std::string Field(const char (&field)[Width]) {
    return std::string(field, strnlen(field, Width));
}

} // namespace

RoomEntry FromRecord(const panel::RoomEntryRecord& record) {
    RoomEntry entry;
    entry.server_address = Field(record.server_address);
    entry.port_text = Field(record.server_port);
    entry.extra_text = Field(record.extra);
    entry.game_name = Field(record.game_caption);
    entry.room_name = Field(record.room_caption);
    entry.game_keyword = Field(record.game_keyword);
    entry.room_keyword = Field(record.room_module);
    entry.game_number = record.game_id;
    entry.room_number = record.room_id;
    entry.play_type = record.play_type;
    entry.room_type = record.room_type;
    return entry;
}

// Port is compared as text, so "80" and "080" count as different and ask for a new connection;
// room name, keywords and numbers play no part.
bool NeedsNewConnection(const RoomEntry& current, const RoomEntry& next) {
    return strcasecmp(current.server_address.c_str(), next.server_address.c_str()) != 0 ||
           strcasecmp(current.port_text.c_str(), next.port_text.c_str()) != 0 ||
           strcasecmp(current.game_name.c_str(), next.game_name.c_str()) != 0;
}

} // namespace room
