/*
 * Holds one process's shared-memory blocks in a map from integer handles. Blocks are created or
 * opened by a name, which ObjectNameOf turns into a per-user object name. Create and Open check
 * the name, make or open the object, then hand it to Add, which issues the handle under the lock.
 * Size, Data and Close look the handle up under the same lock.
 */
#include "shared_data/block_table.h"
#include "shared_data/shared_data_interface.h"

#include <unistd.h>

#include <utility>

namespace shared_data {

std::string ObjectNameOf(std::string_view name) {
    static constexpr char kDigits[] = "0123456789abcdef";
    // Each name byte becomes two lower-case hex digits; for example a name "A" (0x41) becomes
    // "lobby-game-<uid>-41".
    std::string object = "lobby-game-" + std::to_string(::getuid()) + "-";
    for (unsigned char c : name) {
        object += kDigits[c >> 4];
        object += kDigits[c & 15];
    }
    return object;
}

namespace {

bool IsValidBlockName(std::string_view name) {
    // The limit counts bytes of the raw name, before the hex spelling doubles it.
    return !name.empty() && name.size() <= static_cast<std::size_t>(kMaxNameLength);
}

} // namespace

std::int32_t BlockTable::Create(std::string_view name, std::int32_t size) {
    // A zero or negative size is refused before any object is made.
    if (!IsValidBlockName(name) || size <= 0) {
        return kNoBlock;
    }
    auto block = platform::SharedMemory::Create(ObjectNameOf(name), static_cast<std::size_t>(size));
    return block ? Add(std::move(*block)) : kNoBlock;
}

std::int32_t BlockTable::Open(std::string_view name) {
    if (!IsValidBlockName(name)) {
        return kNoBlock;
    }
    auto block = platform::SharedMemory::Open(ObjectNameOf(name), true);
    return block ? Add(std::move(*block)) : kNoBlock;
}

std::int32_t BlockTable::Size(std::int32_t handle) {
    std::lock_guard lock(mutex_);
    auto found = blocks_.find(handle);
    // An unknown handle gives size 0, not an error.
    return found == blocks_.end() ? 0 : static_cast<std::int32_t>(found->second.size());
}

void* BlockTable::Data(std::int32_t handle) {
    std::lock_guard lock(mutex_);
    auto found = blocks_.find(handle);
    return found == blocks_.end() ? nullptr : found->second.data();
}

bool BlockTable::Close(std::int32_t handle) {
    std::lock_guard lock(mutex_);
    // True only when the handle was in the table, so closing the same handle twice gives false the
    // second time.
    return blocks_.erase(handle) == 1;
}

std::int32_t BlockTable::Add(platform::SharedMemory block) {
    std::lock_guard lock(mutex_);
    // Handles count up from 1 and are not reused after Close; a counter that is no longer positive
    // refuses new blocks.
    if (next_handle_ <= 0) {
        return kNoBlock;
    }
    std::int32_t handle = next_handle_++;
    blocks_.emplace(handle, std::move(block));
    return handle;
}

} // namespace shared_data
