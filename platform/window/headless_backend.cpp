/*
 * Stands in for a real windowing system in tests: each window gets an in-memory surface instead of
 * a native window, and painting writes into that surface. Invalidations grow a pending rectangle
 * per surface and wake the event loop. Iterate then drains queued work and sends a paint message
 * to each visible window with a pending rectangle, handing it a paint context that draws into the
 * surface. The platform::headless functions reach this same backend object through the window
 * system to set its clock, cursor and scripted answers, and they feed input through the shared
 * input router. They do nothing unless the running backend is the headless one.
 */
#include "platform/window/headless.h"
#include "platform/window/window_system.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>

namespace platform::window_internal {

namespace {

// What a headless window holds in place of a screen: its pixels and the part to repaint.
struct Surface {
    // Row-major, width * height entries; Resize refills them with opaque black.
    std::vector<std::uint32_t> pixels;
    int width = 0;
    int height = 0;
    // Union of every rectangle invalidated since the last paint; empty means nothing to repaint.
    std::optional<Rect> invalid;
    // Counts the paint messages sent for this surface, which PaintCount reports.
    int paints = 0;
};

// Paint context lent to the paint handler for one paint message; it draws straight into one
// surface, clipped only to the surface's bounds, while Area reports the rectangle being repainted.
class SurfacePaint : public PaintContext {
  public:
    SurfacePaint(Surface& surface, Rect area) : surface_(surface), area_(area) {}
    Rect Area() const override { return area_; }
    void DrawPixels(int x, int y, const std::uint32_t* pixels, int width, int height,
                    int stride_pixels) override {
        // Copies a width x height block whose source rows are stride_pixels apart; target rows and
        // columns outside the surface are skipped, so a block drawn at x = -2 loses its first two
        // columns.
        for (int row = 0; row < height; ++row) {
            int ty = y + row;
            if (ty < 0 || ty >= surface_.height) {
                continue;
            }
            for (int col = 0; col < width; ++col) {
                int tx = x + col;
                if (tx >= 0 && tx < surface_.width) {
                    // Alpha is forced to 0xFF, so pixels written by DrawPixels read back opaque.
                    surface_.pixels[static_cast<std::size_t>(ty) * surface_.width + tx] =
                        pixels[static_cast<std::size_t>(row) * stride_pixels + col] | 0xFF000000u;
                }
            }
        }
    }
    void FillRect(const Rect& rect, std::uint32_t argb) override {
        // Clamps the rectangle to the surface, so an empty or fully outside rectangle writes
        // nothing; the colour is stored as given, alpha included.
        for (int y = std::max(0, rect.top); y < std::min(surface_.height, rect.bottom); ++y) {
            for (int x = std::max(0, rect.left); x < std::min(surface_.width, rect.right); ++x) {
                surface_.pixels[static_cast<std::size_t>(y) * surface_.width + x] = argb;
            }
        }
    }

  private:
    Surface& surface_;
    Rect area_;
};

// Bounding box of both rectangles, e.g. {0,0,10,10} and {20,5,30,8} give {0,0,30,10}.
Rect Unite(const Rect& a, const Rect& b) {
    return Rect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

} // namespace

class HeadlessBackend : public WindowBackend {
  public:
    bool Start() override { return true; }
    void Stop() override {}

