#pragma once

#include "platform/shared_memory.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace shared_data {

// The blocks one loading of the library holds, by handle. Rooms of several tabs call it
// from their own threads, so every operation takes the table's lock.
class BlockTable {
  public:
    std::int32_t Create(std::string_view name, std::int32_t size);
    std::int32_t Open(std::string_view name);
    std::int32_t Size(std::int32_t handle);
    void* Data(std::int32_t handle);
    bool Close(std::int32_t handle);

  private:
    std::int32_t Add(platform::SharedMemory block);

    std::mutex mutex_;
    std::map<std::int32_t, platform::SharedMemory> blocks_;
    std::int32_t next_handle_ = 1;
};

// The shared-memory object behind a block name. Names are the server's launch tickets,
// which may hold any printable character, so the name is spelled in hex; the user id keeps
// two users' blocks of equal names apart.
std::string ObjectNameOf(std::string_view name);

} // namespace shared_data
