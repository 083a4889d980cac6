/*
 * Gives the process global hot keys on X11: each registration grabs its key on the root window,
 * and a GDK filter turns matching presses into posted kMessageHotKey messages. Under the headless
 * backend keys are only recorded. It also lists other clients' top-level windows, shows or
 * withdraws them by X id, and maps an own window to its X id. X errors from foreign windows are
 * caught with GDK error traps.
 */
#include "platform/window/desktop.h"
#include "platform/window/gtk_native.h"
#include "platform/window/window_system.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <X11/keysym.h>

#include <algorithm>
#include <vector>

namespace platform {

namespace {

// `code` and `mask` are the X keycode and modifier mask that were grabbed; `code` is 0 for a key
// recorded under the headless backend.
struct HotKey {
    WindowHandle window;
    int id;
    std::uint32_t modifiers;
    std::uint32_t virtual_key;
    KeyCode code;
    unsigned int mask;
};

// The registered keys of this process (main thread only).
std::vector<HotKey>& HotKeys() {
    static std::vector<HotKey> keys;
    return keys;
}
// The root filter is added once, on the first successful grab, and stays installed.
bool g_filter_installed = false;

// Null when GDK has no default display or the display is not X11.
Display* XDisplay() {
    GdkDisplay* display = gdk_display_get_default();
    return display && GDK_IS_X11_DISPLAY(display) ? GDK_DISPLAY_XDISPLAY(display) : nullptr;
}

// Letters map to lowercase keysyms. 0x70 to 0x87 map to F1 to F24, so 0x72 gives XK_F3. Any other
// unlisted key gives NoSymbol, and registration fails.
KeySym KeySymOf(std::uint32_t key) {
    if (key >= 'A' && key <= 'Z') {
        return XK_a + (key - 'A');
    }
    if (key >= '0' && key <= '9') {
        return XK_0 + (key - '0');
    }
    if (key >= 0x70 && key <= 0x87) {
        return XK_F1 + (key - 0x70);
    }
    switch (key) {
    case kKeySpace:
        return XK_space;
    case kKeyReturn:
        return XK_Return;
    case kKeyEscape:
        return XK_Escape;
    case kKeyTab:
        return XK_Tab;
    case kKeyHome:
        return XK_Home;
    case kKeyEnd:
        return XK_End;
    case kKeyInsert:
        return XK_Insert;
    case kKeyDelete:
        return XK_Delete;
    default:
        return NoSymbol;
    }
}

// Never sets Mod4Mask, so a press with Mod4 held matches no hot key in OnRootEvent.
unsigned int MaskOf(std::uint32_t modifiers) {
    unsigned int mask = 0;
    if (modifiers & kModifierAlt) {
        mask |= Mod1Mask;
    }
    if (modifiers & kModifierControl) {
        mask |= ControlMask;
    }
    if (modifiers & kModifierShift) {
        mask |= ShiftMask;
    }
    return mask;
}

// Caps Lock and Num Lock must not stop the key: grab every combination of them.
constexpr unsigned int kLockVariants[] = {0, LockMask, Mod2Mask, LockMask | Mod2Mask};
constexpr unsigned int kIgnoredLocks = LockMask | Mod2Mask;

// Caps Lock and Num Lock are stripped, then the keycode and the Alt, Control, Shift and Mod4 bits
// must match exactly. The first match is posted with the id in wparam and `modifiers |
// (virtual_key << 16)` in lparam; virtual key 0x4B gives 0x4B0000 plus the modifier bits. The
// event is removed so GDK does not handle it further.
GdkFilterReturn OnRootEvent(GdkXEvent* native, GdkEvent*, gpointer) {
    auto* event = static_cast<XEvent*>(native);
    if (event->type != KeyPress) {
        return GDK_FILTER_CONTINUE;
    }
    unsigned int state = event->xkey.state & ~kIgnoredLocks;
    for (const HotKey& key : HotKeys()) {
        if (key.code == event->xkey.keycode &&
            key.mask == (state & (Mod1Mask | ControlMask | ShiftMask | Mod4Mask))) {
            PostMessage(key.window, kMessageHotKey, static_cast<std::uintptr_t>(key.id),
                        static_cast<std::intptr_t>(key.modifiers | (key.virtual_key << 16)));
            return GDK_FILTER_REMOVE;
        }
    }
    return GDK_FILTER_CONTINUE;
}

// XSync makes errors from the grabs, such as BadAccess when another client already holds the
// combination, arrive inside the trap. True only if no X error occurred for any of the four
// variants.
bool Grab(Display* display, KeyCode code, unsigned int mask, bool grab) {
    GdkDisplay* gdk_display = gdk_display_get_default();
    gdk_x11_display_error_trap_push(gdk_display);
    Window root = DefaultRootWindow(display);
    for (unsigned int variant : kLockVariants) {
        if (grab) {
            XGrabKey(display, code, mask | variant, root, False, GrabModeAsync, GrabModeAsync);
        } else {
            XUngrabKey(display, code, mask | variant, root);
        }
    }
    XSync(display, False);
    return gdk_x11_display_error_trap_pop(gdk_display) == 0;
}

// The length is counted in 32-bit units, so at most 4096 bytes are read. Only 8-bit data is taken;
// anything else gives an empty string.
std::string TextProperty(Display* display, Window window, const char* name, Atom type) {
    Atom property = XInternAtom(display, name, False);
    Atom actual = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string text;
    if (XGetWindowProperty(display, window, property, 0, 1024, False, type, &actual, &format,
                           &count, &after, &data) == Success &&
        data) {
        if (format == 8) {
            text.assign(reinterpret_cast<char*>(data), count);
        }
        XFree(data);
    }
    return text;
}

// True when the window has a WM_CLASS hint. Only the class part is returned, and both strings are
// freed.
bool HasClass(Display* display, Window window, std::string* class_name) {
    XClassHint hint{};
    if (!XGetClassHint(display, window, &hint)) {
        return false;
    }
    if (hint.res_class) {
        *class_name = hint.res_class;
        XFree(hint.res_class);
    }
    if (hint.res_name) {
        XFree(hint.res_name);
    }
    return true;
}

// The window that `window` names as the window manager's check window, or 0.
Window SupportingWindow(Display* display, Window window) {
    Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    Atom actual = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    Window named = 0;
    if (XGetWindowProperty(display, window, check, 0, 1, False, XA_WINDOW, &actual, &format, &count,
                           &after, &data) == Success &&
        data && format == 32 && count == 1) {
        named = static_cast<Window>(*reinterpret_cast<unsigned long*>(data));
    }
    if (data) {
        XFree(data);
    }
    return named;
}

// A window manager that has exited (or crashed) leaves its client list on the root, where it
// no longer follows new windows; only a manager whose check window still names itself is
// running. Called inside an error trap: the named window may be gone.
bool WindowManagerRuns(Display* display) {
    Window named = SupportingWindow(display, DefaultRootWindow(display));
    return named != 0 && SupportingWindow(display, named) == named;
}

// Client windows: the managed list when a running window manager keeps one, otherwise the
// root's children (or, under a reparenting manager without the list, their first child with a
// class).
std::vector<Window> ClientWindows(Display* display) {
    std::vector<Window> windows;
    Window root = DefaultRootWindow(display);
    Atom list = XInternAtom(display, "_NET_CLIENT_LIST_STACKING", False);
    Atom actual = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (WindowManagerRuns(display) &&
        XGetWindowProperty(display, root, list, 0, 65536, False, XA_WINDOW, &actual, &format,
                           &count, &after, &data) == Success &&
        data && format == 32) {
        auto* ids = reinterpret_cast<unsigned long*>(data);
        windows.assign(ids, ids + count);
        XFree(data);
        return windows;
    }
    if (data) {
        XFree(data);
    }
    Window root_return = 0, parent_return = 0;
    Window* children = nullptr;
    unsigned int child_count = 0;
    if (!XQueryTree(display, root, &root_return, &parent_return, &children, &child_count)) {
        return windows;
    }
    for (unsigned int i = 0; i < child_count; ++i) {
        std::string class_name;
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display, children[i], &attributes) ||
            attributes.override_redirect) {
            continue;
        }
        if (HasClass(display, children[i], &class_name)) {
            windows.push_back(children[i]);
            continue;
        }
        Window r = 0, p = 0;
        Window* inner = nullptr;
        unsigned int inner_count = 0;
        if (XQueryTree(display, children[i], &r, &p, &inner, &inner_count)) {
            for (unsigned int j = 0; j < inner_count; ++j) {
                if (HasClass(display, inner[j], &class_name)) {
                    windows.push_back(inner[j]);
                    break;
                }
            }
            if (inner) {
                XFree(inner);
            }
        }
    }
    if (children) {
        XFree(children);
    }
    return windows;
}

} // namespace

