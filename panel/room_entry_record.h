#pragma once

#include <cstddef>
#include <cstdint>

namespace panel {

// A room as the lobby hands it to a room module, built from the catalogue's room node and
// its game node. Zero-filled; every text is NUL-terminated GBK and cut on a character
// boundary when the catalogue's text is longer than its field.
struct RoomEntryRecord {
    char server_address[64];
    char server_port[64]; // decimal text
    char extra[128];      // left empty by the lobby
    char game_caption[128];
    char room_caption[128];
    char game_keyword[128]; // also the game client's folder and file name
    char room_module[128];  // "Zarnet", "ZarnetOne" or "GameRun"
    std::int32_t game_id;
    std::int32_t room_id;
    std::int32_t play_type;
    std::int32_t room_type;
};

static_assert(sizeof(RoomEntryRecord) == 784);
static_assert(alignof(RoomEntryRecord) == 4);
static_assert(offsetof(RoomEntryRecord, server_address) == 0);
static_assert(offsetof(RoomEntryRecord, server_port) == 64);
static_assert(offsetof(RoomEntryRecord, extra) == 128);
static_assert(offsetof(RoomEntryRecord, game_caption) == 256);
static_assert(offsetof(RoomEntryRecord, room_caption) == 384);
static_assert(offsetof(RoomEntryRecord, game_keyword) == 512);
static_assert(offsetof(RoomEntryRecord, room_module) == 640);
static_assert(offsetof(RoomEntryRecord, game_id) == 768);
static_assert(offsetof(RoomEntryRecord, room_id) == 772);
static_assert(offsetof(RoomEntryRecord, play_type) == 776);
static_assert(offsetof(RoomEntryRecord, room_type) == 780);

} // namespace panel
