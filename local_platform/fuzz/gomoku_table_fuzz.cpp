// Plays both seats of a Gomoku table with arbitrary game messages (one byte for the seat
// and message, one length byte, the payload), the clock moving on between them. The table
// must never crash, and every stone on its board must have been a legal move.
#include "local_platform/rooms/gomoku_table.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    local_platform::GomokuTable table(
        {local_platform::GomokuTable::Seat{"a", false},
         local_platform::GomokuTable::Seat{"b", size > 0 && (data[0] & 1)}},
        60, [](int, uint16_t, const std::string& payload) {
            if (payload.size() > 64) {
                std::abort();
            }
        });
    uint64_t now = 0;
    table.Start(now);
    std::size_t at = 1;
    while (at + 2 <= size) {
        const int seat = data[at] & 1;
        const uint16_t id = (data[at] & 2) ? 11105 : 11200;
        const std::size_t length = std::min<std::size_t>(data[at + 1], size - at - 2);
        std::string payload(reinterpret_cast<const char*>(data + at + 2), length);
        now += data[at] >> 2;
        if (id == 11105) {
            table.OnPlayerGone(seat, now);
        } else {
            table.OnPlayerMessage(seat, id, payload, now);
        }
        table.Tick(now);
        at += 2 + length;
    }
    if (static_cast<std::size_t>(table.game().board().StoneCount()) !=
        table.game().moves().size()) {
        std::abort();
    }
    return 0;
}