// A second registration of the same window and id is refused. Under the headless backend the key
// is only recorded, so registration succeeds without X.
bool RegisterHotKey(WindowHandle window, int id, std::uint32_t modifiers,
                    std::uint32_t virtual_key) {
    if (!IsWindow(window)) {
        return false;
    }
    auto& keys = HotKeys();
    if (std::any_of(keys.begin(), keys.end(),
                    [&](const HotKey& k) { return k.window == window && k.id == id; })) {
        return false;
    }
    if (CurrentBackend() == Backend::Headless) {
        keys.push_back(HotKey{window, id, modifiers, virtual_key, 0, MaskOf(modifiers)});
        return true;
    }
    Display* display = XDisplay();
    KeySym symbol = KeySymOf(virtual_key);
    if (!display || symbol == NoSymbol) {
        return false;
    }
    KeyCode code = XKeysymToKeycode(display, symbol);
    unsigned int mask = MaskOf(modifiers);
    if (code == 0 || !Grab(display, code, mask, true)) {
        // Ungrabs every variant to undo any that did succeed before the failure.
        Grab(display, code, mask, false);
        return false;
    }
    if (!g_filter_installed) {
        gdk_window_add_filter(gdk_get_default_root_window(), OnRootEvent, nullptr);
        g_filter_installed = true;
    }
    keys.push_back(HotKey{window, id, modifiers, virtual_key, code, mask});
    return true;
}

