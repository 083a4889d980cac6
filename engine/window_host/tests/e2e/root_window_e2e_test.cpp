/*
 * End-to-end tests that drive real engine windows on an X display, using input sent through
 * xdotool. ProbeApp builds one InputProbe element that covers a root window except for a strip on
 * its right. The probe counts the enter, leave and left-button events routed to it, and how many
 * arrived while the receiving thread did not hold the window's lock. Each test starts a threaded
 * frame loop and then pumps messages until a counter reaches its mark. The second test checks that
 * Alt+F4 consults CanClose and closes the window only when CanClose answers 1.
 */
#include "engine/window_host/base_app.h"
#include "engine/window_host/root_window.h"
#include "platform/window/tests/x_input.h"
#include "platform/window/window.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

using namespace engine;

namespace {

// An element that records the input the tree routes to it, and whether the window's lock
// was held when it arrived.
class InputProbe : public Element {
  public:
    // Count dereferences this pointer, so it must be set before any input arrives; CreateInterface
    // sets it before adding the element to the tree.
    RootWindow* root = nullptr;
    std::atomic<int> enters{0};
    std::atomic<int> leaves{0};
    std::atomic<int> left_buttons{0};
    // Counts the events that arrived while the lock was not held by the thread delivering them;
    // the threaded test expects this to stay 0.
    std::atomic<int> unlocked{0};

    void OnMouseEnter() override { Count(enters); }
    void OnMouseLeave() override { Count(leaves); }
    void OnLeftButton(int, int, MouseAction) override { Count(left_buttons); }
    bool Draw(int x, int y, int width, int height) override {
        GetRoot()->GetPainter()->FillRect(nullptr, Rect{x, y, width, height}, 0xFF305070);
        return true;
    }

  private:
    void Count(std::atomic<int>& counter) {
        ++counter;
        unlocked += !root->LockHeldByThisThread();
    }
};

class ProbeApp : public BaseApp {
  public:
    InputProbe* probe = nullptr;
    std::atomic<int> close_asked{0};
    std::atomic<int> can_close{0};

    // The probe covers the window but for a strip on the right, where the tests put a
    // native child window.
    int CreateInterface(RootWindow* root) override {
        auto element = std::make_unique<InputProbe>();
        element->root = root;
        // The probe sits at 0,0 and is kStrip narrower than the window. For the 300x200 room this
        // gives a 200x200 probe, leaving x 200 to 300 for the native child, whose rect is
        // {200,0,300,200}.
        element->Create("probe", root->Width() - kStrip, root->Height(), nullptr);
        probe = root->AddChild(std::move(element), 0, 0);
        return 1;
    }
    int CanClose(RootWindow*) override {
        ++close_asked;
        // Answers whatever the test stored last, and close_asked counts each call so the test can
        // wait for it.
        return can_close.load();
    }
    static constexpr int kStrip = 100;
};

class EngineWindowsOnX : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!platform::test::DisplayAvailable()) {
            GTEST_SKIP() << "needs an X display and xdotool (scripts/with-display.sh)";
        }
        ASSERT_TRUE(platform::StartWindowSystem(platform::Backend::Gtk));
        EngineInitRecord record;
        record.no_log = 1;
        ASSERT_EQ(app_.EngineInit(nullptr, record), 1);
        // A class with the default procedure, so tests can make plain host windows that are not
        // engine windows.
        platform::RegisterWindowClass(
            platform::WindowClass{"PlainHost", &platform::DefaultWindowProcedure});
    }
    void TearDown() override {
        // Release only runs when the window system is up; a skipped SetUp never started it.
        if (platform::WindowSystemRunning()) {
            EngineRelease();
            platform::StopWindowSystem();
        }
    }
    platform::WindowHandle Plain(platform::Rect rect, platform::WindowHandle parent,
                                 std::uint32_t style) {
        return platform::CreateWindow(platform::WindowCreation{
            "PlainHost", "host", style | platform::kStyleVisible, rect, parent});
    }
    static platform::Point OnScreen(platform::WindowHandle window, int x, int y) {
        return platform::ClientToScreen(window, platform::Point{x, y});
    }
    static bool MoveTo(platform::Point screen) {
        return platform::test::Xdotool(
            {"mousemove", std::to_string(screen.x), std::to_string(screen.y)});
    }

    ProbeApp app_;
};

