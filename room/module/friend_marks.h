#pragma once

// The friend and blocked marks of the room's players, from the lobby's friend store: each
// player is looked up once (all again on a new room or a new store) and the link keeps the
// mark the player list draws.
//
// Threads: the window's thread; the keys are taken under the room's lock, the lobby's store
// is asked outside it.

#include "panel/local_friend_store.h"
#include "room/core/room_link.h"

#include <unordered_set>

namespace room::module {

class FriendMarks {
  public:
    // Marks the players not looked up yet (all with `again`): whether a mark changed.
    bool Refresh(RoomLink& link, panel::LocalFriendStore& store, bool again);

  private:
    std::unordered_set<PlayerKey> marked_; // players looked up in the store
};

} // namespace room::module
