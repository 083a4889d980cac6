#pragma once

#include <string>
#include <string_view>

namespace platform {

// A named lock that only one process of the user can hold at a time, kept as an advisory
// lock (flock) on a file in the user's runtime folder ($XDG_RUNTIME_DIR), or else in the
// temporary folder under a name that carries the user id. The kernel drops the lock when
// the holder ends, however it ends, so a crash never leaves the name taken.
class InstanceLock {
  public:
    enum class State {
        Held,          // this object holds the lock
        HeldElsewhere, // another holder (usually another process) has it
        Failed,        // bad name, or the lock file cannot be used
    };

    // Tries once, without waiting. `folder` overrides the lock folder (tests).
    explicit InstanceLock(std::string_view name, const std::string& folder = {});
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    State state() const { return state_; }
    bool held() const { return state_ == State::Held; }
    const std::string& path() const { return path_; }
    // Why the lock is not held, for the log.
    const std::string& error() const { return error_; }

    // Names are 1 to 100 characters of letters, digits, '.', '_' and '-', not starting
    // with '.'; anything else could leave the lock folder.
    static bool IsValidName(std::string_view name);
    // The folder used when none is given.
    static std::string DefaultFolder();

  private:
    int fd_ = -1;
    State state_ = State::Failed;
    std::string path_;
    std::string error_;
};

} // namespace platform
