#pragma once

#include <signal.h>

#include <atomic>
#include <functional>
#include <thread>

namespace local_platform {

// Turns SIGINT and SIGTERM into a call of `onStop` on a thread of its own, so that no
// signal handler and no global state is needed to end the server's loop. The signals are
// blocked in the creating thread while the object lives (create it before any other
// thread, so they inherit the mask), and their default action is put back for that time:
// a shell starts background jobs with SIGINT ignored, and an ignored signal would be
// discarded instead of waiting for the thread.
class StopSignals {
  public:
    explicit StopSignals(std::function<void()> onStop);
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

  private:
    void Wait();

    std::function<void()> on_stop_;
    sigset_t stop_set_{};
    sigset_t previous_mask_{};
    struct sigaction previous_int_ {};
    struct sigaction previous_term_ {};
    std::atomic<bool> closing_{false};
    std::thread waiter_;
};

} // namespace local_platform