TEST_F(EngineWindowsOnX, RealInputReachesAThreadedWindowsTreeUnderItsLock) {
    // A room-like child engine window with its own frame thread inside a lobby window, and
    // a native child window over the right strip of the room.
    platform::WindowHandle lobby = Plain(platform::Rect{40, 40, 440, 340}, nullptr, 0);
    ASSERT_TRUE(lobby);
    platform::WindowHandle room = CreateRootWindow("room", 300, 200, kRootChild, lobby);
    ASSERT_NE(room, nullptr);
    platform::MoveWindow(room, platform::Rect{20, 20, 320, 220});
    platform::ShowWindow(room, platform::ShowMode::Show);
    // A threaded run: the tree is drawn on the frame thread while input arrives on the main
    // thread, which is the case the lock check in Count covers.
    ASSERT_EQ(RunRootWindow(room, 1, 0, 30, 1), 1);
    platform::WindowHandle strip =
        Plain(platform::Rect{200, 0, 300, 200}, room, platform::kStyleChild);
    ASSERT_TRUE(strip);
    // The native child must be on screen before the pointer moves onto it, or the move would land
    // on the probe.
    ASSERT_TRUE(platform::test::WaitMapped(strip));
    platform::test::Pump(std::chrono::milliseconds(200));
    InputProbe* probe = app_.probe;
    ASSERT_NE(probe, nullptr);

    // The point 60,60 lies inside the probe, left of x 200.
    ASSERT_TRUE(MoveTo(OnScreen(room, 60, 60)));
    ASSERT_TRUE(platform::test::PumpUntil([&] { return probe->enters.load() >= 1; }));
    ASSERT_TRUE(platform::test::ClickAt(OnScreen(room, 80, 70)));
    // Press and release: at least a down and an up or click.
    ASSERT_TRUE(platform::test::PumpUntil([&] { return probe->left_buttons.load() >= 2; }));
    // The pointer moves straight onto the native child: the element under it is left.
    ASSERT_TRUE(MoveTo(OnScreen(room, 250, 100)));
    // The point 250,100 lies inside the native strip.
    EXPECT_TRUE(platform::test::PumpUntil([&] { return probe->leaves.load() >= 1; }));
    // Every counted event arrived with the lock held by the receiving thread.
    EXPECT_EQ(probe->unlocked.load(), 0);
    EXPECT_EQ(DestroyRootWindow(room), 1);
}

TEST_F(EngineWindowsOnX, AltF4OnAnEngineWindowAsksCanClose) {
    platform::WindowHandle window = CreateRootWindow(
        "closable", 300, 200, kRootCaption | kRootSystemMenu | kRootMinimiseBox, nullptr);
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(RunRootWindow(window, 1, 0, 30, 1), 1);
    ASSERT_TRUE(platform::test::WaitMapped(window));
    ASSERT_TRUE(platform::test::FocusOnDisplay(window));
    platform::SetFocus(window);
    platform::test::Pump(std::chrono::milliseconds(100));

    struct Attempt {
        int answer;
        bool still_open;
    };
    // The first press is refused and the window must stay; the second is accepted and the window
    // must be gone.
    const Attempt attempts[] = {{0, true}, {1, false}};
    int asked = 0;
    for (const Attempt& attempt : attempts) {
        SCOPED_TRACE(attempt.answer);
        app_.can_close = attempt.answer;
        ASSERT_TRUE(platform::test::Xdotool({"key", "alt+F4"}));
        ++asked;
        // asked is the running number of presses, so each press must add exactly one CanClose
        // call.
        ASSERT_TRUE(platform::test::PumpUntil([&] { return app_.close_asked.load() >= asked; }));
        // The extra pump lets an accepted close finish before IsWindow is checked.
        platform::test::Pump(std::chrono::milliseconds(100));
        EXPECT_EQ(platform::IsWindow(window), attempt.still_open);
    }
    EXPECT_EQ(app_.close_asked.load(), 2);
    EXPECT_EQ(DestroyRootWindow(window), 1);
}

} // namespace
