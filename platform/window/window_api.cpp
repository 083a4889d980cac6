/*
 * Implements the public window API as thin wrappers around one WindowSystem and its backend. Most
 * calls look the system up through WindowSystem::Instance and resolve handles to WindowRecords
 * through Find; after StopWindowSystem they fall back to empty, zero or false results. State
 * changes are first written to the record, then pushed to the native side through the backend's
 * Apply calls, and only then reported to the window procedure with Call. The procedure may destroy
 * the window while handling such a message, so later steps look the record up again.
 */
#include "platform/window/dialogs.h"
#include "platform/window/input.h"
#include "platform/window/window.h"
#include "platform/window/window_system.h"

#include <memory>

namespace platform {

using window_internal::WindowRecord;
using window_internal::WindowSystem;

namespace window_internal {
std::unique_ptr<WindowBackend> MakeHeadlessBackend();
std::unique_ptr<WindowBackend> MakeGtkBackend();
void RegisterControlClasses(WindowSystem& system);
} // namespace window_internal

namespace {

// Owns the running system; the rest of the code reads it through WindowSystem::Instance, and both
// are set and cleared together in StartWindowSystem and StopWindowSystem.
std::unique_ptr<WindowSystem> g_system;

WindowSystem* System() {
    return WindowSystem::Instance();
}

// Null both when the system is stopped and when the handle is unknown; callers treat the two cases
// alike.
WindowRecord* Record(WindowHandle window) {
    WindowSystem* system = System();
    return system ? system->Find(window) : nullptr;
}

} // namespace

bool StartWindowSystem(Backend backend) {
    // A second start is refused while a system exists, even when it asks for another backend.
    if (g_system) {
        return false;
    }
    auto made = backend == Backend::Gtk ? window_internal::MakeGtkBackend()
                                        : window_internal::MakeHeadlessBackend();
    // A backend that fails to start is discarded and no system is installed, so
    // WindowSystemRunning stays false.
    if (!made || !made->Start()) {
        return false;
    }
    g_system = std::make_unique<WindowSystem>(std::move(made), backend);
    WindowSystem::SetInstance(g_system.get());
    window_internal::RegisterControlClasses(*g_system);
    return true;
}

void StopWindowSystem() {
    if (!g_system) {
        return;
    }
    // Windows are destroyed while the backend is still running, so their native parts can still be
    // torn down; the instance is cleared before the system is freed.
    g_system->DestroyAll();
    g_system->backend().Stop();
    WindowSystem::SetInstance(nullptr);
    g_system.reset();
}

bool WindowSystemRunning() {
    return System() != nullptr;
}
Backend CurrentBackend() {
    return System() ? System()->kind() : Backend::Headless;
}
bool OnMainThread() {
    return System() && System()->OnMainThread();
}

CursorHandle StandardCursor(CursorShape shape) {
    // The shape's enum value plus one becomes the pointer, so no standard cursor is null: Arrow
    // (0) gives 1 and SizeAll (5) gives 6.
    return reinterpret_cast<CursorHandle>(static_cast<std::uintptr_t>(shape) + 1);
}

void RegisterWindowClass(const WindowClass& window_class) {
    if (System()) {
        System()->RegisterClass(window_class);
    }
}

void UnregisterWindowClass(const std::string& name) {
    if (System()) {
        System()->UnregisterClass(name);
    }
}

WindowHandle CreateWindow(const WindowCreation& creation) {
    return System() ? System()->Create(creation) : nullptr;
}

bool DestroyWindow(WindowHandle window) {
    return System() && System()->Destroy(window);
}

bool IsWindow(WindowHandle window) {
    return System() && System()->Exists(window);
}

std::string ClassName(WindowHandle window) {
    WindowRecord* record = Record(window);
    return record ? record->class_name : std::string();
}

WindowHandle Parent(WindowHandle window) {
    WindowRecord* record = Record(window);
    return record ? record->parent : nullptr;
}

WindowHandle Owner(WindowHandle window) {
    WindowRecord* record = Record(window);
    return record ? record->owner : nullptr;
}

std::uint32_t Style(WindowHandle window) {
    WindowRecord* record = Record(window);
    return record ? record->style : 0;
}

std::intptr_t ControlId(WindowHandle window) {
    WindowRecord* record = Record(window);
    return record ? record->control_id : 0;
}

WindowProcedure SetWindowProcedure(WindowHandle window, WindowProcedure procedure) {
    WindowRecord* record = Record(window);
    // A null procedure is refused with an empty result, and the current procedure stays in place.
    if (!record || !procedure) {
        return {};
    }
    // The old procedure is copied out before the record's shared pointer is replaced with a new
    // one.
    WindowProcedure old = *record->procedure;
    record->procedure = std::make_shared<const WindowProcedure>(std::move(procedure));
    return old;
}

MessageResult DefaultWindowProcedure(WindowHandle window, std::uint32_t message,
                                     std::uintptr_t wparam, std::intptr_t lparam) {
    return System() ? System()->Default(window, message, wparam, lparam) : 0;
}

void SetWindowUserData(WindowHandle window, void* data) {
    if (WindowRecord* record = Record(window)) {
        record->user_data = data;
    }
}

void* WindowUserData(WindowHandle window) {
    WindowRecord* record = Record(window);
    return record ? record->user_data : nullptr;
}

bool ShowWindow(WindowHandle window, ShowMode mode) {
    WindowRecord* record = Record(window);
    if (!record) {
        return false;
    }
    // A minimised window counts as not visible here. The return value is this prior visibility,
    // not whether the call succeeded.
    bool was_visible = record->visible && !record->minimised;
    switch (mode) {
    case ShowMode::Hide:
        record->visible = false;
        break;
    case ShowMode::Show:
    case ShowMode::ShowNoActivate:
        record->visible = true;
        break;
    case ShowMode::Minimise:
        record->visible = true;
        record->minimised = true;
        break;
    case ShowMode::Restore:
        record->visible = true;
        record->minimised = false;
        record->maximised = false;
        break;
    case ShowMode::Maximise:
        record->visible = true;
        record->minimised = false;
        record->maximised = true;
        break;
    }
    System()->backend().ApplyVisibility(*record);
    // Only Show raises the window; ShowNoActivate and the other modes leave the stacking order
    // alone, and child windows are never raised here.
    if (mode == ShowMode::Show && !record->IsChild()) {
        System()->backend().Raise(*record);
    }
    bool now_visible = record->visible && !record->minimised;
    // Example: minimising a shown window changes visible-and-not-minimised from true to false, so
    // the procedure gets kMessageShowWindow with 0 and a hidden position change, then kMessageSize
    // with kSizeMinimised.
    if (was_visible != now_visible) {
        System()->Call(window, kMessageShowWindow, now_visible ? 1 : 0, 0);
        System()->Call(window, kMessageWindowPositionChanged, 0,
                       now_visible ? kPositionShown : kPositionHidden);
    }
    if (mode == ShowMode::Minimise || mode == ShowMode::Restore || mode == ShowMode::Maximise) {
        // The messages above may have destroyed the window, so the record is looked up again
        // before the size message is sent.
        if (WindowRecord* again = Record(window)) {
            std::uintptr_t kind = mode == ShowMode::Minimise   ? kSizeMinimised
                                  : mode == ShowMode::Maximise ? kSizeMaximised
                                                               : kSizeRestored;
            System()->Call(window, kMessageSize, kind,
                           MakeMouseParam(again->rect.Width(), again->rect.Height()));
        }
    }
    return was_visible;
}

bool IsVisible(WindowHandle window) {
    WindowRecord* record = Record(window);
    return record && System()->EffectivelyVisible(*record);
}

bool IsMinimised(WindowHandle window) {
    WindowRecord* record = Record(window);
    return record && record->minimised;
}

bool SetWindowTitle(WindowHandle window, const std::string& title) {
    WindowRecord* record = Record(window);
    if (!record) {
        return false;
    }
    record->title = title;
    System()->backend().ApplyTitle(*record);
    return true;
}

std::string WindowTitle(WindowHandle window) {
    WindowRecord* record = Record(window);
    return record ? record->title : std::string();
}

bool MoveWindow(WindowHandle window, const Rect& rect) {
    WindowRecord* record = Record(window);
    if (!record) {
        return false;
    }
    // Both comparisons use the old rect before it is overwritten. Example: (0,0,100,50) to
    // (10,0,110,50) is a move without a resize, so only kMessageMove is sent.
    bool resized = rect.Width() != record->rect.Width() || rect.Height() != record->rect.Height();
    bool moved = rect.left != record->rect.left || rect.top != record->rect.top;
    record->rect = rect;
    System()->backend().ApplyGeometry(*record);
    if (moved) {
        System()->Call(window, kMessageMove, 0, MakeMouseParam(rect.left, rect.top));
    }
    // kMessageMove may have destroyed the window, so kMessageSize is sent only if the handle still
    // resolves.
    if (resized && Record(window)) {
        System()->Call(window, kMessageSize, record->maximised ? kSizeMaximised : kSizeRestored,
                       MakeMouseParam(rect.Width(), rect.Height()));
    }
    return true;
}

Rect ClientRect(WindowHandle window) {
    WindowRecord* record = Record(window);
    return record ? Rect{0, 0, record->rect.Width(), record->rect.Height()} : Rect{};
}

Rect WindowRect(WindowHandle window) {
    WindowRecord* record = Record(window);
    if (!record) {
        return Rect{};
    }
    // The size comes from the record and the origin from the system, which gives screen
    // coordinates for child windows too.
    Point origin = System()->ClientToScreen(window, Point{0, 0});
    return Rect{origin.x, origin.y, origin.x + record->rect.Width(),
                origin.y + record->rect.Height()};
}

Point ClientToScreen(WindowHandle window, Point p) {
    return System() ? System()->ClientToScreen(window, p) : p;
}

Point ScreenToClient(WindowHandle window, Point p) {
    // With no system running, ClientToScreen hands back its input, so the origin is (0,0) and p
    // comes back unchanged.
    Point origin = ClientToScreen(window, Point{0, 0});
    return Point{p.x - origin.x, p.y - origin.y};
}

Rect ScreenRect() {
    return System() ? System()->backend().Screen() : Rect{};
}

bool SetWindowIcons(WindowHandle window, IconHandle large_icon, IconHandle small_icon) {
    WindowRecord* record = Record(window);
    if (!record) {
        return false;
    }
    record->large_icon = large_icon;
    record->small_icon = small_icon;
    System()->backend().ApplyIcons(*record);
    return true;
}

bool SetWindowCursor(WindowHandle window, CursorHandle cursor) {
    WindowRecord* record = Record(window);
    if (!record) {
        return false;
    }
    record->cursor = cursor;
    System()->backend().ApplyCursor(*record);
    return true;
}

bool EnableWindow(WindowHandle window, bool enable) {
    WindowRecord* record = Record(window);
    if (!record) {
        return false;
    }
    // Gives the previous disabled state, not success. The backend update and kMessageEnable happen
    // only when the state actually changes.
    bool was_disabled = !record->enabled;
    if (record->enabled != enable) {
        record->enabled = enable;
        System()->backend().ApplyEnabled(*record);
        // Focus is dropped before kMessageEnable, so a focused window being disabled has already
        // lost focus when its procedure hears of it.
        if (!enable && System()->focus() == window) {
            System()->ChangeFocus(nullptr);
        }
        System()->Call(window, kMessageEnable, enable ? 1 : 0, 0);
    }
    return was_disabled;
}

bool IsEnabled(WindowHandle window) {
    WindowRecord* record = Record(window);
    return record && record->enabled;
}

bool SetFocus(WindowHandle window) {
    WindowRecord* record = Record(window);
    // Disabled windows cannot take focus; the native side is told first, then the system's own
    // focus is changed.
    if (!record || !record->enabled) {
        return false;
    }
    System()->backend().ApplyFocus(*record);
    System()->ChangeFocus(window);
    return true;
}

WindowHandle FocusWindow() {
    return System() ? System()->focus() : nullptr;
}

bool SetForegroundWindow(WindowHandle window) {
    // Raises the top-level window containing the given one, so passing a child brings its whole
    // top-level window forward.
    WindowRecord* record = Record(System() ? System()->TopLevelOf(window) : nullptr);
    if (!record) {
        return false;
    }
    System()->backend().Raise(*record);
    return true;
}

WindowHandle SetCapture(WindowHandle window) {
    return System() ? System()->SetCapture(window) : nullptr;
}

void ReleaseCapture() {
    if (System()) {
        System()->ReleaseCapture();
    }
}

WindowHandle CaptureWindow() {
    return System() ? System()->capture() : nullptr;
}

WindowHandle WindowFromPoint(Point screen) {
    return System() ? System()->WindowAt(screen) : nullptr;
}

Point CursorPosition() {
    return System() ? System()->backend().Cursor() : Point{};
}

std::vector<WindowHandle> ChildWindows(WindowHandle window) {
    std::vector<WindowHandle> children;
    if (!System()) {
        return children;
    }
    // Scans every handle and keeps only direct children. A window with the child style but no
    // parent does not count as a child.
    for (WindowHandle handle : System()->Handles()) {
        WindowRecord* record = System()->Find(handle);
        if (record && record->IsChild() && record->parent == window) {
            children.push_back(handle);
        }
    }
    return children;
}

std::vector<WindowHandle> TopLevelWindows() {
    std::vector<WindowHandle> tops;
    if (!System()) {
        return tops;
    }
    for (WindowHandle handle : System()->Handles()) {
        WindowRecord* record = System()->Find(handle);
        // Counts every window that is not a child, including owned pop-ups and windows with the
        // child style but no parent.
        if (record && !record->IsChild()) {
            tops.push_back(handle);
        }
    }
    return tops;
}

void InvalidateWindow(WindowHandle window, const Rect* rect) {
    WindowSystem* system = System();
    if (!system) {
        return;
    }
    // On the main thread the backend is told directly, and a null rect means the whole client
    // area.
    if (system->OnMainThread()) {
        if (WindowRecord* record = system->Find(window)) {
            system->backend().Invalidate(*record, rect ? *rect : ClientRect(window));
        }
        return;
    }
    // From other threads the rect travels in wparam, 16 bits per side: left in bits 48 to 63, then
    // top, right and bottom in bits 0 to 15. Example: (1,2,3,4) packs to 0x0001000200030004. A
    // null rect packs to 0.
    std::uintptr_t packed = 0;
    if (rect) {
        auto part = [](int v) {
            return static_cast<std::uintptr_t>(static_cast<std::uint16_t>(v));
        };
        packed = (part(rect->left) << 48) | (part(rect->top) << 32) | (part(rect->right) << 16) |
                 part(rect->bottom);
    }
    system->Post(window, window_internal::kInternalInvalidate, packed, 0);
}

void UpdateWindow(WindowHandle window) {
    if (WindowRecord* record = Record(window)) {
        System()->backend().Update(*record);
    }
}

MessageResult SendMessage(WindowHandle window, std::uint32_t message, std::uintptr_t wparam,
                          std::intptr_t lparam) {
    return System() ? System()->Send(window, message, wparam, lparam) : 0;
}

bool PostMessage(WindowHandle window, std::uint32_t message, std::uintptr_t wparam,
                 std::intptr_t lparam) {
    // A null window is refused before the system is asked.
    return System() && window && System()->Post(window, message, wparam, lparam);
}

bool PostTask(std::function<void()> task) {
    return System() && System()->PostTask(std::move(task));
}

void PostQuitMessage(int exit_code) {
    if (System()) {
        System()->PostQuit(exit_code);
    }
}

int RunMessageLoop() {
    WindowSystem* system = System();
    if (!system) {
        return 0;
    }
    int code = 0;
    // A pending quit is checked before each blocking iteration, so a quit posted earlier ends the
    // loop without waiting.
    while (!system->TakeQuit(&code)) {
        system->backend().Iterate(true, system->NextDeadline());
    }
    return code;
}

bool DispatchWaitingMessages(int* quit_code) {
    WindowSystem* system = System();
    if (!system) {
        // With no system this gives false, as a quit would, and quit_code is left unchanged.
        return false;
    }
    // A single non-blocking pass with no deadline; after it, any pending quit is consumed.
    system->backend().Iterate(false, -1);
    return !system->TakeQuit(quit_code);
}

void WaitForMessages(std::chrono::milliseconds timeout) {
    WindowSystem* system = System();
    if (!system) {
        return;
    }
    // The wait ends at the timeout or at the next timer deadline, whichever comes first; a
    // negative timer value means none. Example: now 1000, timeout 10 and a timer due at 1004 give
    // a deadline of 1004.
    std::int64_t deadline = system->backend().NowMs() + timeout.count();
    std::int64_t timer = system->NextDeadline();
    if (timer >= 0 && timer < deadline) {
        deadline = timer;
    }
    system->backend().Iterate(true, deadline);
}

bool WaitServingSentMessages(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    WindowSystem* system = System();
    if (!system) {
        // Without a system, done is checked once and there is no wait.
        return done();
    }
    return system->WaitServing(done, timeout);
}

void WakeWaiters() {
    if (System()) {
        System()->WakeWaiters();
    }
}

bool ServingSendFrom(std::thread::id thread) {
    WindowSystem* system = System();
    // Off the main thread this is always false, whatever the system records.
    return system && system->OnMainThread() && system->ServingSendFrom(thread);
}

bool SetTimer(WindowHandle window, std::uintptr_t id, unsigned period_ms) {
    return System() && System()->SetTimer(window, id, period_ms);
}

bool KillTimer(WindowHandle window, std::uintptr_t id) {
    return System() && System()->KillTimer(window, id);
}

std::int64_t TickCountMs() {
    // Uses the backend's clock while the system runs, otherwise steady_clock milliseconds since
    // its epoch.
    if (System()) {
        return System()->backend().NowMs();
    }
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

int MessageBox(const MessageBoxRequest& request) {
    // Gives 0 when no system is running.
    return System() ? System()->backend().ShowMessageBox(request) : 0;
}

int MessageBox(WindowHandle owner, const std::string& text, const std::string& caption,
               MessageBoxButtons buttons, MessageBoxIcon icon) {
    return MessageBox(MessageBoxRequest{owner, text, caption, buttons, icon});
}

// Gives 0 when no system is running.
int TrackPopupMenu(const PopupMenu& menu, WindowHandle owner, Point screen) {
    return System() ? System()->backend().TrackPopupMenu(menu, owner, screen) : 0;
}

std::string ImeCompositionText() {
    // Both IME texts are empty when no system is running.
    return System() ? System()->input().composition() : "";
}
std::string ImeResultText() {
    return System() ? System()->input().result() : "";
}

void SetImeCursorArea(WindowHandle window, const Rect& area) {
    // Ignored for unknown windows or when no system is running.
    if (WindowRecord* record = Record(window)) {
        System()->backend().SetImeArea(*record, area);
    }
}

void SetDoubleClickLimits(int milliseconds, int distance) {
    // Has no effect until the window system is started.
    if (System()) {
        System()->input().SetDoubleClickLimits(milliseconds, distance);
    }
}

} // namespace platform
