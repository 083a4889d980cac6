// Alt+L on a real X display: the lobby's window and a game client's window (another
// process) hide on one press and come back on the next; other programs' windows stay.

#include "lobby/window_hiding/engine_window_toggle.h"
#include "platform/process.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

namespace {

using namespace platform;
using namespace lobby::window_hiding;
using namespace std::chrono_literals;

// Lets the fixture skip instead of failing when no display is set or xdotool is absent, since
// PressAltL runs that binary.
bool HaveDisplay() {
    const char* display = std::getenv("DISPLAY");
    return display && *display && std::filesystem::exists("/usr/bin/xdotool");
}

// Polls `done`, waiting up to 10 ms for window messages and dispatching them between checks, so
// hot-key messages and X changes reach the test; false once `limit` has passed.
bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 5s) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        WaitForMessages(10ms);
        DispatchWaitingMessages();
    }
    return true;
}

bool PressAltL() {
    auto process = Process::Start("/usr/bin/xdotool", {"key", "alt+l"});
    // A process that did not start, or did not exit with status 0 within 10 s, counts as a failed
    // press.
    auto status = process ? process->Wait(10s) : std::nullopt;
    return status && status->Is(0);
}

// Whether the X window is listed and mapped.
bool Visible(unsigned long id) {
    // A window missing from the list counts as hidden, as a withdrawn window does.
    for (const DesktopWindow& window : DesktopTopLevelWindows()) {
        if (window.id == id) {
            return window.visible;
        }
    }
    return false;
}

class HotKeyE2eTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!HaveDisplay()) {
            GTEST_SKIP() << "needs an X display and xdotool (scripts/with-display.sh)";
        }
        ASSERT_TRUE(StartWindowSystem(Backend::Gtk));
        // The lobby's class counts each hot-key message carrying kHotKeyId and toggles for the
        // window that received it; every other message goes to the default procedure.
        RegisterWindowClass(WindowClass{
            "VELD'S GAME ENGINE.",
            [this](WindowHandle w, std::uint32_t message, std::uintptr_t wp, std::intptr_t lp) {
                if (message == kMessageHotKey && wp == static_cast<std::uintptr_t>(kHotKeyId)) {
                    ++presses_;
                    toggle_.Toggle(DesktopIdOf(w));
                    return MessageResult{0};
                }
                return DefaultWindowProcedure(w, message, wp, lp);
            }});
        // A class outside the engine prefixes, so the test can check that other programs' windows
        // stay visible.
        RegisterWindowClass(WindowClass{"OtherProgram", DefaultWindowProcedure});
    }
    void TearDown() override {
        // Runs even when SetUp skipped or an assertion failed: the client process is killed, then
        // the window system is stopped only if it started.
        if (client_) {
            client_->Kill();
        }
        if (WindowSystemRunning()) {
            StopWindowSystem();
        }
    }

    // A game client of another process; its X window id.
    unsigned long StartGameClient() {
        // The client writes its window id to this per-process file; the pump keeps rereading it
        // until a nonzero id appears and that window is mapped.
        std::string out = (std::filesystem::temp_directory_path() /
                           ("hotkey_client_" + std::to_string(::getpid())))
                              .string();
        // Removing a leftover file first keeps an id from an earlier run from being read.
        std::filesystem::remove(out);
        // The client uses the BASE prefix while the lobby uses VELD, so both entries of the class
        // table are exercised.
        client_ = Process::Start(ENGINE_CLASS_WINDOW_PATH, {"BASE'S GAME ENGINE", out});
        unsigned long id = 0;
        PumpUntil([&] {
            std::ifstream(out) >> id;
            return id != 0 && Visible(id);
        });
        std::filesystem::remove(out);
        return id;
    }

    WindowHandle Show(const char* className, Rect rect) {
        WindowHandle w = CreateWindow(WindowCreation{className, "w", kStyleVisible, rect, nullptr});
        // Waits until the window has an X id and is mapped, so every later visibility check starts
        // from a shown window.
        EXPECT_TRUE(PumpUntil([&] { return DesktopIdOf(w) != 0 && Visible(DesktopIdOf(w)); }));
        return w;
    }

    // The lobby's own window goes through its window system, as the lobby does it.
    EngineWindowToggle toggle_{{}, [this](unsigned long id, bool show) {
                                   // Only the lobby's window is claimed; the game client's and any
                                   // other id answer false and go to the X calls.
                                   if (!lobby_ || id != DesktopIdOf(lobby_)) {
                                       return false;
                                   }
                                   ++own_calls_;
                                   ShowWindow(lobby_, show ? ShowMode::Show : ShowMode::Hide);
                                   return true;
                               }};
    WindowHandle lobby_ = nullptr;
    int own_calls_ = 0;
    int presses_ = 0;
    std::optional<Process> client_;
};

TEST_F(HotKeyE2eTest, AltLHidesAndShowsTheLobbyAndGameClientsOnly) {
    // Stored in lobby_ as well, so the OwnWindows callback can recognise this window.
    WindowHandle lobby = lobby_ = Show("VELD'S GAME ENGINE.", Rect{40, 40, 440, 340});
    WindowHandle other = Show("OtherProgram", Rect{460, 40, 560, 140});
    unsigned long game = StartGameClient();
    ASSERT_NE(game, 0u);
    unsigned long lobbyId = DesktopIdOf(lobby), otherId = DesktopIdOf(other);
    ASSERT_TRUE(RegisterHideHotKey(lobby));

    ASSERT_TRUE(PressAltL());
    ASSERT_TRUE(PumpUntil([&] { return !Visible(lobbyId) && !Visible(game); }));
    // Exactly one hot-key message reached the window procedure for one xdotool press.
    EXPECT_EQ(presses_, 1);
    EXPECT_TRUE(Visible(otherId));

    ASSERT_TRUE(PressAltL());
    ASSERT_TRUE(PumpUntil([&] { return Visible(lobbyId) && Visible(game); }));
    EXPECT_EQ(presses_, 2);
    // One hide and one show went through the window system for the lobby window rather than
    // through the X calls.
    EXPECT_EQ(own_calls_, 2);
    EXPECT_TRUE(Visible(otherId));
    // Once more each way: a window hidden by the hot key always comes back.
    ASSERT_TRUE(PressAltL());
    ASSERT_TRUE(PumpUntil([&] { return !Visible(lobbyId) && !Visible(game); }));
    ASSERT_TRUE(PressAltL());
    ASSERT_TRUE(PumpUntil([&] { return Visible(lobbyId) && Visible(game); }));
    // Succeeds only while the registration made above is still in place.
    EXPECT_TRUE(UnregisterHotKey(lobby, kHotKeyId));
}

} // namespace