    // The surface goes in the record's type-erased native pointer and SurfaceOf casts it back, so
    // every window of this backend has to carry a Surface there.
    bool CreateNative(WindowRecord& window) override {
        auto surface = std::make_shared<Surface>();
        Resize(*surface, window.rect.Width(), window.rect.Height());
        window.native = surface;
        return true;
    }
    void DestroyNative(WindowRecord& window) override { window.native.reset(); }
    // Showing a non-minimised window repaints its whole client area; hiding needs nothing, since
    // invisible windows are not painted.
    void ApplyVisibility(WindowRecord& window) override {
        if (window.visible && !window.minimised) {
            Invalidate(window, Rect{0, 0, window.rect.Width(), window.rect.Height()});
        }
    }
    void ApplyGeometry(WindowRecord& window) override {
        Surface& surface = SurfaceOf(window);
        // Only a size change reallocates and repaints; a pure move keeps the pixels.
        if (surface.width != window.rect.Width() || surface.height != window.rect.Height()) {
            Resize(surface, window.rect.Width(), window.rect.Height());
            Invalidate(window, Rect{0, 0, surface.width, surface.height});
        }
    }
    void ApplyTitle(WindowRecord&) override {}
    void ApplyIcons(WindowRecord&) override {}
    void ApplyCursor(WindowRecord&) override {}
    void ApplyEnabled(WindowRecord&) override {}
    void ApplyFocus(WindowRecord&) override {}
    void Raise(WindowRecord& window) override {
        // Later windows are on top: move the window to the end of the stacking order.
        (void)window;
    }
    void SetImeArea(WindowRecord&, const Rect&) override {}
    // Grows the pending rectangle and wakes a blocked Iterate so the paint happens on its next
    // pass.
    void Invalidate(WindowRecord& window, const Rect& rect) override {
        Surface& surface = SurfaceOf(window);
        surface.invalid = surface.invalid ? Unite(*surface.invalid, rect) : rect;
        Wake();
    }
    // Paints at once, but only if a rectangle is pending and the window is effectively visible.
    void Update(WindowRecord& window) override { PaintIfNeeded(window.handle); }
    void SyncControl(WindowRecord&, ControlChange, TreeItem) override {}
    // Approximates a tree view's layout: fixed-height rows from the top and labels 6 pixels per
    // byte. With item_height 16, y 40 is row 2; at depth 0 a 5-byte label gives icon_left 19 and
    // label_right 19 + 16 + 3 + 30 = 68, so x in [19, 68) hits the item. Negative y or a row past
    // the last visible one returns an empty hit. The window's model must be a TreeModel.
    TreeHit TreeHitTest(WindowRecord& window, Point client) override {
        auto* model = static_cast<TreeModel*>(window.model.get());
        auto rows = model->VisibleRows();
        int row = client.y / model->item_height;
        if (client.y < 0 || row >= static_cast<int>(rows.size())) {
            return {};
        }
        auto [item, depth] = rows[row];
        // Lines at the root: one indent for the button column, then one per level.
        int icon_left = (depth + 1) * 19;
        int label_right =
            icon_left + 16 + 3 + 6 * static_cast<int>(model->nodes.at(item).text.size());
        return TreeHit{item, client.x >= icon_left && client.x < label_right};
    }

    // A fixed screen size, whatever the windows' positions.
    Rect Screen() override { return Rect{0, 0, 1280, 1024}; }
    Point Cursor() override { return cursor; }
    // Adds each ancestor's rect origin while the window is a child, e.g. a child at (10,20) inside
    // a top-level at (100,50) has client origin (110,70); a missing parent ends the walk with the
    // sum so far.
    Point ClientOrigin(const WindowRecord& window) override {
        Point origin{window.rect.left, window.rect.top};
        WindowSystem* system = WindowSystem::Instance();
        const WindowRecord* current = &window;
        while (current->IsChild()) {
            current = system->Find(current->parent);
            if (!current) {
                break;
            }
            origin.x += current->rect.left;
            origin.y += current->rect.top;
        }
        return origin;
    }

    // Blocks only when asked and nothing is queued or waiting to paint; Wake or the timeout ends
    // the wait.
    void Iterate(bool block, std::int64_t deadline_ms) override {
        WindowSystem* system = WindowSystem::Instance();
        if (block && system && !system->HasWork() && !AnyInvalid()) {
            std::unique_lock lock(wake_mutex_);
            auto woken = [&] { return woken_; };
            if (manual_clock || deadline_ms < 0) {
                // A manual clock never reaches a deadline by itself.
                wake_.wait_for(lock, std::chrono::milliseconds(manual_clock ? 50 : 1000), woken);
            } else {
                // Sleeps until the deadline on the steady clock; a deadline already past gives a
                // zero wait.
                std::int64_t wait = std::max<std::int64_t>(0, deadline_ms - NowMs());
                wake_.wait_for(lock, std::chrono::milliseconds(wait), woken);
            }
        }
        {
            // Consumes the wake, whether or not one came, so the next blocking pass waits again.
            std::lock_guard lock(wake_mutex_);
            woken_ = false;
        }
        if (!system) {
            return;
        }
        // Queued work runs before painting, so anything it invalidates is painted in this same
        // pass.
        system->Drain();
        for (WindowHandle handle : system->Handles()) {
            PaintIfNeeded(handle);
        }
    }
    // The flag is set under the mutex, so a waiter checking it in Iterate cannot miss the notify.
    void Wake() override {
        std::lock_guard lock(wake_mutex_);
        woken_ = true;
        wake_.notify_all();
    }
    // Under a manual clock, time moves only through AdvanceClock; otherwise it is steady-clock
    // milliseconds from an arbitrary epoch.
    std::int64_t NowMs() override {
        if (manual_clock) {
            return manual_now;
        }
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }

