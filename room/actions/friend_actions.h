#pragma once

// The friend and blacklist items of the player card, carried out through the lobby's
// friends store so that the lobby's file and every open room agree. The mark a player
// record keeps follows the store: 1 friend, -1 blacklisted, 0 neither.

#include "panel/local_friend_store.h"
#include "platform/text/gbk_text.h"
#include "room/core/room_messages.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace room::actions {

struct FriendResult {
    std::int8_t mark = 0;  // the player's mark afterwards
    std::string_view text; // UTF-8, for the notice box when not empty
    bool changed = false;  // the row must be refreshed
    bool operator==(const FriendResult&) const = default;
};

inline constexpr std::string_view kTextNotYourOwnFriend = "不能加自己为好友!";

class FriendActions {
  public:
    // `store` may be null (a room started without the lobby): every action then does
    // nothing and every mark is 0.
    FriendActions(panel::LocalFriendStore* store, PlayerKey own) : store_(store), own_(own) {}
    void SetOwn(PlayerKey own) { own_ = own; }

    std::int8_t Mark(PlayerKey player) const;
    bool IsFriend(PlayerKey player) const;
    bool IsBlacklisted(PlayerKey player) const;
    // `nickname` is stored with the entry.
    FriendResult AddFriend(PlayerKey player, const platform::GbkText& nickname);
    FriendResult RemoveFriend(PlayerKey player);
    // Blacklisted players are taken off the list, others put on it.
    FriendResult ToggleBlacklist(PlayerKey player, const platform::GbkText& nickname);

  private:
    panel::LocalFriendStore* store_;
    PlayerKey own_;
};

} // namespace room::actions
