/*
 * Runs one event thread that waits in epoll_wait on every registered descriptor and on an eventfd
 * used for wake-ups, then runs due timers and then posted tasks on each pass. Handlers are found
 * by the token Register handed out and are held only weakly, so each dispatch pins its handler for
 * the length of the call. Tasks and timers share tasks_mutex_ and always run with it released, so
 * a callback may post, add or cancel. Stop joins the thread and discards whatever is still queued.
 */
#include "cordex/reactor.h"

#include <cerrno>
#include <stdexcept>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace cordex {
namespace {
// Register hands out tokens from 1 upward, so 0 can mark the eventfd without colliding with a
// descriptor; Register also returns 0 to signal failure.
constexpr std::uint64_t kWakeToken = 0;
}

Reactor::Reactor() {
    epoll_fd_ = epoll_create1(EPOLL_CLOEXEC);
    wake_fd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (epoll_fd_ < 0 || wake_fd_ < 0) {
        throw std::runtime_error("cannot create the event loop");
    }
    // The registration is level triggered, so the eventfd stays readable until Loop reads it;
    // every wake must be drained.
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.u64 = kWakeToken;
    epoll_ctl(epoll_fd_, EPOLL_CTL_ADD, wake_fd_, &event);
}

Reactor::~Reactor() {
    Stop();
    close(wake_fd_);
    close(epoll_fd_);
}

void Reactor::Start() {
    stopping_ = false;
    thread_ = std::thread([this] { Loop(); });
}

void Reactor::Stop() {
    if (thread_.joinable()) {
        stopping_ = true;
        Wake();
        thread_.join();
    }
    // Cleared so that InLoopThread is false on every thread once the loop has ended.
    loop_thread_id_ = std::thread::id();
    // Whatever the tasks and timers hold is released here, outside the lock.
    std::vector<std::function<void()>> tasks;
    // Swapped out under the lock and destroyed at the end of the function after the lock is
    // released, so destructors of captured objects may call Post or CancelTimer.
    std::map<std::pair<Clock::time_point, TimerId>, std::function<void()>> timers;
    {
        std::lock_guard lock(tasks_mutex_);
        tasks.swap(tasks_);
        timers.swap(timers_);
        timer_due_.clear();
    }
}

std::uint64_t Reactor::Register(int fd, std::uint32_t events, std::weak_ptr<EventHandler> handler) {
    std::uint64_t token;
    {
        std::lock_guard lock(handlers_mutex_);
        token = next_token_++;
        handlers_.emplace(token, std::move(handler));
    }
    epoll_event event{};
    event.events = events;
    event.data.u64 = token;
    // If epoll refuses the descriptor, the handler entry is removed again and 0 is returned, which
    // callers check as failure.
    if (epoll_ctl(epoll_fd_, EPOLL_CTL_ADD, fd, &event) != 0) {
        std::lock_guard lock(handlers_mutex_);
        handlers_.erase(token);
        return 0;
    }
    return token;
}

void Reactor::Modify(int fd, std::uint64_t token, std::uint32_t events) {
    epoll_event event{};
    event.events = events;
    event.data.u64 = token;
    epoll_ctl(epoll_fd_, EPOLL_CTL_MOD, fd, &event);
}

void Reactor::Unregister(int fd, std::uint64_t token) {
    epoll_ctl(epoll_fd_, EPOLL_CTL_DEL, fd, nullptr);
    std::lock_guard lock(handlers_mutex_);
    handlers_.erase(token);
}

void Reactor::Post(std::function<void()> task) {
    {
        std::lock_guard lock(tasks_mutex_);
        tasks_.push_back(std::move(task));
    }
    Wake();
}

Reactor::TimerId Reactor::AddTimer(std::chrono::milliseconds delay,
                                   std::function<void()> callback) {
    const Clock::time_point due = Clock::now() + delay;
    TimerId id;
    {
        std::lock_guard lock(tasks_mutex_);
        id = next_timer_++;
        timers_.emplace(std::make_pair(due, id), std::move(callback));
        timer_due_.emplace(id, due);
    }
    Wake();
    return id;
}

