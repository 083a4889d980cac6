#pragma once

#include <cstdint>

namespace panel {

// The lobby's friends and blocked players, owned by the lobby and handed to every room
// by pointer. Rooms call it across the module boundary, so the order of the operations is
// fixed: new operations only ever go at the end. Ids are the players' 64-bit keys, names
// GBK texts. Results: non-zero for yes / done, 0 for no / nothing changed.
class LocalFriendStore {
  public:
    virtual std::int32_t IsFriend(std::int64_t id) = 0;                     // 0
    virtual std::int32_t AddFriend(std::int64_t id, const char* name) = 0;  // 1
    virtual std::int32_t RemoveFriend(std::int64_t id) = 0;                 // 2
    virtual std::int32_t IsBlocked(std::int64_t id) = 0;                    // 3
    virtual std::int32_t AddBlocked(std::int64_t id, const char* name) = 0; // 4
    virtual std::int32_t RemoveBlocked(std::int64_t id) = 0;                // 5
    // Only the lobby, which owns the store, destroys it.
    virtual void Destroy() = 0; // 6

  protected:
    ~LocalFriendStore() = default;
};

} // namespace panel
