#pragma once

// The room window's player actions: the actions over the window's port, the props records
// and the bank session with its sender. It applies the events that belong to them,
// refreshes the item bar and uses the props chosen there.
//
// Threads: the window's thread, under the window's lock, as the frame.

#include "panel/local_friend_store.h"
#include "room/actions/room_actions.h"
#include "room/bank/bank_session.h"
#include "room/core/room_events.h"
#include "room/props/props_records.h"
#include "room/session/room_session.h"

#include <memory>

namespace room::bank {
class LinkBankSender;
} // namespace room::bank
namespace room::props {
class ItemBarElement;
} // namespace room::props

namespace room::module {

class FrameActionsPort;
class RoomFrame;
class RoomPopups;

class FrameActions {
  public:
    FrameActions(RoomFrame& frame, session::RoomSession& session, panel::LocalFriendStore* friends);
    ~FrameActions();
    FrameActions(const FrameActions&) = delete;
    FrameActions& operator=(const FrameActions&) = delete;

    actions::RoomActions& actions() { return *actions_; }
    bank::BankSession& bank() { return *bankSession_; }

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
    std::unique_ptr<FrameActionsPort> port_;
    props::PropsRecords props_;
    std::unique_ptr<actions::RoomActions> actions_;
    std::unique_ptr<bank::LinkBankSender> bankSender_;
    std::unique_ptr<bank::BankSession> bankSession_;
};

} // namespace room::module
