#include "engine/window_host/frame_clock.h"

#include "platform/window/window.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace engine {

namespace {

class SteadyClock : public FrameClock {
  public:
    double NowSeconds() override {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    void WaitUntil(double when, bool serve_messages, const std::function<bool()>& wake) override {
        double wait = when - NowSeconds();
        if (wait <= 0) {
            return;
        }
        // Rounded up: a wait cut short by the rounding would only wake the loop once more
        // to find the frame not yet due.
        auto duration =
            std::chrono::ceil<std::chrono::milliseconds>(std::chrono::duration<double>(wait));
        if (serve_messages) {
            // Wakes early when a message arrives; the loop dispatches it and waits again.
            platform::WaitForMessages(std::max(duration, std::chrono::milliseconds(1)));
            return;
        }
        std::unique_lock lock(mutex_);
        woken_.wait_for(lock, std::chrono::duration<double>(wait), [&] { return wake && wake(); });
    }
    void Interrupt() override {
        std::lock_guard lock(mutex_);
        woken_.notify_all();
    }

  private:
    std::mutex mutex_;
    std::condition_variable woken_;
};

std::mutex g_clock_mutex;
std::shared_ptr<FrameClock> g_clock;

} // namespace

std::shared_ptr<FrameClock> SteadyFrameClock() {
    static std::shared_ptr<FrameClock> clock = std::make_shared<SteadyClock>();
    return clock;
}

std::shared_ptr<FrameClock> CurrentFrameClock() {
    std::lock_guard lock(g_clock_mutex);
    return g_clock ? g_clock : SteadyFrameClock();
}

void SetFrameClock(std::shared_ptr<FrameClock> clock) {
    std::lock_guard lock(g_clock_mutex);
    g_clock = std::move(clock);
}

} // namespace engine
