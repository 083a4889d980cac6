/*
 * Answers the player card's friend and blacklist items by asking and updating the lobby's friends
 * store, and reports the player's mark as read back from the store after each action. Every query
 * and action checks the store pointer first, so with a null store each mark is 0 and nothing
 * changes. Mark gives the blacklist priority, so a player on both lists reads -1. Each action
 * reports `changed` from the store's nonzero return, telling the caller whether the row needs
 * refreshing.
 */
#include "room/actions/friend_actions.h"

namespace room::actions {

namespace {

// Every store call goes through this one conversion, so the ids written and the ids later looked
// up always match.
std::int64_t StoreId(PlayerKey key) {
    return static_cast<std::int64_t>(key);
}

} // namespace

bool FriendActions::IsFriend(PlayerKey player) const {
    // A null store short-circuits to false; otherwise any nonzero answer from the store counts as
    // a friend.
    return store_ && store_->IsFriend(StoreId(player)) != 0;
}

bool FriendActions::IsBlacklisted(PlayerKey player) const {
    return store_ && store_->IsBlocked(StoreId(player)) != 0;
}

std::int8_t FriendActions::Mark(PlayerKey player) const {
    // Checked before friendship, so a player who is both a friend and blocked reads -1, not 1.
    if (IsBlacklisted(player)) {
        return -1;
    }
    return IsFriend(player) ? 1 : 0;
}

FriendResult FriendActions::AddFriend(PlayerKey player, const platform::GbkText& nickname) {
    // Adding oneself is refused before the store is checked, so the notice text comes back even in
    // a room without the lobby.
    if (player == own_) {
        return {Mark(player), kTextNotYourOwnFriend, false};
    }
    if (!store_) {
        // The default result is mark 0, no text and no change, which is what Mark would give with
        // no store.
        return {};
    }
    const bool changed = store_->AddFriend(StoreId(player), nickname.Bytes().c_str()) != 0;
    // Mark is read after the store call, so the result carries the store's new state rather than
    // the requested one.
    return {Mark(player), {}, changed};
}

FriendResult FriendActions::RemoveFriend(PlayerKey player) {
    if (!store_) {
        return {};
    }
    const bool changed = store_->RemoveFriend(StoreId(player)) != 0;
    return {Mark(player), {}, changed};
}

FriendResult FriendActions::ToggleBlacklist(PlayerKey player, const platform::GbkText& nickname) {
    // With no store or for the own player, the current mark is reported and the store is not
    // touched; unlike AddFriend, no notice text is given.
    if (!store_ || player == own_) {
        return {Mark(player), {}, false};
    }
    bool changed = false;
    // The current state decides the direction: a blocked player is removed, anyone else is added
    // with the nickname's GBK bytes.
    if (IsBlacklisted(player)) {
        changed = store_->RemoveBlocked(StoreId(player)) != 0;
    } else {
        changed = store_->AddBlocked(StoreId(player), nickname.Bytes().c_str()) != 0;
    }
    return {Mark(player), {}, changed};
}

} // namespace room::actions
