/*
 * Keeps a backend-neutral table of window classes and windows, and routes messages to each
 * window's procedure. Create and DestroyTree handle each window's lifetime; the backend is called
 * for its native side. Call runs a procedure at once on the current thread, and Send, Post and
 * PostTask let other threads reach the main thread. Those requests wait in queues guarded by
 * `mutex_` until a backend loop calls Drain. Only the queues, timers, quit state and the keys of
 * `windows_` are shared with other threads; records, classes, focus and capture are touched only
 * on the main thread.
 */
#include "platform/window/window_system.h"

#include "platform/window/control_model.h"

#include <algorithm>

namespace platform::window_internal {

namespace {
// Atomic so other threads can read the running system; the release store in SetInstance pairs with
// the acquire load in Instance.
std::atomic<WindowSystem*> g_instance{nullptr};
} // namespace

// One cross-thread Send. The sender and the main thread each hold a shared_ptr, so the request
// outlives whichever side finishes first. The sender blocks on `finished` until Finish marks it
// done.
struct WindowSystem::SendRequest {
    Message message;
    // Set when Send builds the request on the sending thread, so ServingSendFrom can tell which
    // thread is waiting.
    std::thread::id sender = std::this_thread::get_id();
    MessageResult result = 0;
    bool done = false;
    std::mutex mutex;
    std::condition_variable finished;

    // Result and flag are written under the request's own mutex before notifying, so the sender's
    // wait predicate cannot miss `done`.
    void Finish(MessageResult value) {
        std::lock_guard lock(mutex);
        result = value;
        done = true;
        finished.notify_all();
    }
};

WindowSystem::WindowSystem(std::unique_ptr<WindowBackend> backend, Backend kind)
    : backend_(std::move(backend)), kind_(kind), main_thread_(std::this_thread::get_id()) {}

// After `stopping_` is set, Send, Post and PostTask refuse new work. Senders still waiting are
// released with a result of 0, and posted tasks are destroyed without running.
WindowSystem::~WindowSystem() {
    std::deque<std::shared_ptr<SendRequest>> abandoned;
    std::deque<Posted> left; // dropped unrun, outside the lock
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        abandoned.swap(sends_);
        left.swap(posted_);
    }
    for (auto& request : abandoned) {
        request->Finish(0);
    }
}

WindowSystem* WindowSystem::Instance() {
    return g_instance.load(std::memory_order_acquire);
}

void WindowSystem::SetInstance(WindowSystem* system) {
    g_instance.store(system, std::memory_order_release);
}

// Registering an existing name replaces its entry. Windows already created keep their own copy of
// the procedure, so replacing or unregistering a class leaves them unchanged.
void WindowSystem::RegisterClass(const WindowClass& window_class) {
    WindowClass kept = window_class;
    // A std::function made in a loaded module carries that module's code for copying and
    // destroying it, which is gone once the module is unloaded, while the class table lives
    // on. A plain function is re-wrapped here so the table holds only this library's code.
    using Plain = MessageResult (*)(WindowHandle, std::uint32_t, std::uintptr_t, std::intptr_t);
    // target<Plain> is non-null only when the stored callable is exactly such a function pointer;
    // lambdas and other callables are kept as given.
    if (const Plain* plain = window_class.procedure.target<Plain>()) {
        kept.procedure = WindowProcedure(*plain);
    }
    classes_[window_class.name] = std::move(kept);
}

void WindowSystem::UnregisterClass(const std::string& name) {
    classes_.erase(name);
}

