#pragma once

// The lobby's friends store as a room sees it, kept in memory for tests.

#include "panel/local_friend_store.h"

#include <map>
#include <string>

namespace room_test {

// The lobby's store as the room sees it: one list of each kind; a player is on one list
// at most, as the lobby keeps it.
class MemoryFriendStore : public panel::LocalFriendStore {
  public:
    std::int32_t IsFriend(std::int64_t id) override { return friends.count(id); }
    std::int32_t AddFriend(std::int64_t id, const char* name) override {
        blocked.erase(id);
        return friends.insert_or_assign(id, name).second;
    }
    std::int32_t RemoveFriend(std::int64_t id) override { return friends.erase(id); }
    std::int32_t IsBlocked(std::int64_t id) override { return blocked.count(id); }
    std::int32_t AddBlocked(std::int64_t id, const char* name) override {
        friends.erase(id);
        return blocked.insert_or_assign(id, name).second;
    }
    std::int32_t RemoveBlocked(std::int64_t id) override { return blocked.erase(id); }
    void Destroy() override {}

    std::map<std::int64_t, std::string> friends, blocked;
};

} // namespace room_test
