#pragma once

#include "platform/window/input_router.h"
#include "platform/window/window_backend.h"
#include "platform/window/window_record.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// The backend-independent half of the window layer: the window table, classes, the message
// queue, sending across threads, timers, focus and capture. Internal to platform/window.
namespace platform::window_internal {

// Messages the window system posts to itself; never delivered to a procedure.
inline constexpr std::uint32_t kInternalInvalidate = 0x7FFF0001;
inline constexpr std::uint32_t kInternalTask = 0x7FFF0002;

class WindowSystem {
  public:
    explicit WindowSystem(std::unique_ptr<WindowBackend> backend, Backend kind);
    ~WindowSystem();
    WindowSystem(const WindowSystem&) = delete;
    WindowSystem& operator=(const WindowSystem&) = delete;

    // The running system, or null. Set by StartWindowSystem.
    static WindowSystem* Instance();
    static void SetInstance(WindowSystem* system);

    WindowBackend& backend() { return *backend_; }
    InputRouter& input() { return input_; }
    Backend kind() const { return kind_; }
    bool OnMainThread() const { return std::this_thread::get_id() == main_thread_; }

    void RegisterClass(const WindowClass& window_class);
    void UnregisterClass(const std::string& name);
    WindowHandle Create(const WindowCreation& creation);
    bool Destroy(WindowHandle window);
    void DestroyAll();
    WindowRecord* Find(WindowHandle window); // main thread
    bool Exists(WindowHandle window);        // any thread
    std::vector<WindowHandle> Handles();     // main thread, creation order

    MessageResult Call(WindowHandle window, std::uint32_t message, std::uintptr_t wparam,
                       std::intptr_t lparam);
    MessageResult Default(WindowHandle window, std::uint32_t message, std::uintptr_t wparam,
                          std::intptr_t lparam);
    MessageResult Send(WindowHandle window, std::uint32_t message, std::uintptr_t wparam,
                       std::intptr_t lparam);
    bool Post(WindowHandle window, std::uint32_t message, std::uintptr_t wparam,
              std::intptr_t lparam);
    bool PostTask(std::function<void()> task);
    void PostQuit(int code);
    bool TakeQuit(int* code);

    bool SetTimer(WindowHandle window, std::uintptr_t id, unsigned period_ms);
    bool KillTimer(WindowHandle window, std::uintptr_t id);

    // Carries out what is waiting: messages sent from other threads, posted messages, due
    // timers. Called by the backends from their loops.
    void Drain();
    void ServeSentMessages();
    bool HasWork();
    std::int64_t NextDeadline(); // -1: no timer
    void Wake();
    void WakeWaiters();
    bool WaitServing(const std::function<bool()>& done, std::chrono::milliseconds timeout);
    // Main thread: whether a message that `thread` sent, and waits on, is being carried out
    // now (at any depth of nesting).
    bool ServingSendFrom(std::thread::id thread) const;

    // Visibility that includes the parents.
    bool EffectivelyVisible(const WindowRecord& window);
    Point ClientToScreen(WindowHandle window, Point p);
    WindowHandle TopLevelOf(WindowHandle window);
    WindowHandle WindowAt(Point screen);

    // Focus and capture.
    void ChangeFocus(WindowHandle window);
    WindowHandle focus() const { return focus_; }
    WindowHandle SetCapture(WindowHandle window);
    void ReleaseCapture();
    WindowHandle capture() const { return capture_; }
    // Keeps the state right when a window goes away.
    void ForgetWindow(WindowHandle window);

  private:
    struct SendRequest;
    // A posted message, or a task to run on the main thread (its message is kInternalTask).
    struct Posted {
        Message message;
        std::function<void()> task;
    };
    struct Timer {
        WindowHandle window;
        std::uintptr_t id;
        unsigned period_ms;
        std::int64_t due_ms;
    };

    void DestroyTree(WindowHandle window);
    void DeliverPosted(const Posted& posted);
    void FireDueTimers();

    std::unique_ptr<WindowBackend> backend_;
    InputRouter input_{*this};
    Backend kind_;
    std::thread::id main_thread_;
    std::uintptr_t next_id_ = 1;

    std::map<std::string, WindowClass> classes_;
    std::map<WindowHandle, std::unique_ptr<WindowRecord>> windows_;
    std::vector<WindowHandle> order_;

    std::mutex mutex_; // guards what other threads reach: the lists below and `windows_` keys
    std::condition_variable waiters_;
    std::deque<Posted> posted_;
    std::deque<std::shared_ptr<SendRequest>> sends_;
    std::vector<Timer> timers_;
    bool quit_pending_ = false;
    int quit_code_ = 0;
    bool stopping_ = false;

    WindowHandle focus_ = nullptr;
    WindowHandle capture_ = nullptr;
    // The senders of the messages being carried out, innermost last. Main thread only.
    std::vector<std::thread::id> serving_senders_;
};

} // namespace platform::window_internal