// Returns null if the class is unknown or has no procedure, if a given parent is not a window, or
// if a child style has no parent. A non-child window treats `parent` as its owner.
WindowHandle WindowSystem::Create(const WindowCreation& creation) {
    auto found = classes_.find(creation.class_name);
    if (found == classes_.end() || !found->second.procedure) {
        return nullptr;
    }
    const WindowClass& window_class = found->second;
    if (creation.parent && !Find(creation.parent)) {
        return nullptr;
    }
    if ((creation.style & kStyleChild) && !creation.parent) {
        return nullptr;
    }
    auto record = std::make_unique<WindowRecord>();
    // Handles are the counter shifted left by four: ids 1, 2, 3 give 0x10, 0x20, 0x30, so a handle
    // is never null.
    record->handle = reinterpret_cast<WindowHandle>(next_id_++ << 4);
    record->class_name = window_class.name;
    record->class_procedure = std::make_shared<const WindowProcedure>(window_class.procedure);
    record->procedure = record->class_procedure;
    record->double_clicks = window_class.double_clicks;
    record->cursor = window_class.cursor;
    record->large_icon = window_class.large_icon;
    record->small_icon = window_class.small_icon;
    record->title = creation.title;
    record->style = creation.style;
    record->rect = creation.rect;
    if (creation.style & kStyleChild) {
        record->parent = creation.parent;
    } else {
        record->owner = creation.parent;
    }
    record->control_id = creation.control_id;
    record->enabled = (creation.style & kStyleDisabled) == 0;
    record->control = ControlKindOfClass(window_class.name);
    if (record->control != ControlKind::Plain) {
        record->model = MakeControlModel(record->control, creation.style);
    }
    WindowHandle handle = record->handle;
    WindowRecord* raw = record.get();
    {
        // The record is in the table before the backend and kMessageCreate run, so Find works for
        // the window inside its own create handler.
        std::lock_guard lock(mutex_);
        windows_.emplace(handle, std::move(record));
        order_.push_back(handle);
    }
    // On backend failure the record is removed again and no message is ever sent to the window.
    if (!backend_->CreateNative(*raw)) {
        std::lock_guard lock(mutex_);
        windows_.erase(handle);
        order_.erase(std::remove(order_.begin(), order_.end(), handle), order_.end());
        return nullptr;
    }
    raw->create_sent = true;
    // A create handler that returns -1 makes Create destroy the window (sending kMessageDestroy)
    // and return null.
    if (Call(handle, kMessageCreate, 0, reinterpret_cast<std::intptr_t>(creation.creation_data)) ==
        -1) {
        Destroy(handle);
        return nullptr;
    }
    // Looked up again because the create handler may have destroyed the window, which would leave
    // `raw` dangling.
    WindowRecord* again = Find(handle);
    if (!again) {
        return nullptr;
    }
    if (creation.style & kStyleVisible) {
        again->visible = true;
        again->minimised = (creation.style & kStyleMinimised) != 0;
        backend_->ApplyVisibility(*again);
    } else if (creation.style & kStyleMinimised) {
        again->minimised = true;
    }
    return handle;
}

// Reads the table without the lock, so it is for the main thread, the only writer of the table.
WindowRecord* WindowSystem::Find(WindowHandle window) {
    if (!window) {
        return nullptr;
    }
    auto found = windows_.find(window);
    return found == windows_.end() ? nullptr : found->second.get();
}

// Off the main thread the lock is taken, because the keys of `windows_` change only under it.
bool WindowSystem::Exists(WindowHandle window) {
    if (OnMainThread()) {
        return Find(window) != nullptr;
    }
    std::lock_guard lock(mutex_);
    return window && windows_.count(window) != 0;
}

// Returns a copy, so callers can loop over it while windows are created or destroyed.
std::vector<WindowHandle> WindowSystem::Handles() {
    return order_;
}

// A window already being torn down reports true, so a Destroy from inside its own destroy handler
// does not start a second teardown.
bool WindowSystem::Destroy(WindowHandle window) {
    WindowRecord* record = Find(window);
    if (!record) {
        return false;
    }
    if (record->destroying) {
        return true;
    }
    DestroyTree(window);
    return true;
}

