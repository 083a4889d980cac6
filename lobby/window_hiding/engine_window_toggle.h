#pragma once

#include "platform/window/desktop.h"
#include "platform/window/window.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace lobby::window_hiding {

// The lobby's system-wide hot key Alt+L and its identifier.
constexpr int kHotKeyId = 1000;
bool RegisterHideHotKey(platform::WindowHandle mainWindow);

// Whether a window class is one of the engine's: its first 18 characters are "BASE'S GAME
// ENGINE" or "VELD'S GAME ENGINE", ignoring case (so "VELD'S GAME ENGINE." matches).
bool IsEngineWindowClass(std::string_view className);

struct ToggleDecision {
    bool show = false;
    std::vector<unsigned long> windows;
};

using LogLine = std::function<void(const std::string&)>;

// What one press does: show when the lobby's main window is not visible, else hide; it
// acts on every top-level engine window that has no owner. Logs "EnumWindows:<class>" for
// each window looked at.
ToggleDecision DecideToggle(bool lobbyVisible, const std::vector<platform::DesktopWindow>& windows,
                            const LogLine& log = {});

// Alt+L: hides, and on the next press shows, the lobby's windows and the game clients'.
// The windows it hid are remembered, since a window manager no longer lists a window once
// it has been withdrawn.
class EngineWindowToggle {
  public:
    // Shows or hides one of the program's own windows through its window system and
    // answers true; false leaves the window to the X calls used for other programs'
    // windows. A toolkit that did not hide its window itself may not show it again when
    // another client maps it.
    using OwnWindows = std::function<bool(unsigned long id, bool show)>;

    explicit EngineWindowToggle(LogLine log = {}, OwnWindows own = {})
        : log_(std::move(log)), own_(std::move(own)) {}

    // One press of the hot key; the windows touched.
    ToggleDecision Toggle(unsigned long mainWindowId);

  private:
    LogLine log_;
    OwnWindows own_;
    std::vector<unsigned long> hidden_;
};

} // namespace lobby::window_hiding
