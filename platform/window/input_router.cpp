/*
 * Turns backend input events into window messages. Pointer events go to the capture window if
 * there is one, else to the window under the pointer, provided it and its ancestors are enabled.
 * Key and IME events go to the focused window when it shares the event window's top-level. Between
 * calls the router keeps the held buttons, the last press for double-click detection, and the IME
 * state with its composition and result text. Handlers may destroy windows, so the code checks the
 * target again after each message that could do so.
 */
#include "platform/window/input_router.h"

#include "platform/window/window_system.h"

#include <cstdlib>

namespace platform::window_internal {

namespace {

// Button 1 is left and 2 middle; any other number is treated as right.
std::uintptr_t ButtonFlag(int button) {
    switch (button) {
    case 1:
        return kMouseLeftButton;
    case 2:
        return kMouseMiddleButton;
    default:
        return kMouseRightButton;
    }
}

// Depends on each button's down, up and double-click messages being consecutive, so a right double
// click is kMessageRightButtonDown + 2.
std::uint32_t ButtonMessage(int button, int kind) {
    // kind: 0 down, 1 up, 2 double click
    std::uint32_t first = button == 1   ? kMessageLeftButtonDown
                          : button == 2 ? kMessageMiddleButtonDown
                                        : kMessageRightButtonDown;
    return first + kind;
}

} // namespace

// Walks from the window up through its parents while it is a child; a missing window is also
// refused.
bool InputRouter::Accepts(WindowHandle window) {
    // A disabled window, or one inside a disabled window, takes no input.
    for (WindowRecord* record = system_.Find(window); record;
         record = record->IsChild() ? system_.Find(record->parent) : nullptr) {
        if (!record->enabled) {
            return false;
        }
    }
    return system_.Find(window) != nullptr;
}

// A live capture window gets all pointer input, enabled or not, with the point converted through
// screen coordinates: client (5,5) in a window at screen (100,100) with the capture's origin at
// (90,80) becomes (15,25).
bool InputRouter::Target(WindowHandle window, Point client, WindowHandle* target, Point* point) {
    WindowHandle capture = system_.capture();
    if (capture && capture != window && system_.Find(capture)) {
        Point screen = system_.ClientToScreen(window, client);
        Point origin = system_.ClientToScreen(capture, Point{0, 0});
        *target = capture;
        *point = Point{screen.x - origin.x, screen.y - origin.y};
        return true;
    }
    *target = window;
    *point = client;
    return Accepts(window);
}

void InputRouter::Button(WindowHandle window, int button, bool pressed, Point client,
                         std::uintptr_t modifiers, std::int64_t time_ms) {
    WindowHandle target;
    Point point;
    if (!Target(window, client, &target, &point)) {
        return;
    }
    std::uintptr_t flag = ButtonFlag(button);
    // Updated before building wparam, so a press's wparam includes its own button and a release's
    // wparam no longer does.
    buttons_ = pressed ? (buttons_ | flag) : (buttons_ & ~flag);
    std::uintptr_t wparam = buttons_ | modifiers;
    std::intptr_t lparam = MakeMouseParam(point.x, point.y);
    // A release needs no double-click, parent or focus handling.
    if (!pressed) {
        system_.Call(target, ButtonMessage(button, 1), wparam, lparam);
        return;
    }
    // A double needs the same target and button within double_click_ms_ and within
    // double_click_distance_ on each axis. With a 500 ms limit, presses at 1000 and 1400 make a
    // double; a third at 1700 is compared with a record marked invalid, so it counts as a single
    // press.
    bool is_double = last_click_.valid && last_click_.window == target &&
                     last_click_.button == button &&
                     time_ms - last_click_.time_ms <= double_click_ms_ &&
                     std::abs(point.x - last_click_.point.x) <= double_click_distance_ &&
                     std::abs(point.y - last_click_.point.y) <= double_click_distance_;
    // The click after a double click starts a new pair.
    last_click_ = LastClick{target, button, time_ms, point, !is_double};

    WindowRecord* record = system_.Find(target);
    // The double-click message is sent only to windows that opted in; others get a second plain
    // down message.
    bool wants_double = record && record->double_clicks;
    // Ancestors hear of presses in their children (Win32 parent notification).
    WindowHandle child = target;
    // Each ancestor gets the press message and the point in its own client coordinates, nearest
    // parent first.
    for (WindowRecord* r = record; r && r->IsChild(); r = system_.Find(r->parent)) {
        Point screen = system_.ClientToScreen(target, point);
        Point origin = system_.ClientToScreen(r->parent, Point{0, 0});
        system_.Call(r->parent, kMessageParentNotify, ButtonMessage(button, 0),
                     MakeMouseParam(screen.x - origin.x, screen.y - origin.y));
        child = r->parent;
    }
    (void)child;
    // Notification handlers may have destroyed the target.
    if (!system_.Find(target)) {
        return;
    }
    // A press moves focus to the target, backend first, then the window system's record.
    if (system_.focus() != target) {
        system_.backend().ApplyFocus(*system_.Find(target));
        system_.ChangeFocus(target);
    }
    // Focus-change handlers may have destroyed the target as well.
    if (!system_.Find(target)) {
        return;
    }
    system_.Call(target, ButtonMessage(button, is_double && wants_double ? 2 : 0), wparam, lparam);
}

void InputRouter::Motion(WindowHandle window, Point client, std::uintptr_t modifiers) {
    WindowHandle target;
    Point point;
    if (!Target(window, client, &target, &point)) {
        return;
    }
    system_.Call(target, kMessageMouseMove, buttons_ | modifiers, MakeMouseParam(point.x, point.y));
}

void InputRouter::Leave(WindowHandle window) {
    if (system_.Find(window)) {
        system_.Call(window, kMessageMouseLeave, 0, 0);
    }
}

void InputRouter::Wheel(WindowHandle window, int delta, Point client, std::uintptr_t modifiers) {
    WindowHandle target;
    Point point;
    if (!Target(window, client, &target, &point)) {
        return;
    }
    // The wheel message carries screen coordinates, not client ones.
    Point screen = system_.ClientToScreen(target, point);
    // The delta sits in the high 16 bits as a 16-bit two's-complement value, so -120 is stored as
    // 0xFF88.
    std::uintptr_t wparam = (static_cast<std::uintptr_t>(static_cast<std::uint16_t>(delta)) << 16) |
                            buttons_ | modifiers;
    system_.Call(target, kMessageMouseWheel, wparam, MakeMouseParam(screen.x, screen.y));
}

// Focus wins only within the same top-level; otherwise the event window itself gets the keys.
WindowHandle InputRouter::KeyTarget(WindowHandle window) {
    WindowHandle focus = system_.focus();
    if (focus && system_.Find(focus) && system_.TopLevelOf(focus) == system_.TopLevelOf(window)) {
        return focus;
    }
    return window;
}

void InputRouter::SendCharacters(WindowHandle target, const std::string& text,
                                 std::uint32_t message, std::intptr_t lparam) {
    // One message per byte; stops as soon as a handler destroys the target.
    for (unsigned char byte : text) {
        if (!system_.Find(target)) {
            return;
        }
        system_.Call(target, message, byte, lparam);
    }
}

void InputRouter::Key(WindowHandle window, std::uint32_t virtual_key, bool pressed, bool alt,
                      const std::string& text) {
    WindowHandle target = KeyTarget(window);
    if (!Accepts(target)) {
        return;
    }
    // Key data in Win32 style: repeat count 1 in the low bits, bit 29 for Alt, and bits 30 and 31
    // set on release.
    std::intptr_t lparam = 1;
    if (alt) {
        lparam |= 1 << 29;
    }
    if (!pressed) {
        lparam |= static_cast<std::intptr_t>(3u << 30);
    }
    // Alt combinations (and F10) are system keys, as the close shortcut expects.
    bool system_key = alt || virtual_key == kKeyF1 + 9;
    // F10 and any Alt key use the system variants; character messages follow only a press that
    // carries text.
    std::uint32_t message = pressed ? (system_key ? kMessageSystemKeyDown : kMessageKeyDown)
                                    : (system_key ? kMessageSystemKeyUp : kMessageKeyUp);
    system_.Call(target, message, virtual_key, lparam);
    if (pressed && !text.empty()) {
        SendCharacters(target, text, system_key ? kMessageSystemChar : kMessageChar, lparam);
    }
}

void InputRouter::Characters(WindowHandle window, const std::string& text, bool alt) {
    WindowHandle target = KeyTarget(window);
    if (!Accepts(target)) {
        return;
    }
    SendCharacters(target, text, alt ? kMessageSystemChar : kMessageChar,
                   alt ? (1 | (1 << 29)) : 1);
}

void InputRouter::Composition(WindowHandle window, const std::string& text) {
    WindowHandle target = KeyTarget(window);
    if (!Accepts(target)) {
        return;
    }
    // Empty text with no composition running is ignored, so the end message is not sent twice.
    if (!composing_ && text.empty()) {
        return;
    }
    // The first non-empty text starts a composition; later texts only update it, and empty text
    // ends it.
    if (!composing_) {
        composing_ = true;
        system_.Call(target, kMessageImeStartComposition, 0, 0);
    }
    // Stored before the message so the handler can read the current composition.
    composition_ = text;
    system_.Call(target, kMessageImeComposition, 0, kCompositionString);
    if (text.empty()) {
        composing_ = false;
        system_.Call(target, kMessageImeEndComposition, 0, 0);
    }
}

void InputRouter::Commit(WindowHandle window, const std::string& text) {
    WindowHandle target = KeyTarget(window);
    if (!Accepts(target)) {
        return;
    }
    if (!composing_) {
        // Text committed without a composition is plain typing.
        SendCharacters(target, text, kMessageChar, 1);
        return;
    }
    result_ = text;
    composition_.clear();
    system_.Call(target, kMessageImeComposition, 0, kCompositionResult);
    for (std::size_t i = 0; i < text.size() && system_.Find(target);) {
        unsigned char lead = static_cast<unsigned char>(text[i]);
        std::uintptr_t character = lead;
        // A lead byte from 0x81 to 0xFE is joined with the next byte into one value, e.g. 0xC4
        // 0xE3 becomes 0xC4E3; a lead byte at the very end is sent alone.
        if (lead >= 0x81 && lead <= 0xFE && i + 1 < text.size()) {
            character = (character << 8) | static_cast<unsigned char>(text[i + 1]);
            i += 2;
        } else {
            ++i;
        }
        system_.Call(target, kMessageImeChar, character, 1);
    }
    // The composition ends even if the target was destroyed part way through.
    composing_ = false;
    system_.Call(target, kMessageImeEndComposition, 0, 0);
}

} // namespace platform::window_internal