// Order: mark the window, destroy windows it owns, drop its focus and capture, send
// kMessageDestroy, destroy its children, then remove the native window and the record. A parent's
// destroy message therefore arrives before its children's.
void WindowSystem::DestroyTree(WindowHandle window) {
    WindowRecord* record = Find(window);
    if (!record || record->destroying) {
        return;
    }
    record->destroying = true;
    for (WindowHandle other : Handles()) {
        WindowRecord* owned = Find(other);
        if (owned && owned->owner == window) {
            DestroyTree(other);
        }
    }
    ForgetWindow(window);
    Call(window, kMessageDestroy, 0, 0);
    for (WindowHandle other : Handles()) {
        WindowRecord* child = Find(other);
        if (child && child->parent == window) {
            DestroyTree(other);
        }
    }
    // Fetched again since handlers ran in between.
    record = Find(window);
    if (!record) {
        return;
    }
    backend_->DestroyNative(*record);
    // The record is moved out under the lock but freed only when the function returns, after the
    // lock is released.
    std::unique_ptr<WindowRecord> doomed;
    {
        std::lock_guard lock(mutex_);
        auto found = windows_.find(window);
        doomed = std::move(found->second);
        windows_.erase(found);
        order_.erase(std::remove(order_.begin(), order_.end(), window), order_.end());
        // Pending timers and posted messages for the window go with it. Queued sends stay and are
        // answered with 0 by ServeSentMessages.
        timers_.erase(std::remove_if(timers_.begin(), timers_.end(),
                                     [&](const Timer& t) { return t.window == window; }),
                      timers_.end());
        posted_.erase(std::remove_if(posted_.begin(), posted_.end(),
                                     [&](const Posted& p) { return p.message.window == window; }),
                      posted_.end());
    }
    // Lets threads blocked in WaitServing recheck a condition that may depend on this window.
    WakeWaiters();
}

// Roots (no parent, no owner) go first, each taking its tree. The second pass destroys any window
// still left in the table.
void WindowSystem::DestroyAll() {
    std::vector<WindowHandle> all = Handles();
    for (WindowHandle window : all) {
        WindowRecord* record = Find(window);
        if (record && !record->parent && !record->owner) {
            Destroy(window);
        }
    }
    for (WindowHandle window : Handles()) {
        Destroy(window);
    }
}

// Capture is released and focus cleared before kMessageKillFocus is sent, so the handler already
// sees no focus.
void WindowSystem::ForgetWindow(WindowHandle window) {
    if (capture_ == window) {
        ReleaseCapture();
    }
    if (focus_ == window) {
        focus_ = nullptr;
        Call(window, kMessageKillFocus, 0, 0);
    }
}

// Runs the procedure synchronously on the calling thread. An unknown window, or one without a
// procedure, gives 0, the same as a handler returning 0.
MessageResult WindowSystem::Call(WindowHandle window, std::uint32_t message, std::uintptr_t wparam,
                                 std::intptr_t lparam) {
    WindowRecord* record = Find(window);
    if (!record || !record->procedure) {
        return 0;
    }
    // The procedure may destroy its own window, which frees the record: keep it alive.
    std::shared_ptr<const WindowProcedure> procedure = record->procedure;
    return (*procedure)(window, message, wparam, lparam);
}

// Fallback handling for messages a procedure passes on. Alt+F4 posts the close, so it runs later
// from the queue and not inside the key handler.
MessageResult WindowSystem::Default(WindowHandle window, std::uint32_t message,
                                    std::uintptr_t wparam, std::intptr_t lparam) {
    WindowRecord* record = Find(window);
    if (!record) {
        return 0;
    }
    switch (message) {
    case kMessageClose:
        Destroy(window);
        return 0;
    case kMessageSystemKeyDown:
        // Alt+F4 asks the top-level window to close, as its close button does.
        if (wparam == kKeyF4) {
            WindowHandle top = TopLevelOf(window);
            Post(top, kMessageClose, 0, 0);
        }
        return 0;
    case kMessageImeChar: {
        // Committed double-byte characters arrive as one value, lead byte high.
        if (wparam > 0xFF) {
            Call(window, kMessageChar, (wparam >> 8) & 0xFF, lparam);
        }
        Call(window, kMessageChar, wparam & 0xFF, lparam);
        return 0;
    }
    case kMessageEraseBackground:
        return 1;
    default:
        return 0;
    }
}