// Under the Gtk backend with an X display the grab is released; otherwise the entry is only
// removed.
bool UnregisterHotKey(WindowHandle window, int id) {
    auto& keys = HotKeys();
    auto found = std::find_if(keys.begin(), keys.end(),
                              [&](const HotKey& k) { return k.window == window && k.id == id; });
    if (found == keys.end()) {
        return false;
    }
    if (CurrentBackend() == Backend::Gtk) {
        if (Display* display = XDisplay()) {
            Grab(display, found->code, found->mask, false);
        }
    }
    keys.erase(found);
    return true;
}

// Only the Gtk backend on X11 returns entries. The whole scan runs in one trap whose errors are
// ignored, because listed windows may vanish mid-scan. Windows without WM_CLASS are skipped.
std::vector<DesktopWindow> DesktopTopLevelWindows() {
    std::vector<DesktopWindow> result;
    Display* display = CurrentBackend() == Backend::Gtk ? XDisplay() : nullptr;
    if (!display) {
        return result;
    }
    GdkDisplay* gdk_display = gdk_display_get_default();
    gdk_x11_display_error_trap_push(gdk_display);
    Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    for (Window window : ClientWindows(display)) {
        DesktopWindow entry;
        entry.id = window;
        if (!HasClass(display, window, &entry.class_name)) {
            continue;
        }
        entry.title = TextProperty(display, window, "_NET_WM_NAME", utf8);
        Window owner = 0;
        // WM_TRANSIENT_FOR naming a window marks it as owned.
        entry.has_owner = XGetTransientForHint(display, window, &owner) && owner != 0;
        XWindowAttributes attributes;
        // IsViewable needs the window and all its ancestors to be mapped.
        entry.visible = XGetWindowAttributes(display, window, &attributes) &&
                        attributes.map_state == IsViewable;
        result.push_back(std::move(entry));
    }
    gdk_x11_display_error_trap_pop_ignored(gdk_display);
    return result;
}

// Showing maps and raises the window. Returns false when the backend is not Gtk on X11, or when X
// reports an error, such as an id that no longer exists.
bool ShowDesktopWindow(unsigned long id, bool show) {
    Display* display = CurrentBackend() == Backend::Gtk ? XDisplay() : nullptr;
    if (!display) {
        return false;
    }
    GdkDisplay* gdk_display = gdk_display_get_default();
    gdk_x11_display_error_trap_push(gdk_display);
    if (show) {
        XMapRaised(display, id);
    } else {
        // Withdrawing tells a window manager too; without one it is a plain unmap.
        XWithdrawWindow(display, id, DefaultScreen(display));
    }
    XSync(display, False);
    return gdk_x11_display_error_trap_pop(gdk_display) == 0;
}

// 0 when the backend is not Gtk, the window has no shell widget, or the widget has no GdkWindow
// yet.
unsigned long DesktopIdOf(WindowHandle window) {
    GtkWidget* shell = CurrentBackend() == Backend::Gtk ? GtkShellOf(window) : nullptr;
    GdkWindow* gdk_window = shell ? gtk_widget_get_window(shell) : nullptr;
    return gdk_window ? GDK_WINDOW_XID(gdk_window) : 0;
}

} // namespace platform

namespace platform::window_internal {

bool X11DisplayInUse() {
    return XDisplay() != nullptr;
}

// True when the window manager lists _NET_WM_STATE_HIDDEN among its supported hints.
bool X11HasWindowManager() {
    GdkScreen* screen = gdk_screen_get_default();
    return screen && gdk_x11_screen_supports_net_wm_hint(
                         screen, gdk_atom_intern_static_string("_NET_WM_STATE_HIDDEN"));
}

} // namespace platform::window_internal
