#include "room/actions/seat_decision.h"

namespace room::actions {

namespace {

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
    if (!s.ownKnown) {
        return {};
    }
    if (s.occupiedByOther) {
        if (s.ownState != US_STAND) {
            return Notice(kTextCloseClientFirst);
        }
        return s.occupantState == US_GAMING ? Send(kSeatWatch) : Notice(kTextNotPlaying);
    }
    switch (s.ownState) {
    case US_STAND:
        if (s.tableLocked && !s.passwordPending) {
            return {SeatOutcome::kPasswordBox, 0, {}, false};
        }
        return Send(kSeatSit, true);
    case US_SITDOWN:
    case US_READY:
    case US_START:
        if (s.ownTable == s.table && s.ownSeat == s.seat) {
            return Send(kSeatStand);
        }
        return Send(s.ownState == US_START ? kSeatMoveStarting : kSeatMove);
    case US_GAMING:
        return Tip(kTextNoSeatChangeInGame);
    default: // a watcher has no seat to act on
        return {};
    }
}

SeatSituation DescribeSeat(const RoomModel& model, std::uint16_t table, std::uint8_t seat,
                           bool connected, bool passwordPending) {
    SeatSituation s;
    s.connected = connected;
    s.table = table;
    s.seat = seat;
    s.passwordPending = passwordPending;
    const PlayerEntry* own = model.Own();
    s.ownKnown = own != nullptr;
    if (own) {
        s.ownState = own->record.state;
        s.ownTable = own->record.table;
        s.ownSeat = own->record.seat;
    }
    const PlayerKey occupant = model.Occupant(table, seat);
    if (occupant != 0 && occupant != model.own()) {
        s.occupiedByOther = true;
        const PlayerEntry* other = model.FindPlayer(occupant);
        s.occupantState = other ? other->record.state : static_cast<std::int16_t>(US_STAND);
    }
    if (const TableEntry* entry = model.FindTable(table)) {
        s.tableLocked = entry->password != 0;
    }
    return s;
}

} // namespace room::actions