// Blocks the calling thread, with no timeout, until the main thread has run the message or the
// system is destroyed. A stopping system or an unknown window gives 0 at once. On the main thread
// it is a plain Call.
MessageResult WindowSystem::Send(WindowHandle window, std::uint32_t message, std::uintptr_t wparam,
                                 std::intptr_t lparam) {
    if (OnMainThread()) {
        return Call(window, message, wparam, lparam);
    }
    auto request = std::make_shared<SendRequest>();
    request->message = Message{window, message, wparam, lparam};
    {
        std::lock_guard lock(mutex_);
        if (stopping_ || windows_.count(window) == 0) {
            return 0;
        }
        sends_.push_back(request);
    }
    // Wake makes the backend loop reach Drain, which serves this request.
    Wake();
    std::unique_lock lock(request->mutex);
    request->finished.wait(lock, [&] { return request->done; });
    return request->result;
}

// A null window is accepted, but DeliverPosted finds no record for it and drops it. A non-null
// handle must exist when posted; a window destroyed later has its messages purged by DestroyTree.
bool WindowSystem::Post(WindowHandle window, std::uint32_t message, std::uintptr_t wparam,
                        std::intptr_t lparam) {
    {
        std::lock_guard lock(mutex_);
        if (stopping_ || (window && windows_.count(window) == 0)) {
            return false;
        }
        posted_.push_back(Posted{Message{window, message, wparam, lparam}, {}});
    }
    Wake();
    return true;
}

// The task runs on the main thread in queue order with posted messages, and whether or not any
// window exists.
bool WindowSystem::PostTask(std::function<void()> task) {
    {
        std::lock_guard lock(mutex_);
        if (stopping_) {
            return false;
        }
        posted_.push_back(Posted{Message{nullptr, kInternalTask, 0, 0}, std::move(task)});
    }
    Wake();
    return true;
}

// Repeated calls keep only the last code. A pending quit does not stop later posts.
void WindowSystem::PostQuit(int code) {
    {
        std::lock_guard lock(mutex_);
        quit_pending_ = true;
        quit_code_ = code;
    }
    Wake();
}

// Reports the quit once and clears it, so the next call returns false until PostQuit is called
// again.
bool WindowSystem::TakeQuit(int* code) {
    std::lock_guard lock(mutex_);
    // Messages posted before the quit are still delivered first.
    if (!quit_pending_ || !posted_.empty() || !sends_.empty()) {
        return false;
    }
    quit_pending_ = false;
    if (code) {
        *code = quit_code_;
    }
    return true;
}

// The period is at least 1 ms: period 0 at NowMs 1000 gives due 1001. The same window and id
// resets the period and due time instead of adding a second timer, and returns without calling
// Wake.
bool WindowSystem::SetTimer(WindowHandle window, std::uintptr_t id, unsigned period_ms) {
    if (!Exists(window)) {
        return false;
    }
    std::int64_t due = backend_->NowMs() + std::max(1u, period_ms);
    {
        std::lock_guard lock(mutex_);
        for (Timer& timer : timers_) {
            if (timer.window == window && timer.id == id) {
                timer.period_ms = std::max(1u, period_ms);
                timer.due_ms = due;
                return true;
            }
        }
        timers_.push_back(Timer{window, id, std::max(1u, period_ms), due});
    }
    Wake();
    return true;
}

// Needs no live window. Returns true only if a timer matched and was removed.
bool WindowSystem::KillTimer(WindowHandle window, std::uintptr_t id) {
    std::lock_guard lock(mutex_);
    auto before = timers_.size();
    timers_.erase(std::remove_if(timers_.begin(), timers_.end(),
                                 [&](const Timer& t) { return t.window == window && t.id == id; }),
                  timers_.end());
    return timers_.size() != before;
}

// Takes one request at a time and releases the lock while the handler runs, so other threads can
// queue more. A handler that waits can re-enter here; `serving_senders_` then stacks the sender of
// each level.
void WindowSystem::ServeSentMessages() {
    for (;;) {
        std::shared_ptr<SendRequest> request;
        {
            std::lock_guard lock(mutex_);
            if (sends_.empty()) {
                return;
            }
            request = std::move(sends_.front());
            sends_.pop_front();
        }
        const Message& m = request->message;
        MessageResult result = 0;
        // The window may have been destroyed after Send checked it; the sender then gets 0.
        if (Find(m.window)) {
            serving_senders_.push_back(request->sender);
            result = Call(m.window, m.message, m.wparam, m.lparam);
            serving_senders_.pop_back();
        }
        request->Finish(result);
    }
}

