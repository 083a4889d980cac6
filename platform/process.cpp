/*
 * Starts child processes with posix_spawn and tracks each by pid until its exit status is
 * collected. Start builds the argument vector and spawn settings, then hands the pid to the
 * private constructor, which also opens a pid descriptor where the kernel offers one. Poll, both
 * Wait forms and Kill all go through waitpid on that pid. The decoded status is cached in status_,
 * so once collected it is returned without another waitpid. The destructor and move assignment
 * release the child, waiting for it on a detached thread if it still runs.
 */
#include "platform/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>
#include <utility>

extern char** environ;

namespace platform {
namespace {

ExitStatus DecodeStatus(int status) {
    ExitStatus result;
    if (WIFSIGNALED(status)) {
        result.signal = WTERMSIG(status);
    } else {
        result.code = static_cast<std::uint8_t>(WEXITSTATUS(status));
    }
    return result;
}

// A descriptor that becomes readable when the process ends, so waiting with a time-out
// needs no polling loop; -1 where the kernel does not offer it.
int OpenPidDescriptor(pid_t pid) {
#ifdef SYS_pidfd_open
    long fd = syscall(SYS_pidfd_open, pid, 0);
    if (fd >= 0) {
        // Close-on-exec, so children started later by this process do not inherit the descriptor.
        fcntl(static_cast<int>(fd), F_SETFD, FD_CLOEXEC);
        return static_cast<int>(fd);
    }
#endif
    return -1;
}

class SpawnSettings {
  public:
    SpawnSettings() {
        posix_spawn_file_actions_init(&actions_);
        posix_spawnattr_init(&attributes_);
        // The child starts with no blocked signals and default handlers, whatever this
        // process (a GUI program with its own handlers) has set up.
        sigset_t none, all;
        sigemptyset(&none);
        sigfillset(&all);
        posix_spawnattr_setsigmask(&attributes_, &none);
        posix_spawnattr_setsigdefault(&attributes_, &all);
        posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    }
    ~SpawnSettings() {
        posix_spawn_file_actions_destroy(&actions_);
        posix_spawnattr_destroy(&attributes_);
    }
    SpawnSettings(const SpawnSettings&) = delete;
    SpawnSettings& operator=(const SpawnSettings&) = delete;

    int ChangeFolder(const std::string& folder) {
        // The change of folder happens in the child before exec, so this process's own working
        // folder is untouched.
        return posix_spawn_file_actions_addchdir_np(&actions_, folder.c_str());
    }
    int Spawn(pid_t* pid, const std::string& program, char* const argv[]) {
        return posix_spawn(pid, program.c_str(), &actions_, &attributes_, argv, environ);
    }

  private:
    posix_spawn_file_actions_t actions_;
    posix_spawnattr_t attributes_;
};

} // namespace

std::optional<Process> Process::Start(const std::string& program,
                                      const std::vector<std::string>& arguments,
                                      const std::string& workingFolder, std::string* error) {
    // The posix_spawn functions return their error code instead of setting errno, so fail stores
    // it in errno itself.
    auto fail = [&](const std::string& what, int code) -> std::optional<Process> {
        if (error != nullptr) {
            *error = what + ": " + std::strerror(code);
        }
        errno = code;
        return std::nullopt;
    };
    if (program.empty()) {
        return fail("no program", ENOENT);
    }

    // Copies are needed because posix_spawn takes non-const char pointers; they live until Start
    // returns, past the spawn.
    std::vector<std::string> argumentCopies;
    argumentCopies.reserve(arguments.size() + 1);
    argumentCopies.push_back(program);
    argumentCopies.insert(argumentCopies.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& argument : argumentCopies) {
        argv.push_back(argument.data());
    }
    // argv must end with a null pointer.
    argv.push_back(nullptr);

    SpawnSettings settings;
    if (!workingFolder.empty()) {
        if (int code = settings.ChangeFolder(workingFolder); code != 0) {
            return fail("cannot set working folder " + workingFolder, code);
        }
    }
    pid_t pid = -1;
    if (int code = settings.Spawn(&pid, program, argv.data()); code != 0) {
        return fail("cannot start " + program, code);
    }
    return Process(pid);
}

Process::Process(pid_t pid) : pid_(pid), pidfd_(OpenPidDescriptor(pid)) {}

Process::Process(Process&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)), pidfd_(std::exchange(other.pidfd_, -1)),
      status_(std::exchange(other.status_, std::nullopt)) {}

