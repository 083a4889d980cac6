/*
 * Helpers that let an end-to-end test find xdotool, check that a display is usable, send real
 * pointer and keyboard actions through it, and wait on the window system's own loop for the
 * results. Each action helper gives false when an xdotool run cannot start, takes more than ten
 * seconds or exits non-zero, so tests can assert on it. PumpUntil is the single waiting loop that
 * Pump and WaitMapped build on.
 */
#pragma once

#include "platform/process.h"
#include "platform/window/desktop.h"
#include "platform/window/gtk_native.h"
#include "platform/window/window.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// Real X input for end-to-end tests: xdotool drives the pointer and keyboard of the
// display (an Xvfb from scripts/with-display.sh), and the test pumps its own loop until
// the messages arrive.
namespace platform::test {

// Looks in two fixed install locations in order; an empty result means xdotool was not found,
// which DisplayAvailable treats as no usable display.
inline std::string XdotoolPath() {
    for (const char* candidate : {"/usr/bin/xdotool", "/usr/local/bin/xdotool"}) {
        if (std::filesystem::exists(candidate)) {
            return candidate;
        }
    }
    return {};
}

inline bool DisplayAvailable() {
    const char* display = std::getenv("DISPLAY");
    return display && *display && !XdotoolPath().empty();
}

// Waits at most ten seconds for the process to exit; a failed start, a timeout (no status) or any
// exit code other than 0 all give false.
inline bool Xdotool(const std::vector<std::string>& arguments) {
    auto process = Process::Start(XdotoolPath(), arguments);
    if (!process) {
        return false;
    }
    auto status = process->Wait(std::chrono::seconds(10));
    return status && status->Is(0);
}

// Tests `done` before every round, so a condition that already holds returns true without pumping;
// the deadline is only checked between rounds of at most 10 ms waiting plus dispatching.
inline bool PumpUntil(const std::function<bool()>& done,
                      std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        WaitForMessages(std::chrono::milliseconds(10));
        DispatchWaitingMessages();
    }
    return true;
}

// The condition is never true, so this always pumps for the whole duration and drops the false
// result.
inline void Pump(std::chrono::milliseconds duration) {
    PumpUntil([] { return false; }, duration);
}

// Waits until the window is mapped on the display.
inline bool WaitMapped(WindowHandle window) {
    return PumpUntil([&] {
        GtkWidget* client = GtkClientContainer(window);
        return client && gtk_widget_get_mapped(client);
    });
}

// The click runs only if the pointer move succeeded; with repeat above 1, xdotool leaves 60 ms
// between the clicks.
inline bool ClickAt(Point screen, int button = 1, int repeat = 1) {
    return Xdotool({"mousemove", std::to_string(screen.x), std::to_string(screen.y)}) &&
           Xdotool({"click", "--repeat", std::to_string(repeat), "--delay", "60",
                    std::to_string(button)});
}

// Integer division rounds down: a rect with left 10 and width 101 gives x = 10 + 50 = 60.
inline Point CentreOf(WindowHandle window) {
    Rect rect = WindowRect(window);
    return Point{rect.left + rect.Width() / 2, rect.top + rect.Height() / 2};
}

// An id of 0 means there is no desktop window to focus, and xdotool is then not run; --sync makes
// xdotool wait until the focus change has happened.
inline bool FocusOnDisplay(WindowHandle window) {
    unsigned long id = DesktopIdOf(window);
    return id != 0 && Xdotool({"windowfocus", "--sync", std::to_string(id)});
}

} // namespace platform::test
