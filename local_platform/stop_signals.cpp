#include "local_platform/stop_signals.h"

#include <pthread.h>

namespace local_platform {

StopSignals::StopSignals(std::function<void()> onStop) : onStop_(std::move(onStop)) {
    sigemptyset(&stopSet_);
    sigaddset(&stopSet_, SIGINT);
    sigaddset(&stopSet_, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSet_, &previousMask_);
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    sigaction(SIGINT, &byDefault, &previousInt_);
    sigaction(SIGTERM, &byDefault, &previousTerm_);
    waiter_ = std::thread([this] { Wait(); });
}

StopSignals::~StopSignals() {
    closing_ = true;
    pthread_kill(waiter_.native_handle(), SIGTERM); // wakes the wait; the mask keeps it there
    waiter_.join();
    sigaction(SIGINT, &previousInt_, nullptr);
    sigaction(SIGTERM, &previousTerm_, nullptr);
    pthread_sigmask(SIG_SETMASK, &previousMask_, nullptr);
}

void StopSignals::Wait() {
    while (true) {
        int received = 0;
        if (sigwait(&stopSet_, &received) != 0 || closing_) {
            return;
        }
        onStop_();
    }
}

} // namespace local_platform