    // Records every request for MessageBoxesShown; a nonzero scripted answer wins, otherwise OK
    // and OK/Cancel boxes answer OK and the rest answer Yes.
    int ShowMessageBox(const MessageBoxRequest& request) override {
        boxes.push_back(request);
        if (box_answer != 0) {
            return box_answer;
        }
        return request.buttons == MessageBoxButtons::Ok ||
                       request.buttons == MessageBoxButtons::OkCancel
                   ? kAnswerOk
                   : kAnswerYes;
    }
    // Records the menu and returns the scripted command, which stays 0 until AnswerMenus sets one.
    int TrackPopupMenu(const PopupMenu& menu, WindowHandle, Point) override {
        menus.push_back(menu);
        return menu_answer;
    }

    // Test controls.
    bool manual_clock = false;
    // Current time while manual_clock is set; AdvanceClock adds to it.
    std::int64_t manual_now = 0;
    // Screen position that Cursor reports; set by the pointer test functions.
    Point cursor;
    int box_answer = 0;
    int menu_answer = 0;
    std::vector<MessageBoxRequest> boxes;
    std::vector<PopupMenu> menus;

    static Surface& SurfaceOf(WindowRecord& window) {
        return *static_cast<Surface*>(window.native.get());
    }

  private:
    // Negative sizes become 0, giving an empty surface; each resize discards the old pixels.
    static void Resize(Surface& surface, int width, int height) {
        surface.width = std::max(0, width);
        surface.height = std::max(0, height);
        surface.pixels.assign(static_cast<std::size_t>(surface.width) * surface.height,
                              0xFF000000u);
    }
    // Only effectively visible windows count, as in PaintIfNeeded, so a hidden window's pending
    // rectangle doesn't keep Iterate from blocking.
    bool AnyInvalid() {
        WindowSystem* system = WindowSystem::Instance();
        if (!system) {
            return false;
        }
        for (WindowHandle handle : system->Handles()) {
            WindowRecord* record = system->Find(handle);
            if (record && record->native && SurfaceOf(*record).invalid &&
                system->EffectivelyVisible(*record)) {
                return true;
            }
        }
        return false;
    }
    void PaintIfNeeded(WindowHandle handle) {
        WindowSystem* system = WindowSystem::Instance();
        WindowRecord* record = system->Find(handle);
        if (!record || !record->native || !system->EffectivelyVisible(*record)) {
            return;
        }
        // Keep the surface alive: the paint handler may destroy the window.
        std::shared_ptr<void> keep = record->native;
        Surface& surface = SurfaceOf(*record);
        if (!surface.invalid) {
            return;
        }
        // The pending rectangle is cleared before the paint message, so anything invalidated
        // during painting waits for the next pass.
        Rect area = *surface.invalid;
        surface.invalid.reset();
        ++surface.paints;
        SurfacePaint paint(surface, area);
        // The paint context's address travels as the lparam and is valid only during this call.
        system->Call(handle, kMessagePaint, 0, reinterpret_cast<std::intptr_t>(&paint));
    }

