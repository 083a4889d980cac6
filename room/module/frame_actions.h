#pragma once

// The room window's side of the player actions, the props and the bank, which the room
// session holds: the props file read through the window's engine when a room is entered,
// the pop-ups of the bank and the team hint, the item bar refreshed and the props chosen
// there used.
//
// Threads: the window's thread, under the window's lock, as the frame.

#include "room/core/room_events.h"
#include "room/session/room_session.h"

namespace room::props {
class ItemBarElement;
} // namespace room::props

namespace room::module {

class FrameActionsPort;
class RoomPopups;

class FrameActions {
  public:
    // `window` is the window's half of the actions, given to the session as it opened.
    FrameActions(session::RoomSession& session, FrameActionsPort& window)
        : session_(session), window_(window) {}
    FrameActions(const FrameActions&) = delete;
    FrameActions& operator=(const FrameActions&) = delete;

    // The events of the actions, the props and the bank: whether `event` was one of them.
    // `popups` and `itemBar` may be null.
    bool Apply(const RoomEvent& event, RoomPopups* popups, props::ItemBarElement* itemBar);
    // A prop chosen on the item bar; a gift goes to `chosen`, the player chosen in the list.
    void UseFromItemBar(std::int32_t prop, PlayerKey chosen);

  private:
    void OnRoomEntered(RoomPopups* popups);
    void OnBankAnswer(const BankAnswerEvent& answer, RoomPopups* popups);
    void RefreshItemBar(props::ItemBarElement* bar);

    session::RoomSession& session_;
    FrameActionsPort& window_;
};

} // namespace room::module
