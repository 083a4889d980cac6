/*
 * Maps a SeatSituation to one SeatDecision and builds that situation from RoomModel data.
 * DecideSeatAction checks in a fixed order (connection, a known own player, another occupant, then
 * the own player's state), and the first rule that matches wins. DescribeSeat fills exactly the
 * fields DecideSeatAction reads, so its result can be passed straight in.
 */
#include "room/actions/seat_decision.h"

namespace room::actions {

namespace {

// Among the shown decisions, only the sit passes true here, so only sitting shows the seat at
// once.
SeatDecision Send(std::uint8_t action, bool showOwnSeat = false) {
    return {SeatOutcome::kSend, action, {}, showOwnSeat};
}
SeatDecision Tip(std::string_view text) {
    return {SeatOutcome::kSystemTip, 0, text, false};
}
SeatDecision Notice(std::string_view text) {
    return {SeatOutcome::kNoticeBox, 0, text, false};
}

} // namespace

SeatDecision DecideSeatAction(const SeatSituation& s) {
    if (!s.connected) {
        return Tip(kTextLostConnection);
    }
    // An unknown own player gives the default decision, kNothing.
    if (!s.own_known) {
        return {};
    }
    if (s.occupied_by_other) {
        // Watching needs the own player standing, so a seated own player gets the notice even when
        // the occupant is gaming.
        if (s.own_state != US_STAND) {
            return Notice(kTextCloseClientFirst);
        }
        return s.occupant_state == US_GAMING ? Send(kSeatWatch) : Notice(kTextNotPlaying);
    }
    switch (s.own_state) {
    case US_STAND:
        // A locked table opens the box only once: after EnterPassword, password_pending is true
        // and the same pick sends the sit.
        if (s.table_locked && !s.password_pending) {
            return {SeatOutcome::kPasswordBox, 0, {}, false};
        }
        return Send(kSeatSit, true);
    case US_SITDOWN:
    case US_READY:
    case US_START:
        // Picking the own seat stands up. Any other seat moves, with a separate action code when
        // the own state is US_START.
        if (s.own_table == s.table && s.own_seat == s.seat) {
            return Send(kSeatStand);
        }
        return Send(s.own_state == US_START ? kSeatMoveStarting : kSeatMove);
    case US_GAMING:
        return Tip(kTextNoSeatChangeInGame);
    default: // a watcher has no seat to act on
        return {};
    }
}

SeatSituation DescribeSeat(const RoomModel& model, std::uint16_t table, std::uint8_t seat,
                           bool connected, bool password_pending) {
    SeatSituation s;
    s.connected = connected;
    s.table = table;
    s.seat = seat;
    s.password_pending = password_pending;
    const PlayerEntry* own = model.Own();
    s.own_known = own != nullptr;
    if (own) {
        s.own_state = own->record.state;
        s.own_table = own->record.table;
        s.own_seat = own->record.seat;
    }
    const PlayerKey occupant = model.Occupant(table, seat);
    // A seat held by the own player counts as free here, so the own-state rules decide. An
    // occupant missing from the player list counts as standing, which leads to the not-playing
    // notice.
    if (occupant != 0 && occupant != model.own()) {
        s.occupied_by_other = true;
        const PlayerEntry* other = model.FindPlayer(occupant);
        s.occupant_state = other ? other->record.state : static_cast<std::int16_t>(US_STAND);
    }
    if (const TableEntry* entry = model.FindTable(table)) {
        // An unknown table leaves table_locked false, so no password box opens.
        s.table_locked = entry->password != 0;
    }
    return s;
}

} // namespace room::actions
