/*
 * Decides where the start button goes from the own player's state and one pending flag. Clicked
 * sets the flag to whether the start was sent, and SeatAnswered clears it on any nonzero result.
 * Follow reads the own player's state and table from the room model. On any change of state or
 * table it clears the flag, logs the new state and may report a stand-up. It then shows the button
 * on the own table only while the player is seated with no start pending.
 */
#include "room/module/start_button.h"

#include "room/actions/queue_hint_flow.h"

#include <string>
#include <tuple>

namespace room::module {

void StartButton::Clicked(bool sent, RoomLog* log) {
    start_pending_ = sent;
    if (log && log->Enabled()) {
        log->Line(std::string("START: ") + (sent ? "sent" : "not sent"));
    }
}

void StartButton::SeatAnswered(std::int32_t result) {
    if (result != 0) {
        start_pending_ = false;
    }
}

void StartButton::Follow(RoomLink& link, elements::TableView& tables, RoomLog* log,
                         const std::function<void()>& stoodUpInAutoSeatRoom) {
    // With no own player the state reads -1 and the table kNoTable, so the button ends up hidden.
    const auto [state, table, kind] = link.WithModel([](const RoomModel& model) {
        const PlayerEntry* own = model.Own();
        return std::make_tuple(own ? own->record.state : std::int16_t{-1},
                               own ? own->record.table : kNoTable, model.roomKind());
    });
    if (state != own_state_ || table != own_table_) {
        // Computed before own_state_ is overwritten, so a stand-up counts only on the move into
        // US_STAND, not on later calls while the player keeps standing.
        const bool stoodUp = state == US_STAND && own_state_ != US_STAND;
        start_pending_ = false;
        own_state_ = state;
        own_table_ = table;
        if (log && log->Enabled()) {
            log->Line("OWN-STATE: state=" + std::to_string(state) +
                      " table=" + std::to_string(table));
        }
        if (stoodUp && kind == actions::kAutoSeatRoomKind) {
            stoodUpInAutoSeatRoom();
        }
    }
    const std::uint16_t startOn = state == US_SITDOWN && !start_pending_ ? table : kNoTable;
    // Placing and logging only when the target table differs from the one the view already has
    // keeps repeated calls from redrawing and relogging.
    if (startOn == tables.StartButtonTable()) {
        return;
    }
    tables.PlaceStartButton(startOn);
    if (log && log->Enabled()) {
        const auto centre = tables.StartButtonCentre();
        log->Line(centre ? "START-BUTTON: at=" + std::to_string(centre->x) + "," +
                               std::to_string(centre->y)
                         : std::string("START-BUTTON: hidden"));
    }
}

} // namespace room::module
