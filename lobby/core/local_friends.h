#pragma once

#include "panel/local_friend_store.h"

#include <cstdint>
#include <map>
#include <string>

namespace lobby {

// The player's friends and blocked players, kept in "LocalFriends.xml" in the program
// folder and handed to every room through the LocalFriendStore table.
class LocalFriends final : public panel::LocalFriendStore {
  public:
    enum class LoadResult {
        Loaded,
        AlreadyLoaded, // loaded before, or friends added first: nothing read
        Missing,       // no file: an empty store, nothing to keep
        Damaged,       // unreadable or not XML: an empty store; the file is kept aside
    };

    std::int32_t IsFriend(std::int64_t id) override;
    std::int32_t AddFriend(std::int64_t id, const char* name) override;
    std::int32_t RemoveFriend(std::int64_t id) override;
    std::int32_t IsBlocked(std::int64_t id) override;
    std::int32_t AddBlocked(std::int64_t id, const char* name) override;
    std::int32_t RemoveBlocked(std::int64_t id) override;
    // The lobby owns the store as an object; rooms never destroy it.
    void Destroy() override {}

    // Reads the file. A "Friend" element without "Id" or "Name", or with an id that is no
    // 64-bit decimal number, is skipped; comments and other nodes are skipped.
    LoadResult Load(const std::string& native_path);
    // Writes the file atomically. When the last load found the file damaged, the damaged
    // file is first kept as "<file>.bak", so the save never destroys what could not be
    // read.
    bool Save(const std::string& native_path);
    // The document Save writes.
    std::string Document() const;

    const std::map<std::int64_t, std::string>& friends() const { return friends_; }
    const std::map<std::int64_t, std::string>& blocked() const { return blocked_; }
    bool loaded() const { return loaded_; }

  private:
    std::map<std::int64_t, std::string> friends_;
    std::map<std::int64_t, std::string> blocked_;
    bool loaded_ = false;
    bool keep_damaged_ = false;
};

} // namespace lobby
