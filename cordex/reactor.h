#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

namespace cordex {

// Something that owns file descriptors registered with the reactor.
class EventHandler {
  public:
    virtual ~EventHandler() = default;
    // `token` is the one Register gave for the descriptor; a stale token means the
    // descriptor was closed since the event was read.
    virtual void HandleEvents(std::uint64_t token, std::uint32_t events) = 0;
};

// The library's one event thread: epoll over every registered descriptor (level
// triggered), tasks posted from any thread, and timers.
class Reactor {
  public:
    using TimerId = std::uint64_t;
    using Clock = std::chrono::steady_clock;

    Reactor();
    ~Reactor();
    Reactor(const Reactor&) = delete;
    Reactor& operator=(const Reactor&) = delete;

    void Start();
    // Joins the thread. Tasks and timers not yet run are dropped (with what they hold).
    void Stop();

    // Any thread. The handler is held weakly: a handler that is gone gets no events.
    std::uint64_t Register(int fd, std::uint32_t events, std::weak_ptr<EventHandler> handler);
    void Modify(int fd, std::uint64_t token, std::uint32_t events);
    // Call before closing the descriptor.
    void Unregister(int fd, std::uint64_t token);

    void Post(std::function<void()> task);
    TimerId AddTimer(std::chrono::milliseconds delay, std::function<void()> callback);
    void CancelTimer(TimerId id);

    bool InLoopThread() const { return std::this_thread::get_id() == loop_thread_id_.load(); }

  private:
    void Loop();
    void Wake();
    int NextTimeoutMs();
    void RunDueTimers();
    void RunTasks();

    int epoll_fd_ = -1;
    int wake_fd_ = -1;
    std::thread thread_;
    std::atomic<std::thread::id> loop_thread_id_{};
    std::atomic<bool> stopping_{false};

    std::mutex handlers_mutex_;
    std::unordered_map<std::uint64_t, std::weak_ptr<EventHandler>> handlers_;
    std::uint64_t next_token_ = 1;

    std::mutex tasks_mutex_;
    std::vector<std::function<void()>> tasks_;
    std::map<std::pair<Clock::time_point, TimerId>, std::function<void()>> timers_;
    std::unordered_map<TimerId, Clock::time_point> timer_due_;
    TimerId next_timer_ = 1;
};

} // namespace cordex