bool WindowSystem::ServingSendFrom(std::thread::id thread) const {
    return std::find(serving_senders_.begin(), serving_senders_.end(), thread) !=
           serving_senders_.end();
}

// Swapping out the queue means messages posted during delivery wait for the next Drain, so a
// handler that reposts cannot keep this loop running. Sent messages are served after each posted
// one, so waiting senders are not held up by a long batch.
void WindowSystem::Drain() {
    ServeSentMessages();
    std::deque<Posted> batch;
    {
        std::lock_guard lock(mutex_);
        batch.swap(posted_);
    }
    for (const Posted& posted : batch) {
        DeliverPosted(posted);
        ServeSentMessages();
    }
    FireDueTimers();
}

// Tasks run first and need no window. Messages whose window is gone are dropped.
void WindowSystem::DeliverPosted(const Posted& posted) {
    if (posted.task) {
        posted.task();
        return;
    }
    const Message& message = posted.message;
    WindowRecord* record = Find(message.window);
    if (!record) {
        return;
    }
    if (message.message == kInternalInvalidate) {
        Rect rect = ClientRect(message.window);
        // Zero means the whole client area. Otherwise four signed 16-bit fields, high to low, give
        // left, top, right and bottom: 0x000A0014006400C8 is {10, 20, 100, 200}, and a field of
        // 0xFFFF is -1.
        if (message.wparam != 0) {
            auto part = [&](int shift) {
                return static_cast<int>(
                    static_cast<std::int16_t>((message.wparam >> shift) & 0xFFFF));
            };
            rect = Rect{part(48), part(32), part(16), part(0)};
        }
        backend_->Invalidate(*record, rect);
        return;
    }
    Call(message.window, message.message, message.wparam, message.lparam);
}

// Due timers are collected under the lock and called after it is released, so handlers can set or
// kill timers.
void WindowSystem::FireDueTimers() {
    std::int64_t now = backend_->NowMs();
    std::vector<std::pair<WindowHandle, std::uintptr_t>> due;
    {
        std::lock_guard lock(mutex_);
        for (Timer& timer : timers_) {
            if (timer.due_ms <= now) {
                due.emplace_back(timer.window, timer.id);
                // A late timer fires once, then keeps its rhythm from now.
                timer.due_ms = now + timer.period_ms;
            }
        }
    }
    for (auto& [window, id] : due) {
        Call(window, kMessageTimer, id, 0);
    }
}

// A pending quit alone does not count as work.
bool WindowSystem::HasWork() {
    std::lock_guard lock(mutex_);
    if (!posted_.empty() || !sends_.empty()) {
        return true;
    }
    std::int64_t now = backend_->NowMs();
    return std::any_of(timers_.begin(), timers_.end(),
                       [&](const Timer& t) { return t.due_ms <= now; });
}

// The earliest due time on the backend's NowMs clock. It may already be in the past.
std::int64_t WindowSystem::NextDeadline() {
    std::lock_guard lock(mutex_);
    std::int64_t next = -1;
    for (const Timer& timer : timers_) {
        if (next < 0 || timer.due_ms < next) {
            next = timer.due_ms;
        }
    }
    return next;
}

// Wakes both the backend's loop and any thread blocked in WaitServing.
void WindowSystem::Wake() {
    backend_->Wake();
    WakeWaiters();
}

void WindowSystem::WakeWaiters() {
    std::lock_guard lock(mutex_);
    waiters_.notify_all();
}

// Polls `done` until it holds or the timeout passes, and returns which happened. On the main
// thread it keeps serving sent messages, so a thread that sends to the main thread can still
// progress while the main thread waits on it.
bool WindowSystem::WaitServing(const std::function<bool()>& done,
                               std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    const bool main = OnMainThread();
    for (;;) {
        if (main) {
            ServeSentMessages();
        }
        if (done()) {
            return true;
        }
        auto now = std::chrono::steady_clock::now();
        if (now >= deadline) {
            return false;
        }
        // The slice bounds the cost of a wake-up that raced with the check above.
        auto slice = std::min<std::chrono::steady_clock::duration>(deadline - now,
                                                                   std::chrono::milliseconds(20));
        std::unique_lock lock(mutex_);
        // Pending sends skip the sleep, so the loop serves them at once.
        if (main && !sends_.empty()) {
            continue;
        }
        waiters_.wait_for(lock, slice);
    }
}

