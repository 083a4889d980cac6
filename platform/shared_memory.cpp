/*
 * Creates or opens POSIX shared memory blocks and keeps each one mapped for the life of one
 * movable SharedMemory object. Create makes a new object exclusively, sizes it, maps it read-write
 * and marks the result as owner. Open maps an existing block at its current size, read-only unless
 * asked otherwise. Release unmaps and, only for the owner, unlinks the name, so a move hands both
 * duties over and leaves the source with nothing to do.
 */
#include "platform/shared_memory.h"
#include "platform/object_name.h"
#include "platform/unique_fd.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace platform {
namespace {

std::string ObjectName(std::string_view name) {
    // shm_open names take one leading '/', so "Lobby" becomes "/Lobby".
    return "/" + std::string(name);
}

// Fills *error when one is given, adding the errno text unless code is 0, and always yields no
// block.
std::optional<SharedMemory> Fail(std::string* error, const std::string& what, int code) {
    if (error != nullptr) {
        *error = code != 0 ? what + ": " + std::strerror(code) : what;
    }
    return std::nullopt;
}

} // namespace

bool SharedMemory::IsValidName(std::string_view name) {
    return IsSafeObjectName(name, 200);
}

std::optional<SharedMemory> SharedMemory::Create(std::string_view name, std::size_t size,
                                                 std::string* error) {
    if (!IsValidName(name)) {
        return Fail(error, "invalid shared memory name", 0);
    }
    if (size == 0) {
        return Fail(error, "shared memory of size 0", 0);
    }
    std::string object = ObjectName(name);
    // O_EXCL makes creation fail when the name already exists, so two creators never both own one
    // name.
    UniqueFd fd(shm_open(object.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (fd.get() < 0) {
        return Fail(error, "cannot create shared memory " + object, errno);
    }
    if (ftruncate(fd.get(), static_cast<off_t>(size)) != 0) {
        // errno is saved before shm_unlink, which may change it; the name is removed because this
        // call created it.
        int code = errno;
        shm_unlink(object.c_str());
        return Fail(error, "cannot size shared memory", code);
    }
    void* data = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd.get(), 0);
    if (data == MAP_FAILED) {
        int code = errno;
        shm_unlink(object.c_str());
        return Fail(error, "cannot map shared memory", code);
    }
    // The descriptor closes when fd goes out of scope, and the mapping stays valid without it.
    return SharedMemory(std::string(name), data, size, true);
}

std::optional<SharedMemory> SharedMemory::Open(std::string_view name, bool writable,
                                               std::string* error) {
    if (!IsValidName(name)) {
        return Fail(error, "invalid shared memory name", 0);
    }
    std::string object = ObjectName(name);
    UniqueFd fd(shm_open(object.c_str(), (writable ? O_RDWR : O_RDONLY) | O_CLOEXEC, 0));
    if (fd.get() < 0) {
        return Fail(error, "cannot open shared memory " + object, errno);
    }
    struct stat info;
    if (fstat(fd.get(), &info) != 0) {
        return Fail(error, "cannot read shared memory size", errno);
    }
    // A mapping of length 0 cannot be made, so a block of size 0 is reported here instead.
    if (info.st_size <= 0) {
        return Fail(error, "shared memory is empty", 0);
    }
    auto size = static_cast<std::size_t>(info.st_size);
    void* data =
        mmap(nullptr, size, writable ? PROT_READ | PROT_WRITE : PROT_READ, MAP_SHARED, fd.get(), 0);
    if (data == MAP_FAILED) {
        return Fail(error, "cannot map shared memory", errno);
    }
    // owner is false, so releasing an opened block never removes the name.
    return SharedMemory(std::string(name), data, size, false);
}

SharedMemory::SharedMemory(std::string name, void* data, std::size_t size, bool owner)
    : name_(std::move(name)), data_(data), size_(size), owner_(owner) {}

SharedMemory::SharedMemory(SharedMemory&& other) noexcept
    : name_(std::move(other.name_)), data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)), owner_(std::exchange(other.owner_, false)) {}

SharedMemory& SharedMemory::operator=(SharedMemory&& other) noexcept {
    if (this != &other) {
        // The current block is released first, so its mapping and, if owned, its name are not
        // leaked.
        Release();
        name_ = std::move(other.name_);
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        owner_ = std::exchange(other.owner_, false);
    }
    return *this;
}

SharedMemory::~SharedMemory() {
    Release();
}

void SharedMemory::Release() {
    if (data_ != nullptr) {
        munmap(data_, size_);
    }
    if (owner_) {
        shm_unlink(ObjectName(name_).c_str());
    }
    data_ = nullptr;
    size_ = 0;
    owner_ = false;
}

} // namespace platform
