#pragma once

#include "platform/module.h"
#include "shared_data/shared_data_interface.h"

#include <cstdint>
#include <span>
#include <string>

namespace game_launch {

class SharedBlock;

// Shared.so loaded from a folder (the room's module folder), for the life of the room.
class SharedDataLibrary {
  public:
    // Loads <folder>/Shared.so; Loaded() tells whether it worked.
    explicit SharedDataLibrary(const std::string& folder);
    SharedDataLibrary(const SharedDataLibrary&) = delete;
    SharedDataLibrary& operator=(const SharedDataLibrary&) = delete;

    bool Loaded() const { return interface_ != nullptr; }
    const std::string& Error() const { return error_; }

    // A new block of `size` bytes under `name`; an empty block when the name is taken or
    // the library is missing.
    SharedBlock Create(const std::string& name, std::int32_t size);
    // The existing block of `name`, or an empty block.
    SharedBlock Open(const std::string& name);

  private:
    platform::Module module_;
    shared_data::SharedDataInterface* interface_ = nullptr;
    std::string error_;
};

// One handle of the library, closed when the object goes (which removes the block's name
// when this handle created it). Must not outlive its library.
class SharedBlock {
  public:
    SharedBlock() = default;
    SharedBlock(shared_data::SharedDataInterface* library, std::int32_t handle);
    SharedBlock(SharedBlock&& other) noexcept;
    SharedBlock& operator=(SharedBlock&& other) noexcept;
    SharedBlock(const SharedBlock&) = delete;
    SharedBlock& operator=(const SharedBlock&) = delete;
    ~SharedBlock();

    explicit operator bool() const { return library_ != nullptr; }
    std::span<std::uint8_t> Bytes() const;
    void Reset();

  private:
    shared_data::SharedDataInterface* library_ = nullptr;
    std::int32_t handle_ = shared_data::kNoBlock;
};

} // namespace game_launch