void Reactor::CancelTimer(TimerId id) {
    // Declared before the lock, so the dropped callback and what it captured are destroyed after
    // the lock is released.
    std::function<void()> dropped;
    std::lock_guard lock(tasks_mutex_);
    auto found = timer_due_.find(id);
    if (found == timer_due_.end()) {
        return;
    }
    // timers_ is keyed by (due time, id), so the due time is looked up in timer_due_ first; two
    // timers due at the same instant still differ by id.
    auto timer = timers_.find(std::make_pair(found->second, id));
    if (timer != timers_.end()) {
        dropped = std::move(timer->second);
        timers_.erase(timer);
    }
    timer_due_.erase(found);
}

void Reactor::Wake() {
    const std::uint64_t one = 1;
    // Adds 1 to the eventfd counter; a nonzero counter already makes the eventfd readable.
    [[maybe_unused]] ssize_t written = write(wake_fd_, &one, sizeof one);
}

int Reactor::NextTimeoutMs() {
    std::lock_guard lock(tasks_mutex_);
    if (!tasks_.empty()) {
        return 0;
    }
    if (timers_.empty()) {
        return -1;
    }
    // For example, a remaining wait of 1.2 ms gives 2.
    const auto wait = timers_.begin()->first.first - Clock::now();
    if (wait <= Clock::duration::zero()) {
        return 0;
    }
    // Round up so a timer never fires a little early and spins.
    return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(wait).count());
}

void Reactor::RunDueTimers() {
    const Clock::time_point now = Clock::now();
    for (;;) {
        std::function<void()> callback;
        {
            std::lock_guard lock(tasks_mutex_);
            // Each timer is compared with the one `now` read at entry, so a callback that adds
            // timers with a positive delay cannot keep this pass running.
            if (timers_.empty() || timers_.begin()->first.first > now) {
                return;
            }
            auto first = timers_.begin();
            callback = std::move(first->second);
            timer_due_.erase(first->first.second);
            timers_.erase(first);
        }
        // Runs with the lock released, so the callback may add or cancel timers.
        callback();
    }
}

void Reactor::RunTasks() {
    std::vector<std::function<void()>> tasks;
    {
        std::lock_guard lock(tasks_mutex_);
        // Tasks posted while this batch runs land in the emptied tasks_ and wait for the next
        // pass; NextTimeoutMs then returns 0 so that pass does not block.
        tasks.swap(tasks_);
    }
    for (auto& task : tasks) {
        task();
    }
}

void Reactor::Loop() {
    loop_thread_id_ = std::this_thread::get_id();
    constexpr int kBatch = 64;
    epoll_event events[kBatch];
    while (!stopping_) {
        // On EINTR count is -1, so the for loop is skipped and the next pass starts.
        const int count = epoll_wait(epoll_fd_, events, kBatch, NextTimeoutMs());
        if (count < 0 && errno != EINTR) {
            break;
        }
        for (int i = 0; i < count && !stopping_; ++i) {
            const std::uint64_t token = events[i].data.u64;
            if (token == kWakeToken) {
                std::uint64_t drained;
                // One read resets the counter to zero, so several Wake calls collapse into one
                // event.
                [[maybe_unused]] ssize_t got = read(wake_fd_, &drained, sizeof drained);
                continue;
            }
            std::shared_ptr<EventHandler> handler;
            {
                std::lock_guard lock(handlers_mutex_);
                auto found = handlers_.find(token);
                if (found != handlers_.end()) {
                    // lock() keeps the handler alive through HandleEvents even if its owner drops
                    // it meanwhile; the call is made outside handlers_mutex_ so the handler may
                    // Register or Unregister.
                    handler = found->second.lock();
                }
            }
            if (handler) {
                handler->HandleEvents(token, events[i].events);
            }
        }
        // Once stopping, no timer or task runs here; Stop discards them.
        if (stopping_) {
            break;
        }
        RunDueTimers();
        RunTasks();
    }
}

} // namespace cordex
