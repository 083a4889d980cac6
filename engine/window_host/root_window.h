#pragma once

#include "engine/graphics/painter.h"
#include "engine/ui/element_root.h"
#include "engine/window_host/base_app.h"
#include "engine/window_host/frame_clock.h"
#include "engine/window_host/frame_schedule.h"
#include "platform/window/window.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

// One engine window: the root of its element tree, its painter and its frame loop.
//
// Threads: the window's messages arrive on the main thread; a threaded window ticks and
// draws on its frame thread. The element tree and the painter are touched only under the
// window's lock (`Lock`), which input routing, the frame loop and painting take. The main
// thread never blocks on that lock without serving what other threads send it, so a frame
// thread that sends to the main thread while holding the lock cannot deadlock it; and while
// the main thread carries out that very send, the blocked holder lends it the lock.
namespace engine {

class RootWindow : public ElementRoot {
  public:
    RootWindow(BaseApp* app, std::string title);
    ~RootWindow() override;

    // Creates the platform window and the painter (once). False on failure, with the
    // reason logged.
    bool CreateWindowAndPainter(int client_width, int client_height, std::uint32_t style,
                                platform::WindowHandle parent, const WindowClassInfo& info);
    // Splash loading, then the frame loop (inline or on a thread of its own).
    int Run(int threaded, std::uint32_t clear_colour, int frames_per_second, int sleep_ms);
    // Ends the frame loop and waits for it (serving the frame thread's sends meanwhile).
    void StopAndWait();

    platform::WindowHandle handle() const { return handle_; }
    BaseApp* app() const { return app_; }
    Painter& painter() { return painter_; }
    bool running() const { return running_.load(); }
    std::uint64_t frame_count() const { return frame_count_.load(); }
    const std::string& title() const { return title_; }
    bool threaded() const { return frame_thread_.joinable(); }

    // The owner lock of the element tree and the painter. Recursive: a handler running
    // under it may route more input.
    class Guard {
      public:
        explicit Guard(RootWindow& root);
        ~Guard();
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;

      private:
        RootWindow& root_;
        bool locked_; // false: lent by a holder that waits on this thread
    };
    bool LockHeldByThisThread() const;
    // Whether this (main) thread carries out a send of a thread that holds the lock or
    // runs the frame loop: that thread waits on this one, so this one must not wait on it.
    bool WaitedOnByBlockedThread() const;

    // Runs `work` on the main thread: now when called there, otherwise posted.
    void OnMainThread(std::function<void()> work);

    // The window procedure of the engine's class.
    static platform::MessageResult Procedure(platform::WindowHandle window, std::uint32_t message,
                                             std::uintptr_t wparam, std::intptr_t lparam);

    // ---- hooks of the element tree ----
    Painter* GetPainter() override { return &painter_; }
    void InvalidateScreen(const ElementRect& rect) override;
    void SetWindowCapture(bool on) override;
    void TakeKeyboardFocus() override;
    void ApplyCursor(CursorHandle cursor) override;
    CursorHandle DefaultCursor() const override { return default_cursor_; }
    void PlaceComposition(int x, int y, const Font* font) override;
    void WindowClose() override;
    void WindowShow(bool on) override;
    void WindowMinimize() override;
    void WindowMove(int x, int y, int width, int height, bool client) override;
    std::intptr_t HandleOwnMessage(std::uint32_t message, std::uintptr_t wparam,
                                   std::intptr_t lparam) override;
    void OnSize(int width, int height) override;

  private:
    // False when the lock was lent rather than taken (see Guard).
    bool Lock();
    void Unlock();
    bool HolderWaitsOnThisThread() const;
    int SplashLoad();
    int StartFrameLoop(int threaded, std::uint32_t clear_colour, int frames_per_second,
                       int sleep_ms);
    void FrameLoop(bool inline_loop);
    void DrawFrame(std::uint32_t clear_colour);
    void Present(const Surface& back_buffer, std::span<const Rect> changed);
    void Paint(platform::PaintContext& paint);
    std::intptr_t RouteMouseMessage(std::uint32_t message, std::uintptr_t wparam,
                                    std::intptr_t lparam);

    BaseApp* app_;
    std::string title_;
    Painter painter_;
    platform::WindowHandle handle_ = nullptr;
    platform::WindowHandle parent_window_ = nullptr;
    CursorHandle default_cursor_ = nullptr;
    std::atomic<bool> running_{false};
    std::atomic<bool> resizing_{false};
    std::atomic<std::uint64_t> frame_count_{0};
    std::uint32_t clear_colour_ = 0;
    int frames_per_second_ = 30;
    int sleep_ms_ = 1;
    std::shared_ptr<FrameClock> clock_;

    std::recursive_mutex lock_;
    std::atomic<std::thread::id> lock_owner_{};
    int lock_depth_ = 0;
    std::atomic<int> main_waiting_{0};

    std::thread frame_thread_;
    std::mutex loop_end_mutex_;
    bool loop_ended_ = true;
};

} // namespace engine
