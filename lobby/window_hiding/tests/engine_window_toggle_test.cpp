// Which windows Alt+L hides and shows.

#include "lobby/window_hiding/engine_window_toggle.h"

#include <gtest/gtest.h>

namespace {

using namespace lobby::window_hiding;
using platform::DesktopWindow;

// Covers exact and longer names, other cases, both prefixes, a name one character short, a changed
// 18th character, an empty name, an unrelated class, and a prefix shifted by one character, which
// fails because only the start is compared.
TEST(EngineWindowClass, TheFirstEighteenCharactersIgnoringCase) {
    struct Case {
        const char* name;
        bool engine;
    } cases[] = {
        {"VELD'S GAME ENGINE", true},   {"VELD'S GAME ENGINE.", true},
        {"veld's game engine.", true},  {"BASE'S GAME ENGINE", true},
        {"Base's Game Engine 2", true}, {"VELD'S GAME ENGIN", false},
        {"VELD'S GAME ENGINX.", false}, {"", false},
        {"Gnome-terminal", false},      {"XVELD'S GAME ENGINE", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsEngineWindowClass(c.name), c.engine) << c.name;
    }
}

// Window 2 has an owner, so it is skipped before logging; Firefox is logged but not acted on. Both
// directions act on the same windows, 1 and 3.
TEST(ToggleDecision, HidesOrShowsEngineWindowsWithoutOwners) {
    std::vector<DesktopWindow> windows = {
        {1, "VELD'S GAME ENGINE.", "lobby", false, true},
        {2, "VELD'S GAME ENGINE.", "login", true, true}, // owned by the lobby
        {3, "BASE'S GAME ENGINE", "game", false, true},
        {4, "Firefox", "web", false, true},
    };
    std::vector<std::string> log;
    ToggleDecision hide =
        DecideToggle(true, windows, [&](const std::string& l) { log.push_back(l); });
    EXPECT_FALSE(hide.show);
    EXPECT_EQ(hide.windows, (std::vector<unsigned long>{1, 3}));
    EXPECT_EQ(log,
              (std::vector<std::string>{"EnumWindows:VELD'S GAME ENGINE.",
                                        "EnumWindows:BASE'S GAME ENGINE", "EnumWindows:Firefox"}));
    // No log callback is given here, so the empty default must be tolerated.
    ToggleDecision show = DecideToggle(false, windows);
    EXPECT_TRUE(show.show);
    EXPECT_EQ(show.windows, (std::vector<unsigned long>{1, 3}));
}

} // namespace
