#include "platform/instance_lock.h"
#include "platform/object_name.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace platform {
namespace {

bool IsPrivateFolder(const char* folder) {
    struct stat info;
    return folder != nullptr && folder[0] == '/' && stat(folder, &info) == 0 &&
           S_ISDIR(info.st_mode) && info.st_uid == getuid();
}

std::string WithSlash(std::string folder) {
    if (folder.empty() || folder.back() != '/') {
        folder += '/';
    }
    return folder;
}

} // namespace

bool InstanceLock::IsValidName(std::string_view name) {
    return IsSafeObjectName(name, 100);
}

std::string InstanceLock::DefaultFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (IsPrivateFolder(runtime)) {
        return WithSlash(runtime);
    }
    const char* temporary = std::getenv("TMPDIR");
    return WithSlash(temporary != nullptr && temporary[0] == '/' ? temporary : "/tmp");
}

InstanceLock::InstanceLock(std::string_view name, const std::string& folder) {
    if (!IsValidName(name)) {
        error_ = "invalid lock name";
        return;
    }
    std::string base = folder.empty() ? DefaultFolder() : WithSlash(folder);
    // Shared temporary folders hold every user's locks, so the name carries the user id.
    path_ = base + std::string(name) + "-" + std::to_string(getuid()) + ".lock";

    // One open that creates the file if needed, then the lock itself: there is no moment
    // between "exists?" and "create" in which a second process could slip in. O_NOFOLLOW
    // and the owner check keep another user's planted file or link from being used.
    fd_ = open(path_.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd_ < 0) {
        error_ = std::string("cannot open lock file: ") + std::strerror(errno);
        return;
    }
    struct stat info;
    if (fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != getuid()) {
        error_ = "lock file is not a regular file of this user";
        return;
    }
    int result;
    do {
        result = flock(fd_, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result == 0) {
        state_ = State::Held;
    } else if (errno == EWOULDBLOCK) {
        state_ = State::HeldElsewhere;
        error_ = "held by another instance";
    } else {
        error_ = std::string("cannot lock: ") + std::strerror(errno);
    }
}

InstanceLock::~InstanceLock() {
    // The file stays: removing it while another process waits to open it would let two
    // processes lock two different files of the same name.
    if (fd_ >= 0) {
        close(fd_);
    }
}

} // namespace platform
