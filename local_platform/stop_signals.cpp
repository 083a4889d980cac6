/*
 * Blocks SIGINT and SIGTERM in the creating thread, sets both to their default action, and starts
 * a thread that takes them with sigwait and calls on_stop_ each time. The destructor sets
 * closing_, wakes that thread with its own SIGTERM, joins it, then restores the saved actions and
 * mask.
 */
#include "local_platform/stop_signals.h"

#include <pthread.h>

namespace local_platform {

StopSignals::StopSignals(std::function<void()> onStop) : on_stop_(std::move(onStop)) {
    sigemptyset(&stop_set_);
    sigaddset(&stop_set_, SIGINT);
    sigaddset(&stop_set_, SIGTERM);
    // The mask is set before the waiting thread starts, so that thread inherits it too.
    pthread_sigmask(SIG_BLOCK, &stop_set_, &previous_mask_);
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    sigaction(SIGINT, &byDefault, &previous_int_);
    sigaction(SIGTERM, &byDefault, &previous_term_);
    waiter_ = std::thread([this] { Wait(); });
}

StopSignals::~StopSignals() {
    closing_ = true;
    pthread_kill(waiter_.native_handle(), SIGTERM); // wakes the wait; the mask keeps it there
    waiter_.join();
    sigaction(SIGINT, &previous_int_, nullptr);
    sigaction(SIGTERM, &previous_term_, nullptr);
    pthread_sigmask(SIG_SETMASK, &previous_mask_, nullptr);
}

void StopSignals::Wait() {
    while (true) {
        int received = 0;
        // closing_ is read after sigwait returns, so the destructor's wake-up signal ends the loop
        // instead of calling on_stop_.
        if (sigwait(&stop_set_, &received) != 0 || closing_) {
            return;
        }
        on_stop_();
    }
}

} // namespace local_platform
