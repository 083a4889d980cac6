/*
 * Hosts an element tree in a platform window and keeps the two in step. The static Procedure finds
 * the object through FindRootWindow and, under the window's lock, hands each message to the
 * interface holder if one is held, otherwise to HandleOwnMessage, which routes input into the
 * tree. Run loads resources, may splash-load the pending queue, then starts a frame loop, inline
 * or on its own thread, that ticks and draws the tree under the lock. The painter's EndScene
 * reports changed rectangles to Present, which invalidates them, and the paint message copies the
 * back buffer out.
 */
#include "engine/window_host/root_window.h"

#include "engine/log/engine_log.h"
#include "platform/window/input.h"
#include "platform/window/module_work/module_work.h"

#include <algorithm>
#include <chrono>

namespace engine {

namespace {

// A year, used as a wait with no practical end.
constexpr auto kForever = std::chrono::hours(24 * 365);

// Any message it does not list maps to Move; only messages that pass IsMouseMessage reach it.
MouseEvent MouseEventOf(std::uint32_t message) {
    switch (message) {
    case platform::kMessageLeftButtonDown:
        return MouseEvent::LeftDown;
    case platform::kMessageLeftButtonUp:
        return MouseEvent::LeftUp;
    case platform::kMessageLeftButtonDoubleClick:
        return MouseEvent::LeftDoubleClick;
    case platform::kMessageRightButtonDown:
        return MouseEvent::RightDown;
    case platform::kMessageRightButtonUp:
        return MouseEvent::RightUp;
    case platform::kMessageRightButtonDoubleClick:
        return MouseEvent::RightDoubleClick;
    case platform::kMessageMiddleButtonDown:
        return MouseEvent::MiddleDown;
    case platform::kMessageMiddleButtonUp:
        return MouseEvent::MiddleUp;
    case platform::kMessageMiddleButtonDoubleClick:
        return MouseEvent::MiddleDoubleClick;
    case platform::kMessageMouseWheel:
        return MouseEvent::Wheel;
    default:
        return MouseEvent::Move;
    }
}

// Relies on the platform numbering every mouse message between the move and wheel messages.
bool IsMouseMessage(std::uint32_t message) {
    return message >= platform::kMessageMouseMove && message <= platform::kMessageMouseWheel;
}

bool IsImeMessage(std::uint32_t message) {
    return (message >= platform::kMessageImeStartComposition &&
            message <= platform::kMessageImeComposition) ||
           message == platform::kMessageImeChar;
}

} // namespace

RootWindow::RootWindow(BaseApp* app, std::string title)
    : app_(app), title_(std::move(title)), clock_(CurrentFrameClock()) {}

RootWindow::~RootWindow() {
    // StopAndWait runs first, so no frame thread is left ticking the tree while it is removed.
    StopAndWait();
    // The tree goes before the painter it draws into.
    RemoveAllChildren(true);
}

// ---------------------------------------------------------------- the lock

RootWindow::Guard::Guard(RootWindow& root) : root_(root), locked_(root.Lock()) {}
RootWindow::Guard::~Guard() {
    if (locked_) {
        root_.Unlock();
    }
}

bool RootWindow::LockHeldByThisThread() const {
    return lock_owner_.load() == std::this_thread::get_id();
}

// True when the lock's holder is blocked sending to this thread, which is then serving that send.
bool RootWindow::HolderWaitsOnThisThread() const {
    std::thread::id holder = lock_owner_.load();
    return holder != std::thread::id{} && platform::ServingSendFrom(holder);
}

bool RootWindow::WaitedOnByBlockedThread() const {
    if (HolderWaitsOnThisThread()) {
        return true;
    }
    // The frame thread counts too: it may be blocked sending to the main thread while holding no
    // lock.
    return frame_thread_.joinable() && platform::ServingSendFrom(frame_thread_.get_id());
}

bool RootWindow::Lock() {
    // Nested locking on one thread and every thread other than the main one simply block; the
    // depth count lets Unlock clear the owner only at the outermost level.
    if (LockHeldByThisThread() || !platform::OnMainThread()) {
        lock_.lock();
    } else if (!lock_.try_lock()) {
        // The holder sent the message being carried out here and is blocked until it is
        // answered: the tree is ours meanwhile, and waiting for the lock would never end.
        if (HolderWaitsOnThisThread()) {
            // Guard then records that it took nothing and does not unlock; the caller runs without
            // owning the lock.
            return false;
        }
        // Otherwise the holder may still send to the main thread before letting go:
        // serve its sends while waiting for the lock.
        ++main_waiting_;
        platform::WaitServingSentMessages([this] { return lock_.try_lock(); }, kForever);
        --main_waiting_;
    }
    lock_owner_ = std::this_thread::get_id();
    ++lock_depth_;
    return true;
}

void RootWindow::Unlock() {
    if (--lock_depth_ == 0) {
        lock_owner_ = std::thread::id{};
    }
    lock_.unlock();
    if (main_waiting_.load() > 0) {
        platform::WakeWaiters();
    }
}

// Window calls made from a frame thread are posted to the main thread; on the main thread the work
// runs at once.
void RootWindow::OnMainThread(std::function<void()> work) {
    if (platform::OnMainThread()) {
        work();
    } else {
        platform::module_work::PostTask(std::move(work));
    }
}

// ---------------------------------------------------------------- creation

bool RootWindow::CreateWindowAndPainter(int client_width, int client_height, std::uint32_t style,
                                        platform::WindowHandle parent,
                                        const WindowClassInfo& info) {
    // A second call fails, so one object never owns two windows.
    if (handle_) {
        return false;
    }
    platform::WindowClass window_class;
    window_class.name = kEngineWindowClass;
    window_class.procedure = &RootWindow::Procedure;
    window_class.double_clicks = (style & kRootDoubleClicks) != 0;
    window_class.cursor = info.cursor;
    window_class.large_icon = info.large_icon;
    window_class.small_icon = info.small_icon;
    platform::RegisterWindowClass(window_class);

    platform::WindowCreation creation;
    creation.class_name = kEngineWindowClass;
    creation.title = title_;
    // Only the bits of the style table count; the window is shown when its loop starts.
    creation.style = style & 0xFF & ~platform::kStyleVisible;
    creation.parent = parent;
    creation.rect = platform::Rect{info.x, info.y, info.x + client_width, info.y + client_height};
    creation.creation_data = this;
    // Only a kRootChild window keeps its parent, and only such a window leaves message dispatch to
    // its parent's loop.
    parent_window_ = (style & kRootChild) ? parent : nullptr;
    handle_ = platform::CreateWindow(creation);
    if (!handle_) {
        LogPrintf(0, "Can't create window %s!", title_.c_str());
        return false;
    }
    platform::SetWindowCursor(handle_, info.cursor);
    // A painter failure destroys the new window again, so the object ends without a handle.
    if (!painter_.Init(client_width, client_height)) {
        LogPrintf(0, "Can't create painter of window %s!", title_.c_str());
        platform::DestroyWindow(handle_);
        handle_ = nullptr;
        return false;
    }
    // Links EndScene to Present, which turns the changed rectangles into window invalidations.
    painter_.SetPresentSink([this](const Surface& back_buffer, std::span<const Rect> changed) {
        Present(back_buffer, changed);
    });
    // Sets up the tree's root at the client size with the same fallback title as CreateRootWindow.
    Create(title_.empty() ? std::string("Unnamed Window.") : title_, client_width, client_height,
           nullptr);
    SetSize(client_width, client_height);
    default_cursor_ = info.cursor;
    SetElementCursor(info.cursor);
    return true;
}

// ---------------------------------------------------------------- running

int RootWindow::Run(int threaded, std::uint32_t clear_colour, int frames_per_second, int sleep_ms) {
    if (!app_->LoadRootResource(this)) {
        LogPrintf(0, "Can't load root resource!");
        return 0;
    }
    if (!painter_.BackBuffer()) {
        return 0;
    }
    PendingResources* resources = app_->pending_resources();
    if (resources && resources->PendingResourceCount() > 0) {
        int result = SplashLoad();
        if (result <= 0) {
            // A quit message during splash loading counts as success (1) but no frame loop starts;
            // a failed resource answers 0.
            return result < 0 ? 1 : 0;
        }
    }
    return StartFrameLoop(threaded, clear_colour, frames_per_second, sleep_ms);
}

// 1: loaded; 0: failed; -1: a quit message ended the run.
int RootWindow::SplashLoad() {
    PendingResources* resources = app_->pending_resources();
    int total = resources->PendingResourceCount();
    // Shown without activation so the splash frames are visible while loading; the full show comes
    // in StartFrameLoop.
    platform::ShowWindow(handle_, platform::ShowMode::ShowNoActivate);
    app_->OnLoadProgress(this, 0, 0);
    for (;;) {
        // Dispatches pending messages before each resource so the window keeps answering; false
        // means a quit message arrived.
        if (!platform::DispatchWaitingMessages()) {
            return -1;
        }
        if (resources->LoadNextPendingResource() < 0) {
            LogPrintf(0, "Can't make resources!");
            return 0;
        }
        int remaining = resources->PendingResourceCount();
        // Percent of the starting count loaded so far: with total 4 and 1 remaining, (4 - 1) / 4 *
        // 100 gives 75.
        int percent = static_cast<int>(static_cast<double>(total - remaining) / total * 100.0);
        app_->OnLoadProgress(this, 2, percent);
        {
            Guard guard(*this);
            if (painter_.BeginScene()) {
                // Each splash frame clears to this fixed colour, whatever clear colour Run was
                // given.
                painter_.Clear(0xFF000000u);
                DrawTree();
                painter_.EndScene(true);
            }
        }
        if (remaining <= 0) {
            break;
        }
    }
    app_->OnLoadProgress(this, 1, 0);
    return 1;
}

int RootWindow::StartFrameLoop(int threaded, std::uint32_t clear_colour, int frames_per_second,
                               int sleep_ms) {
    if (!handle_ || running_.load()) {
        return 0;
    }
    // running_ goes up before CreateInterface, so a second Run meanwhile is refused.
    running_ = true;
    bool ok = false;
    {
        Guard guard(*this);
        ok = app_->CreateInterface(this) != 0;
    }
    if (ok && app_->ShowOnStart(this)) {
        platform::ShowWindow(handle_, platform::ShowMode::Show);
        // Showing the window may lead to its destruction, so the handle is checked again.
        ok = platform::IsWindow(handle_);
    }
    if (!ok) {
        LogPrintf(0, "Can't initialize base frame!");
        running_ = false;
        platform::DestroyWindow(handle_);
        return 0;
    }
    {
        Guard guard(*this);
        // Lays the tree out and draws it once at the final client size before the first paint.
        OnSize(Width(), Height());
    }
    platform::UpdateWindow(handle_);
    clear_colour_ = clear_colour;
    frames_per_second_ = frames_per_second > 0 ? frames_per_second : 30;
    sleep_ms_ = sleep_ms;
    {
        std::lock_guard lock(loop_end_mutex_);
        // Reset before the loop starts, so StopAndWait waits for this loop and not an earlier one.
        loop_ended_ = false;
    }
    if (threaded) {
        // A threaded loop does not dispatch messages and waits on the clock's condition instead.
        frame_thread_ = std::thread([this] { FrameLoop(false); });
        return 1;
    }
    FrameLoop(true);
    return 1;
}

void RootWindow::FrameLoop(bool inline_loop) {
    FrameSchedule schedule(frames_per_second_);
    // A window with a parent leaves the dispatching of messages to its parent's loop.
    const bool dispatches = inline_loop && parent_window_ == nullptr;
    // The first frame goes out at once, ahead of whatever work the start queued behind it,
    // not one interval later; its tick covers one interval, as after a stall.
    if (running_.load()) {
        ++frame_count_;
        {
            Guard guard(*this);
            TickTree(static_cast<float>(schedule.interval()));
        }
        DrawFrame(clear_colour_);
    }
    // The schedule starts after the first frame, so the second is due one interval after it was
    // drawn.
    schedule.Start(clock_->NowSeconds());
    while (running_.load()) {
        if (dispatches && !platform::DispatchWaitingMessages()) {
            running_ = false;
            break;
        }
        double elapsed = 0;
        if (!schedule.Due(clock_->NowSeconds(), &elapsed)) {
            // Sleep until the frame is due rather than polling; messages still wake an
            // inline loop.
            clock_->WaitUntil(schedule.NextDue(), dispatches, [this] { return !running_.load(); });
            // After a wait the loop checks again, since the wait can end early on a message or
            // Interrupt.
            continue;
        }
        ++frame_count_;
        {
            Guard guard(*this);
            // elapsed is the time since the last frame, cut to one interval after a stall.
            TickTree(static_cast<float>(elapsed));
        }
        // While OnSize redraws at the new size this frame's draw is skipped; its tick has still
        // run.
        if (!resizing_.load()) {
            DrawFrame(clear_colour_);
        }
    }
    {
        std::lock_guard lock(loop_end_mutex_);
        // loop_ended_ together with WakeWaiters releases StopAndWait, which serves sent messages
        // until this is set.
        loop_ended_ = true;
    }
    platform::WakeWaiters();
}

void RootWindow::DrawFrame(std::uint32_t clear_colour) {
    // The guard spans the whole scene, so no tick changes the tree in the middle of a draw.
    Guard guard(*this);
    if (!painter_.BeginScene()) {
        return;
    }
    // A clear colour of 0 leaves the back buffer uncleared under the tree.
    if (clear_colour != 0) {
        painter_.Clear(clear_colour);
    }
    DrawTree();
    // Presents only what changed: an unchanged frame reaches no window.
    painter_.EndScene(true);
}

void RootWindow::StopAndWait() {
    // Clearing running_ and interrupting the clock let a frame thread waiting for its next frame
    // see the stop at once.
    running_ = false;
    if (clock_) {
        clock_->Interrupt();
    }
    if (!frame_thread_.joinable()) {
        return;
    }
    if (frame_thread_.get_id() == std::this_thread::get_id()) {
        frame_thread_.detach(); // cannot happen through DestroyRootWindow, which defers
        return;
    }
    // The wait serves sent messages, since the frame thread may be blocked sending to this thread
    // before it can end its loop.
    platform::WaitServingSentMessages(
        [this] {
            std::lock_guard lock(loop_end_mutex_);
            return loop_ended_;
        },
        kForever);
    frame_thread_.join();
}

// ---------------------------------------------------------------- painting

void RootWindow::Present(const Surface&, std::span<const Rect> changed) {
    // Only marks the areas dirty; the pixels are copied out in Paint when the platform asks for a
    // paint.
    for (const Rect& rect : changed) {
        platform::Rect area{rect.x, rect.y, rect.Right(), rect.Bottom()};
        platform::InvalidateWindow(handle_, &area);
    }
}

void RootWindow::Paint(platform::PaintContext& paint) {
    Guard guard(*this);
    const Surface* back = painter_.BackBuffer();
    if (!back) {
        return;
    }
    const Texture& pixels = back->Pixels();
    platform::Rect area = paint.Area();
    // Clipped to the back buffer: an area from -5 to 900 across an 800-wide buffer copies columns
    // 0 to 800; an empty result draws nothing.
    int left = std::max(0, area.left);
    int top = std::max(0, area.top);
    int right = std::min(back->Width(), area.right);
    int bottom = std::min(back->Height(), area.bottom);
    if (right <= left || bottom <= top) {
        return;
    }
    paint.DrawPixels(left, top, pixels.Row(top) + left, right - left, bottom - top, pixels.Pitch());
}

void RootWindow::OnSize(int width, int height) {
    // The tree gets the size even before a painter exists or when a side is zero.
    ElementRoot::OnSize(width, height);
    if (!painter_.BackBuffer() || width <= 0 || height <= 0) {
        return;
    }
    Guard guard(*this);
    // resizing_ makes the frame loop skip its own draw until this full redraw is done.
    resizing_ = true;
    if (painter_.GetWidth() != width || painter_.GetHeight() != height) {
        painter_.Resize(width, height);
    }
    // The whole buffer is marked changed so the presented frame covers the new size.
    painter_.InvalidateAll();
    if (painter_.BeginScene()) {
        if (clear_colour_ != 0) {
            painter_.Clear(clear_colour_);
        }
        DrawTree();
        painter_.EndScene(true);
    }
    resizing_ = false;
}

// ---------------------------------------------------------------- hooks of the tree

void RootWindow::InvalidateScreen(const ElementRect& rect) {
    // Converts the tree's edges into position and size: edges 10, 20, 110, 70 become x 10, y 20,
    // width 100, height 50.
    painter_.Invalidate(Rect{rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top});
}

void RootWindow::SetWindowCapture(bool on) {
    // Each hook copies only the handle into the work, which may run later on the main thread.
    platform::WindowHandle handle = handle_;
    OnMainThread([handle, on] {
        if (on) {
            platform::SetCapture(handle);
        } else if (platform::CaptureWindow() == handle) {
            platform::ReleaseCapture();
        }
    });
}

void RootWindow::TakeKeyboardFocus() {
    platform::WindowHandle handle = handle_;
    OnMainThread([handle] { platform::SetFocus(handle); });
}

void RootWindow::ApplyCursor(CursorHandle cursor) {
    platform::WindowHandle handle = handle_;
    auto shape = static_cast<platform::CursorHandle>(cursor);
    OnMainThread([handle, shape] { platform::SetWindowCursor(handle, shape); });
}

void RootWindow::PlaceComposition(int x, int y, const Font*) {
    platform::WindowHandle handle = handle_;
    OnMainThread([handle, x, y] {
        platform::SetImeCursorArea(handle, platform::Rect{x, y, x + 1, y + 12});
    });
}

void RootWindow::WindowClose() {
    // Posted, so the request goes through CanClose in HandleOwnMessage like the close button.
    platform::PostMessage(handle_, platform::kMessageClose);
}

void RootWindow::WindowShow(bool on) {
    platform::WindowHandle handle = handle_;
    OnMainThread([handle, on] {
        platform::ShowWindow(handle, on ? platform::ShowMode::Show : platform::ShowMode::Hide);
    });
}

void RootWindow::WindowMinimize() {
    platform::WindowHandle handle = handle_;
    OnMainThread([handle] { platform::ShowWindow(handle, platform::ShowMode::Minimise); });
}

void RootWindow::WindowMove(int x, int y, int width, int height, bool) {
    platform::WindowHandle handle = handle_;
    OnMainThread([handle, x, y, width, height] {
        platform::MoveWindow(handle, platform::Rect{x, y, x + width, y + height});
    });
}

// ---------------------------------------------------------------- messages

platform::MessageResult RootWindow::Procedure(platform::WindowHandle window, std::uint32_t message,
                                              std::uintptr_t wparam, std::intptr_t lparam) {
    // Messages for handles not in the map, such as those sent before CreateRootWindow files the
    // window, get the default handling.
    RootWindow* root = FindRootWindow(window);
    if (!root) {
        return platform::DefaultWindowProcedure(window, message, wparam, lparam);
    }
    if (message == platform::kMessageDestroy) {
        // running_ is cleared first so the loop stops, and Interrupt wakes a frame thread waiting
        // on the clock.
        root->running_ = false;
        root->clock_->Interrupt();
        Guard guard(*root);
        if (Element* holder = root->Holding(Holder::Interface)) {
            holder->OnWindowDestroy();
        }
        return 0;
    }
    if (message == platform::kMessagePaint) {
        // Paint takes the lock itself, so this branch comes before the common guard below.
        root->Paint(*reinterpret_cast<platform::PaintContext*>(lparam));
        return 0;
    }
    // Every other message runs under the lock; an interface holder, when one is held, takes the
    // message in place of HandleOwnMessage.
    Guard guard(*root);
    if (Element* holder = root->Holding(Holder::Interface)) {
        return holder->WindowMessage(message, wparam, lparam);
    }
    return root->HandleOwnMessage(message, wparam, lparam);
}

std::intptr_t RootWindow::RouteMouseMessage(std::uint32_t message, std::uintptr_t wparam,
                                            std::intptr_t lparam) {
    MouseInput input;
    input.event = MouseEventOf(message);
    input.keys = static_cast<unsigned>(wparam & 0xFFFF);
    input.x = platform::MouseX(lparam);
    input.y = platform::MouseY(lparam);
    // Only wheel messages have their position converted from screen to client coordinates; others
    // are used as given.
    if (message == platform::kMessageMouseWheel) {
        input.wheel_delta = platform::WheelDelta(wparam);
        platform::Point client =
            platform::ScreenToClient(handle_, platform::Point{input.x, input.y});
        input.x = client.x;
        input.y = client.y;
    }
    RouteMouse(input);
    return 0;
}

std::intptr_t RootWindow::HandleOwnMessage(std::uint32_t message, std::uintptr_t wparam,
                                           std::intptr_t lparam) {
    using namespace platform;
    switch (message) {
    case kMessageSize:
        // A minimised window stops the painter; otherwise it restarts only if visible, and the
        // tree takes the new client size read from lparam.
        if (wparam == kSizeMinimised) {
            painter_.SetActive(false);
        } else {
            if (platform::IsVisible(handle_)) {
                painter_.SetActive(true);
            }
            SetSize(MouseX(lparam) & 0xFFFF, MouseY(lparam) & 0xFFFF);
        }
        return 0;
    case kMessageSetFocus:
        painter_.InvalidateAll();
        return 0;
    case kMessageKillFocus:
        // Losing focus closes any drop-down and drops captures, so no capture outlives the focus.
        HideDropDown();
        CancelAllCaptures();
        painter_.InvalidateAll();
        return 0;
    case kMessageActivate:
    case kMessageSetCursor:
        return 0;
    case kMessageClose:
        if (app_->CanClose(this)) {
            DestroyWindow(handle_);
        }
        return 0;
    case kMessageEraseBackground:
        // Reports the background as erased; Paint covers the area from the back buffer.
        return 1;
    case kMessageWindowPositionChanged:
        // The painter follows the window being shown or hidden; the default handling still runs.
        if (lparam & kPositionShown) {
            painter_.SetActive(true);
        } else if (lparam & kPositionHidden) {
            painter_.SetActive(false);
        }
        return DefaultWindowProcedure(handle_, message, wparam, lparam);
    case kMessageNonClientLeftButtonDown:
        // A click on the frame ends captures and paints pending areas before the default handling
        // runs.
        CancelAllCaptures();
        UpdateWindow(handle_);
        return DefaultWindowProcedure(handle_, message, wparam, lparam);
    case kMessageMouseLeave:
        // Only while the tree still counts the mouse as inside does it get the leave and the
        // cursor go back to default_cursor_.
        if (!MouseOutside()) {
            MouseLeftWindow();
            ApplyCursor(default_cursor_);
        }
        return 0;
    case kMessageSystemKeyDown:
        if (wparam == kKeyF4) {
            // Alt+F4 asks CanClose, as the close button does.
            return DefaultWindowProcedure(handle_, message, wparam, lparam);
        }
        // A system Return key is dropped; other system keys reach the tree.
        if (wparam == kKeyReturn) {
            return 0;
        }
        RouteKey(KeyEvent::SysKeyDown, static_cast<unsigned>(wparam),
                 static_cast<std::uint32_t>(lparam));
        return 0;
    case kMessageKeyDown:
        RouteKey(KeyEvent::KeyDown, static_cast<unsigned>(wparam),
                 static_cast<std::uint32_t>(lparam));
        return 0;
    case kMessageKeyUp:
        RouteKey(KeyEvent::KeyUp, static_cast<unsigned>(wparam),
                 static_cast<std::uint32_t>(lparam));
        return 0;
    case kMessageChar:
        RouteKey(KeyEvent::Char, static_cast<unsigned>(wparam), static_cast<std::uint32_t>(lparam));
        return 0;
    case kMessageSystemKeyUp:
        RouteKey(KeyEvent::SysKeyUp, static_cast<unsigned>(wparam),
                 static_cast<std::uint32_t>(lparam));
        return 0;
    case kMessageParentNotify: {
        std::uint32_t event = static_cast<std::uint32_t>(wparam & 0xFFFF);
        // A button press in a child window closes the drop-down.
        if (event == kMessageLeftButtonDown || event == kMessageRightButtonDown ||
            event == kMessageMiddleButtonDown) {
            HideDropDown();
        }
        return 0;
    }
    default:
        break;
    }
    if (IsImeMessage(message)) {
        std::intptr_t result = RouteImeMessage(message, wparam, lparam);
        // IME messages go to the tree; the IME char message answers 0 whatever the tree returns.
        return message == kMessageImeChar ? 0 : result;
    }
    if (IsMouseMessage(message)) {
        return RouteMouseMessage(message, wparam, lparam);
    }
    return DefaultWindowProcedure(handle_, message, wparam, lparam);
}

} // namespace engine
