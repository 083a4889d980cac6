/*
 * Carries out a seat decision through a SeatPort and keeps at most one pending seat action, so
 * that a refusal or a failed send can undo a seat shown early. Pick turns a decision into a tip, a
 * notice, the password box or a send. EnterPassword stores a password that only the next sit sent
 * by Pick uses. OnAnswer and OnGameStart end the pending action.
 */
#include "room/actions/seat_action_flow.h"

namespace room::actions {

bool SeatActionFlow::Pick(const SeatSituation& situation) {
    const SeatDecision decision = DecideSeatAction(situation);
    switch (decision.outcome) {
    case SeatOutcome::kSystemTip:
        port_.SystemTip(decision.text);
        return false;
    case SeatOutcome::kNoticeBox:
        port_.NoticeBox(decision.text);
        return false;
    case SeatOutcome::kPasswordBox:
        port_.OpenPasswordBox(situation.table, situation.seat);
        return false;
    case SeatOutcome::kNothing:
        return false;
    case SeatOutcome::kSend:
        break;
    }
    const PendingSeatAction action{decision.action, situation.table, situation.seat};
    std::string password;
    // The password is taken and cleared only for a sit, so a stand or move leaves it waiting. It
    // is moved out before the send, so a later Pick never sends it again, even if this send fails.
    if (decision.action == kSeatSit && password_) {
        password = std::move(*password_);
        password_.reset();
    }
    // This replaces any earlier pending action without undoing it.
    pending_ = action;
    if (decision.show_own_seat_at_once) {
        port_.ShowSeat(action.table, action.seat, true);
    }
    if (!port_.SendSeatAction(action.action, action.table, action.seat, password)) {
        // Nothing reached the server, so no answer will come to undo what was shown.
        GiveBackSeat(action);
        pending_.reset();
        return false;
    }
    return true;
}

bool SeatActionFlow::Start(std::uint16_t table, std::uint8_t seat) {
    pending_ = PendingSeatAction{kSeatStart, table, seat};
    if (!port_.SendSeatAction(kSeatStart, table, seat, {})) {
        pending_.reset();
        return false;
    }
    return true;
}

void SeatActionFlow::EnterPassword(std::uint16_t, std::uint8_t, std::string_view password) {
    // Keeps at most kPasswordRoom - 1 = 63 bytes, so a 70-byte password loses its last 7. The
    // table and seat are ignored, so the password goes with whatever seat the next sit names.
    password_ = std::string(password.substr(0, kPasswordRoom - 1));
}

void SeatActionFlow::OnAnswer(std::uint8_t result) {
    // Only result 0 keeps the seat shown early. Any other result gives it back, and the pending
    // action ends either way.
    if (result != 0 && pending_) {
        GiveBackSeat(*pending_);
    }
    pending_.reset();
}

void SeatActionFlow::GiveBackSeat(const PendingSeatAction& action) {
    // Only a sit showed the seat early. The seat is freed only while it still shows the own player
    // and the server has not placed the own player there, so a refusal never clears a seat really
    // held.
    if (action.action == kSeatSit && port_.SeatShowsOwn(action.table, action.seat) &&
        !port_.OwnHoldsSeat(action.table, action.seat)) {
        port_.ShowSeat(action.table, action.seat, false);
    }
}

} // namespace room::actions
