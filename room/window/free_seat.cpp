/*
 * Searches the room for a table with the wanted free seats, in two passes around the start table,
 * and returns that table's number with its lowest free seat, or an empty SeatPick.
 */
#include "room/window/free_seat.h"

namespace room::window {

namespace {

struct FreeSeats {
    int count = 0;
    std::uint8_t first = kNoSeat;
};

FreeSeats Free(const TableEntry& table) {
    FreeSeats free;
    for (std::uint8_t seat = 0; seat < table.seats; ++seat) {
        if (table.occupants[seat] == 0) {
            // first is set only as the count leaves 0, so it holds the lowest free seat index.
            if (free.count++ == 0) {
                free.first = seat;
            }
        }
    }
    return free;
}

} // namespace

SeatPick FindFreeSeat(const RoomModel& model, std::uint16_t start, int wanted) {
    const int last = model.TableCount();
    if (wanted < 0 || wanted > model.SeatsPerTable() || last == 0) {
        return {};
    }
    if (start == 0 || start > last) {
        start = 1;
    }
    // First the tables from the start to the last, then those before the start.
    for (int pass = 0; pass < 2; ++pass) {
        // With start 5 of 8 tables the passes cover 5..8, then 1..4; a start of 1 leaves the
        // second pass empty.
        const int from = pass == 0 ? start : 1;
        const int to = pass == 0 ? last : start - 1;
        for (int number = from; number <= to; ++number) {
            const TableEntry* table = model.FindTable(static_cast<std::uint16_t>(number));
            if (!table) {
                continue;
            }
            const FreeSeats free = Free(*table);
            // A wanted count must match exactly, so tables with more free seats are skipped.
            const bool fits = wanted > 0  ? free.count == wanted
                              : pass == 0 ? free.count == table->seats && free.count > 0
                                          : free.count > 0;
            if (fits) {
                return {static_cast<std::uint16_t>(number), free.first};
            }
        }
    }
    return {};
}

} // namespace room::window
