#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// A named block of memory that other processes of the user can open by its name (POSIX
// shared memory, mode 0600). The creator owns the name: it is removed when the creator's
// object goes, while processes that opened it keep their mapping until they let go.
class SharedMemory {
  public:
    // Creates a new block of `size` bytes (zero-filled). Fails when the name is invalid,
    // the size is 0, or a block of that name exists already.
    static std::optional<SharedMemory> Create(std::string_view name, std::size_t size,
                                              std::string* error = nullptr);
    // Opens an existing block; its size is the block's size.
    static std::optional<SharedMemory> Open(std::string_view name, bool writable = false,
                                            std::string* error = nullptr);

    SharedMemory(SharedMemory&& other) noexcept;
    SharedMemory& operator=(SharedMemory&& other) noexcept;
    SharedMemory(const SharedMemory&) = delete;
    SharedMemory& operator=(const SharedMemory&) = delete;
    ~SharedMemory();

    void* data() const { return data_; }
    std::size_t size() const { return size_; }
    const std::string& name() const { return name_; }
    bool owner() const { return owner_; }

    // Names are 1 to 200 characters of letters, digits, '.', '_' and '-', not starting
    // with '.'.
    static bool IsValidName(std::string_view name);

  private:
    SharedMemory(std::string name, void* data, std::size_t size, bool owner);
    void Release();

    std::string name_;
    void* data_ = nullptr;
    std::size_t size_ = 0;
    bool owner_ = false;
};

} // namespace platform
