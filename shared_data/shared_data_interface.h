#pragma once

// What Shared.so offers: named blocks of memory that the room writes a game client's
// launch data into and the game client reads back by the same name. The library is
// loaded by path; its one export, TZMInterface, returns the library's single interface
// object. The order of the operations below is the library's interface: new operations
// only ever go at the end.

#include <cstdint>

namespace shared_data {

inline constexpr std::int32_t kNoBlock = -1;

class SharedDataInterface {
  public:
    // A new block of `size` bytes (zero-filled) under `name`, owned by the caller: its name
    // is removed when the caller closes it or unloads the library. A name that is taken
    // already fails, whoever took it, so a block is never shared with a stranger.
    // `reserved` must be 0. A handle, or kNoBlock.
    virtual std::int32_t Create(const char* name, std::int32_t size, std::int32_t reserved) = 0;
    // The existing block of `name`, or kNoBlock.
    virtual std::int32_t Open(const char* name) = 0;
    // The size of a block in bytes; 0 for an unknown handle.
    virtual std::int32_t Size(std::int32_t handle) = 0;
    // The block's bytes; null for an unknown handle.
    virtual void* Data(std::int32_t handle) = 0;
    // Lets the block go: unmapped, and its name removed when this handle created it.
    // Processes that opened it keep their mapping until they close it. 1, or 0 for an
    // unknown handle.
    virtual std::int32_t Close(std::int32_t handle) = 0;

  protected:
    ~SharedDataInterface() = default;
};

// The export (C linkage) and its name for dlsym.
using InterfaceFunction = SharedDataInterface* (*)();
inline constexpr char kInterfaceName[] = "TZMInterface";

// Block names are 1 to kMaxNameLength bytes, any byte but NUL.
inline constexpr std::int32_t kMaxNameLength = 64;

} // namespace shared_data