Process& Process::operator=(Process&& other) noexcept {
    if (this != &other) {
        // The process this object held is released first, exactly as the destructor would release
        // it.
        ReapInBackground();
        pid_ = std::exchange(other.pid_, -1);
        pidfd_ = std::exchange(other.pidfd_, -1);
        status_ = std::exchange(other.status_, std::nullopt);
    }
    return *this;
}

Process::~Process() {
    ReapInBackground();
}

void Process::ReapInBackground() {
    if (pidfd_ >= 0) {
        close(pidfd_);
    }
    pidfd_ = -1;
    // A last non-blocking Poll avoids a thread when the child has already ended; a child still
    // running is waited for by a detached thread so it does not stay a zombie.
    if (pid_ > 0 && !status_ && !Poll()) {
        std::thread([pid = pid_] {
            int status;
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    }
    pid_ = -1;
}

std::optional<ExitStatus> Process::Poll() {
    if (status_ || pid_ <= 0) {
        return status_;
    }
    int status = 0;
    pid_t result;
    do {
        result = waitpid(pid_, &status, WNOHANG);
    } while (result < 0 && errno == EINTR);
    // Zero means still running and leaves status_ empty. Another error, such as ECHILD when the
    // child was reaped elsewhere, is recorded as lost so callers stop waiting.
    if (result == pid_) {
        status_ = DecodeStatus(status);
    } else if (result < 0) {
        status_ = ExitStatus{0, ExitStatus::kLost};
    }
    return status_;
}

std::optional<ExitStatus> Process::Wait(std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    auto pause = std::chrono::milliseconds(1);
    while (!Poll()) {
        auto left = deadline - std::chrono::steady_clock::now();
        if (left <= left.zero()) {
            return std::nullopt;
        }
        // Rounded up: a wait cut short by rounding would report a time-out too early.
        auto leftMs = std::chrono::ceil<std::chrono::milliseconds>(left);
        // With a pid descriptor, poll sleeps until the child ends or time runs out; the count is
        // capped to fit poll's int time-out.
        if (pidfd_ >= 0) {
            pollfd waiting{pidfd_, POLLIN, 0};
            poll(&waiting, 1, static_cast<int>(std::min<long long>(leftMs.count(), 1 << 30)));
        } else {
            // Without one, the sleeps back off from 1 ms, doubling up to 20 ms: 1, 2, 4, 8, 16,
            // 20, 20 ms.
            std::this_thread::sleep_for(std::min(pause, leftMs));
            pause = std::min(pause * 2, std::chrono::milliseconds(20));
        }
    }
    return status_;
}

ExitStatus Process::Wait() {
    while (!Poll()) {
        // A moved-from or released object has no pid; Poll would keep returning nothing, so lost
        // is reported instead of looping forever.
        if (pid_ <= 0) {
            return ExitStatus{0, ExitStatus::kLost};
        }
        int status = 0;
        pid_t result = waitpid(pid_, &status, 0);
        if (result == pid_) {
            status_ = DecodeStatus(status);
        } else if (result < 0 && errno != EINTR) {
            status_ = ExitStatus{0, ExitStatus::kLost};
        }
    }
    return *status_;
}

void Process::Kill() {
    // Checks first so SIGKILL is not sent to a pid that has already been reaped and may have been
    // reused.
    if (pid_ > 0 && !Poll()) {
        kill(pid_, SIGKILL);
    }
}

} // namespace platform
