/*
 * Decides and carries out the Alt+L toggle. DecideToggle picks the owner-less top-level windows
 * whose class starts with one of the engine prefixes, and sets show to the opposite of the lobby's
 * visibility. EngineWindowToggle::Toggle reads a fresh window list, adds the ids it hid earlier
 * when showing, and shows or hides each window. The OwnWindows callback gets the first chance at
 * every window, and ShowDesktopWindow handles the rest. hidden_ is shared between presses, so only
 * a hide done through this object can be undone by its next show.
 */
#include "lobby/window_hiding/engine_window_toggle.h"

#include "platform/window/messages.h"

#include <strings.h>

#include <algorithm>

namespace lobby::window_hiding {
namespace {

// The length of both class names below; only this many leading characters are compared, so any
// suffix is accepted.
constexpr std::size_t kClassPrefixLength = 18;
constexpr const char* kEngineClasses[] = {"BASE'S GAME ENGINE", "VELD'S GAME ENGINE"};

} // namespace

bool RegisterHideHotKey(platform::WindowHandle mainWindow) {
    return platform::RegisterHotKey(mainWindow, kHotKeyId, platform::kModifierAlt, 'L');
}

bool IsEngineWindowClass(std::string_view className) {
    if (className.size() < kClassPrefixLength) {
        return false;
    }
    // Copied so strcasecmp gets a terminated string of exactly 18 characters; e.g. "veld's game
    // engine." becomes "veld's game engine" and matches.
    std::string prefix(className.substr(0, kClassPrefixLength));
    return std::any_of(
        std::begin(kEngineClasses), std::end(kEngineClasses),
        [&](const char* engine) { return ::strcasecmp(prefix.c_str(), engine) == 0; });
}

ToggleDecision DecideToggle(bool lobbyVisible, const std::vector<platform::DesktopWindow>& windows,
                            const LogLine& log) {
    ToggleDecision decision;
    decision.show = !lobbyVisible;
    for (const platform::DesktopWindow& window : windows) {
        if (window.has_owner) {
            continue;
        }
        if (log) {
            log("EnumWindows:" + window.class_name);
        }
        if (IsEngineWindowClass(window.class_name)) {
            decision.windows.push_back(window.id);
        }
    }
    return decision;
}

ToggleDecision EngineWindowToggle::Toggle(unsigned long mainWindowId) {
    std::vector<platform::DesktopWindow> windows = platform::DesktopTopLevelWindows();
    bool lobbyVisible = std::any_of(windows.begin(), windows.end(), [&](const auto& window) {
        return window.id == mainWindowId && window.visible;
    });
    ToggleDecision decision = DecideToggle(lobbyVisible, windows, log_);
    if (decision.show) {
        // A withdrawn window may be missing from the fresh list, so the remembered ids are added,
        // each at most once; e.g. list {1} with hidden_ {1, 3} gives {1, 3}.
        for (unsigned long id : hidden_) {
            if (std::find(decision.windows.begin(), decision.windows.end(), id) ==
                decision.windows.end()) {
                decision.windows.push_back(id);
            }
        }
        hidden_.clear();
    } else {
        hidden_.insert(hidden_.end(), decision.windows.begin(), decision.windows.end());
    }
    for (unsigned long id : decision.windows) {
        // The callback is tried first; the X call acts only when there is no callback or it
        // answers false.
        if (!own_ || !own_(id, decision.show)) {
            platform::ShowDesktopWindow(id, decision.show);
        }
    }
    return decision;
}

} // namespace lobby::window_hiding
