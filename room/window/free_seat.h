#pragma once

// The table view's free-seat search: from a start table onwards, then from the first table
// up to it, the first table with the wanted number of free seats.

#include "room/core/room_model.h"

#include <cstdint>

namespace room::window {

struct SeatPick {
    std::uint16_t table = kNoTable;
    std::uint8_t seat = kNoSeat;
    bool found() const { return table != kNoTable; }
};

// `wanted` free seats, or 0 for an empty table first and any free seat second. A start of
// 0 or beyond the last table is taken as 1; nothing is searched when `wanted` exceeds the
// room's seats per table.
SeatPick FindFreeSeat(const RoomModel& model, std::uint16_t start, int wanted);

} // namespace room::window
