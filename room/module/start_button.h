#pragma once

// The start button on the own table: shown while the own player sits and is not ready yet,
// hidden from the click until the server answers, back when a start is refused. It follows
// the own player's state as the room model reports it, and logs where it is for the tools.
//
// Threads: the window's thread.

#include "room/core/room_link.h"
#include "room/core/room_log.h"
#include "room/elements/table_view.h"

#include <cstdint>
#include <functional>

namespace room::module {

class StartButton {
  public:
    // The start command was sent (or not): the button stays hidden until the answer.
    void Clicked(bool sent, RoomLog* log);
    // A refused start leaves the player seated: the button comes back. An accepted one
    // keeps it hidden until the player's new state arrives.
    void SeatAnswered(std::int32_t result);
    // Places the button for the own player's state; `stoodUpInAutoSeatRoom` runs when the
    // player has just stood up in a room that seats its players itself.
    void Follow(RoomLink& link, elements::TableView& tables, RoomLog* log,
                const std::function<void()>& stoodUpInAutoSeatRoom);

  private:
    // The own player's state as last shown, and whether a start command awaits its answer.
    std::int16_t own_state_ = -1;
    std::uint16_t own_table_ = kNoTable;
    bool start_pending_ = false;
};

} // namespace room::module
