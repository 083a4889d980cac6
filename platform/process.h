#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// How a process ended. The exit codes other programs agree on with us were defined as
// 32-bit values (0xFFFF0001 and the like), but a process here reports only the low 8 bits
// of its status, so such a code is compared by its low byte: `Is(0xFFFF0001)` holds for a
// process that ended with exit(1). A process ended by a signal, or one whose status was
// lost, matches no code at all.
struct ExitStatus {
    static constexpr int kLost = -1;

    std::uint8_t code = 0;
    // Non-zero when the process was ended by this signal; kLost when its status could not
    // be collected (someone else reaped it), so that it never passes for a clean exit.
    int signal = 0;

    bool Exited() const { return signal == 0; }
    bool Is(std::uint32_t specifiedCode) const {
        return Exited() && code == static_cast<std::uint8_t>(specifiedCode & 0xFF);
    }
};

// A child process started from an argument vector, never through a shell, so nothing in
// the arguments is ever interpreted. A process that is still running when its object goes
// keeps running; it is reaped in the background so it leaves no zombie behind.
class Process {
  public:
    // Starts `program` (a path; no search of PATH) with `arguments` as argv[1..] (argv[0]
    // is the program path), in `workingFolder` when it is not empty. No value on failure,
    // with the reason in `error` when given and its code in errno.
    static std::optional<Process> Start(const std::string& program,
                                        const std::vector<std::string>& arguments,
                                        const std::string& workingFolder = {},
                                        std::string* error = nullptr);

    Process(Process&& other) noexcept;
    Process& operator=(Process&& other) noexcept;
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;
    ~Process();

    pid_t Id() const { return pid_; }

    // The exit status once the process has ended; no value while it runs.
    std::optional<ExitStatus> Poll();
    // Waits at most `timeout`; no value when the process is still running then.
    std::optional<ExitStatus> Wait(std::chrono::milliseconds timeout);
    // Waits for the end, however long it takes.
    ExitStatus Wait();

    // Sends SIGKILL to a process that has not ended yet.
    void Kill();

  private:
    explicit Process(pid_t pid);
    void ReapInBackground();

    pid_t pid_ = -1;
    int pidfd_ = -1;
    std::optional<ExitStatus> status_;
};

} // namespace platform
