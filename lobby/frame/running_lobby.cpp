/*
 * Finds the window of a lobby that is already running by its title, and asks the window manager to
 * bring it forward through EWMH client messages sent to the root window. main looks the window up
 * before it stops its own window system and brings it forward afterwards. BringRunningLobbyForward
 * opens its own X display connection for this; DisplayCloser closes it when the unique_ptr leaves
 * scope.
 */
#include "lobby/frame/running_lobby.h"

#include "platform/window/desktop.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <memory>
#include <thread>

namespace lobby {

namespace {

struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};

// Reads up to 64 atoms of _NET_WM_STATE. It answers false when the property cannot be read or is
// absent, and frees the returned data otherwise.
bool HasState(Display* display, Window window, Atom state) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long left = 0;
    unsigned char* data = nullptr;
    const Atom property = XInternAtom(display, "_NET_WM_STATE", False);
    if (XGetWindowProperty(display, window, property, 0, 64, False, XA_ATOM, &type, &format, &count,
                           &left, &data) != Success ||
        data == nullptr) {
        return false;
    }
    bool found = false;
    const Atom* atoms = reinterpret_cast<const Atom*>(data);
    for (unsigned long i = 0; i < count; ++i) {
        found = found || atoms[i] == state;
    }
    XFree(data);
    return found;
}

// EWMH requests about another client's state go to the root window with both substructure masks.
// Format 32 makes data.l carry the three longs.
void SendRootMessage(Display* display, Window window, const char* name, long a, long b, long c) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, name, False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = a;
    event.xclient.data.l[1] = b;
    event.xclient.data.l[2] = c;
    XSendEvent(display, DefaultRootWindow(display), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &event);
}

} // namespace

// When several windows share the title, the last one listed wins; 0 means none matched.
unsigned long FindRunningLobby(const std::string& utf8_title) {
    unsigned long found = 0;
    for (const platform::DesktopWindow& window : platform::DesktopTopLevelWindows()) {
        if (window.title == utf8_title) {
            found = window.id;
        }
    }
    return found;
}

// A zero id returns false before any display is opened.
bool BringRunningLobbyForward(unsigned long found) {
    if (found == 0) {
        return false;
    }
    std::unique_ptr<Display, DisplayCloser> display(XOpenDisplay(nullptr));
    if (!display) {
        return false;
    }
    // The window manager is still busy with the message box that just closed; asked too
    // early, it gives the focus back to whatever had it before the box.
    XSync(display.get(), False);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const Window window = static_cast<Window>(found);
    const Atom hidden = XInternAtom(display.get(), "_NET_WM_STATE_HIDDEN", False);
    if (HasState(display.get(), window, hidden)) {
        // 1 is _NET_WM_STATE_ADD in EWMH: the attention state is added to the minimised window
        // rather than removed or toggled.
        constexpr long kAdd = 1;
        SendRootMessage(
            display.get(), window, "_NET_WM_STATE", kAdd,
            static_cast<long>(XInternAtom(display.get(), "_NET_WM_STATE_DEMANDS_ATTENTION", False)),
            0);
    } else {
        constexpr long kFromPager = 2; // a request on the user's behalf
        // CurrentTime is passed as the request's timestamp.
        SendRootMessage(display.get(), window, "_NET_ACTIVE_WINDOW", kFromPager, CurrentTime, 0);
        XRaiseWindow(display.get(), window);
    }
    // Sends the queued requests out before the connection is closed on return.
    XFlush(display.get());
    return true;
}

} // namespace lobby