// Only parents are followed, and only from child windows; owners do not count. A missing parent
// ends the walk as visible.
bool WindowSystem::EffectivelyVisible(const WindowRecord& window) {
    const WindowRecord* current = &window;
    while (current) {
        if (!current->visible || current->minimised) {
            return false;
        }
        current = current->IsChild() ? Find(current->parent) : nullptr;
    }
    return true;
}

// An unknown window returns the point unchanged.
Point WindowSystem::ClientToScreen(WindowHandle window, Point p) {
    WindowRecord* record = Find(window);
    if (!record) {
        return p;
    }
    Point origin = backend_->ClientOrigin(*record);
    return Point{p.x + origin.x, p.y + origin.y};
}

// Follows parent links while the window is a child. An unknown handle is returned as given.
WindowHandle WindowSystem::TopLevelOf(WindowHandle window) {
    WindowRecord* record = Find(window);
    while (record && record->IsChild()) {
        window = record->parent;
        record = Find(window);
    }
    return window;
}

// Client rectangles are placed on screen at the backend's client origin with the record's size.
WindowHandle WindowSystem::WindowAt(Point screen) {
    // Later windows are above earlier ones; children above their parents.
    WindowHandle best = nullptr;
    std::vector<WindowHandle> all = Handles();
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        WindowRecord* record = Find(*it);
        if (!record || record->IsChild() || !EffectivelyVisible(*record)) {
            continue;
        }
        Point origin = backend_->ClientOrigin(*record);
        Rect on_screen{origin.x, origin.y, origin.x + record->rect.Width(),
                       origin.y + record->rect.Height()};
        if (!on_screen.Contains(screen)) {
            continue;
        }
        best = *it;
        break;
    }
    if (!best) {
        return nullptr;
    }
    // Descend into the deepest visible child under the point.
    for (bool descended = true; descended;) {
        descended = false;
        for (auto it = all.rbegin(); it != all.rend(); ++it) {
            WindowRecord* child = Find(*it);
            if (!child || child->parent != best || !child->IsChild() ||
                !EffectivelyVisible(*child)) {
                continue;
            }
            Point origin = backend_->ClientOrigin(*child);
            Rect on_screen{origin.x, origin.y, origin.x + child->rect.Width(),
                           origin.y + child->rect.Height()};
            if (on_screen.Contains(screen)) {
                best = *it;
                descended = true;
                break;
            }
        }
    }
    return best;
}

// A non-null unknown window is ignored; null clears focus. `focus_` changes before
// kMessageKillFocus, and kMessageSetFocus is skipped if that handler moved focus elsewhere. Each
// message's wparam carries the other handle.
void WindowSystem::ChangeFocus(WindowHandle window) {
    if (window && !Find(window)) {
        return;
    }
    if (focus_ == window) {
        return;
    }
    WindowHandle old = focus_;
    focus_ = window;
    if (old && Find(old)) {
        Call(old, kMessageKillFocus, reinterpret_cast<std::uintptr_t>(window), 0);
    }
    if (window && focus_ == window) {
        Call(window, kMessageSetFocus, reinterpret_cast<std::uintptr_t>(old), 0);
    }
}

// Returns the previous capture. An unknown window, or the current one, changes nothing. The old
// holder learns the new one through lparam.
WindowHandle WindowSystem::SetCapture(WindowHandle window) {
    WindowHandle old = capture_;
    if (!Find(window) || old == window) {
        return old;
    }
    capture_ = window;
    if (old) {
        Call(old, kMessageCaptureChanged, 0, reinterpret_cast<std::intptr_t>(window));
    }
    return old;
}

// lparam 0 tells the old holder that nothing holds the capture now.
void WindowSystem::ReleaseCapture() {
    WindowHandle old = capture_;
    capture_ = nullptr;
    if (old) {
        Call(old, kMessageCaptureChanged, 0, 0);
    }
}

} // namespace platform::window_internal
