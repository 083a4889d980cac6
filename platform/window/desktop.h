#pragma once

#include "platform/window/window.h"

#include <cstdint>
#include <string>
#include <vector>

// The desktop beyond our own windows: system-wide hot keys and the top-level windows of
// every program on the display, found by their X class.
namespace platform {

// Posts kMessageHotKey (wParam = id, lParam = modifiers + key * 65536) to `window` when
// the key is pressed anywhere on the display, whatever Caps Lock and Num Lock are. False
// when another program holds the key. Modifiers are kModifier* bits.
bool RegisterHotKey(WindowHandle window, int id, std::uint32_t modifiers,
                    std::uint32_t virtual_key);
bool UnregisterHotKey(WindowHandle window, int id);

struct DesktopWindow {
    unsigned long id = 0;   // the X window
    std::string class_name; // the class part of WM_CLASS (UTF-8 as set)
    std::string title;      // UTF-8
    bool has_owner = false; // WM_TRANSIENT_FOR set
    bool visible = false;
};

// Every top-level window of every program, in stacking order, bottom first.
std::vector<DesktopWindow> DesktopTopLevelWindows();
// Shows or hides another program's top-level window.
bool ShowDesktopWindow(unsigned long id, bool show);
// The X window of one of our top-level windows (0 when it has none yet).
unsigned long DesktopIdOf(WindowHandle window);

} // namespace platform