    std::mutex wake_mutex_;
    std::condition_variable wake_;
    bool woken_ = false;
};

std::unique_ptr<WindowBackend> MakeHeadlessBackend() {
    return std::make_unique<HeadlessBackend>();
}

} // namespace platform::window_internal

namespace platform::headless {

using window_internal::HeadlessBackend;
using window_internal::WindowSystem;

namespace {

// Null unless the running window system uses the headless backend, so the test controls below do
// nothing elsewhere.
HeadlessBackend* Backend() {
    WindowSystem* system = WindowSystem::Instance();
    if (!system || system->kind() != platform::Backend::Headless) {
        return nullptr;
    }
    return static_cast<HeadlessBackend*>(&system->backend());
}

// Lower-case letters map to their upper-case codes, capitals, digits and space to themselves, CR
// and LF to Return, backspace to Back; any other byte yields key 0.
std::uint32_t VirtualKeyOf(char c) {
    if (c >= 'a' && c <= 'z') {
        return static_cast<std::uint32_t>(c - 'a' + 'A');
    }
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ') {
        return static_cast<std::uint32_t>(c);
    }
    if (c == '\r' || c == '\n') {
        return kKeyReturn;
    }
    if (c == '\b') {
        return kKeyBack;
    }
    return 0;
}

} // namespace

void UseManualClock(std::int64_t start_ms) {
    if (auto* backend = Backend()) {
        backend->manual_clock = true;
        backend->manual_now = start_ms;
    }
}

void AdvanceClock(std::int64_t ms) {
    if (auto* backend = Backend()) {
        backend->manual_now += ms;
        backend->Wake();
    }
}

// Moves the reported cursor to the press point first, then routes with no modifiers and the
// backend's clock time, which drives double-click timing.
void MouseButton(WindowHandle window, int button, bool pressed, Point client) {
    WindowSystem* system = WindowSystem::Instance();
    if (auto* backend = Backend()) {
        backend->cursor = system->ClientToScreen(window, client);
        system->input().Button(window, button, pressed, client, 0, backend->NowMs());
    }
}

void Click(WindowHandle window, Point client, int button) {
    MouseButton(window, button, true, client);
    MouseButton(window, button, false, client);
}

void MouseMove(WindowHandle window, Point client) {
    WindowSystem* system = WindowSystem::Instance();
    if (auto* backend = Backend()) {
        backend->cursor = system->ClientToScreen(window, client);
        system->input().Motion(window, client, 0);
    }
}

void MouseLeave(WindowHandle window) {
    if (Backend()) {
        WindowSystem::Instance()->input().Leave(window);
    }
}

// Each notch becomes kWheelDelta units, and the sign is kept, so -2 notches send -2 * kWheelDelta.
void Wheel(WindowHandle window, int notches, Point client) {
    if (Backend()) {
        WindowSystem::Instance()->input().Wheel(window, notches * kWheelDelta, client, 0);
    }
}

void SetCursorPosition(Point screen) {
    if (auto* backend = Backend()) {
        backend->cursor = screen;
    }
}

void Key(WindowHandle window, std::uint32_t virtual_key, bool pressed, bool alt,
         const std::string& text) {
    if (Backend()) {
        WindowSystem::Instance()->input().Key(window, virtual_key, pressed, alt, text);
    }
}

// Each byte gives a key down carrying the byte as text and then a key up with none; a line feed is
// sent as a carriage return, so "a\n" sends 'A' with "a" and then Return with "\r".
void Type(WindowHandle window, const std::string& text) {
    for (char c : text) {
        std::uint32_t key = VirtualKeyOf(c);
        std::string typed(1, c == '\n' ? '\r' : c);
        Key(window, key, true, false, typed);
        Key(window, key, false, false, "");
    }
}

void Compose(WindowHandle window, const std::string& gbk) {
    if (Backend()) {
        WindowSystem::Instance()->input().Composition(window, gbk);
    }
}

void Commit(WindowHandle window, const std::string& gbk) {
    if (Backend()) {
        WindowSystem::Instance()->input().Commit(window, gbk);
    }
}

// Calls the window's close message directly rather than going through input routing.
void RequestClose(WindowHandle window) {
    if (Backend()) {
        WindowSystem::Instance()->Call(window, kMessageClose, 0, 0);
    }
}

// Copies the surface, so later paints don't change the returned vector.
bool ReadPixels(WindowHandle window, int* width, int* height, std::vector<std::uint32_t>* pixels) {
    WindowSystem* system = WindowSystem::Instance();
    auto* record = system && Backend() ? system->Find(window) : nullptr;
    if (!record || !record->native) {
        return false;
    }
    auto& surface = HeadlessBackend::SurfaceOf(*record);
    *width = surface.width;
    *height = surface.height;
    *pixels = surface.pixels;
    return true;
}

// 0 for an unknown window, a window with no surface, or another backend.
int PaintCount(WindowHandle window) {
    WindowSystem* system = WindowSystem::Instance();
    auto* record = system && Backend() ? system->Find(window) : nullptr;
    return record && record->native ? HeadlessBackend::SurfaceOf(*record).paints : 0;
}

void AnswerMessageBoxes(int answer) {
    if (auto* backend = Backend()) {
        backend->box_answer = answer;
    }
}

std::vector<MessageBoxRequest> MessageBoxesShown() {
    auto* backend = Backend();
    return backend ? backend->boxes : std::vector<MessageBoxRequest>{};
}

void AnswerMenus(int command) {
    if (auto* backend = Backend()) {
        backend->menu_answer = command;
    }
}

std::vector<PopupMenu> MenusShown() {
    auto* backend = Backend();
    return backend ? backend->menus : std::vector<PopupMenu>{};
}

} // namespace platform::headless
