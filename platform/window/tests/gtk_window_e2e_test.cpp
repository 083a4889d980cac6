/*
 * Drives the GTK backend end to end on a real X display: each test opens real windows, sends real
 * input through the test helpers and xdotool, pumps the loop and then checks what the shared
 * MessageLog recorded for each window. Both fixture classes write to that one log and differ only
 * in their third field, which the first test shows decides whether a class gets double clicks. A
 * few tests also go behind the window layer, planting X root properties directly or replacing a
 * window procedure, to check how the backend copes with the desktop around it.
 */
#include "platform/window/controls.h"
#include "platform/window/desktop.h"
#include "platform/window/window.h"
#include "window_test_support.h"
#include "x_input.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <gtest/gtest.h>

#include <algorithm>

using namespace platform;
using platform::test::MessageLog;
using platform::test::Recorder;

namespace {

class GtkWindows : public ::testing::Test {
  protected:
    // GTEST_SKIP in SetUp also skips the test body, so without a display no window system is
    // started and no class is registered.
    void SetUp() override {
        if (!test::DisplayAvailable()) {
            GTEST_SKIP() << "needs an X display and xdotool (scripts/with-display.sh)";
        }
        ASSERT_TRUE(StartWindowSystem(Backend::Gtk));
        RegisterWindowClass(WindowClass{"E2ePlain", Recorder(log_), false});
        RegisterWindowClass(WindowClass{"E2eClicky", Recorder(log_), true});
    }
    // TearDown still runs after a skip in SetUp, so the window system is stopped only if it was
    // actually started.
    void TearDown() override {
        if (WindowSystemRunning()) {
            StopWindowSystem();
        }
    }
    // Adds kStyleVisible to the given style, waits until the window is mapped on the display, then
    // pumps 100 ms so that its first messages have arrived before any input is sent. Passing a
    // style of 0 gives a plain top-level window instead of the default popup.
    WindowHandle Show(const char* class_name, Rect rect, WindowHandle owner = nullptr,
                      std::uint32_t style = kStylePopup) {
        WindowHandle w =
            CreateWindow(WindowCreation{class_name, "e2e", style | kStyleVisible, rect, owner});
        EXPECT_TRUE(w);
        EXPECT_TRUE(test::WaitMapped(w));
        test::Pump(std::chrono::milliseconds(100));
        return w;
    }
    // Pumps until the log holds at least `count` messages of that kind for that window, and
    // returns whatever PumpUntil returns.
    bool WaitFor(std::uint32_t message, WindowHandle window, std::size_t count = 1) {
        return test::PumpUntil([&] { return log_.Of(message, window).size() >= count; });
    }
    MessageLog log_;
};

// The same two-click gesture goes to each class. A 200x160 window has its centre at client (100,
// 80), and the ±2 tolerance absorbs rounding between the screen and client coordinates.
TEST_F(GtkWindows, RealClicksGiveDoubleClicksOnlyToClassesThatAskForThem) {
    WindowHandle clicky = Show("E2eClicky", Rect{40, 40, 240, 200});
    WindowHandle plain = Show("E2ePlain", Rect{300, 40, 500, 200});
    const std::vector<std::uint32_t> buttons = {kMessageLeftButtonDown, kMessageLeftButtonUp,
                                                kMessageLeftButtonDoubleClick};
    ASSERT_TRUE(test::ClickAt(test::CentreOf(clicky), 1, 2));
    ASSERT_TRUE(WaitFor(kMessageLeftButtonUp, clicky, 2));
    std::vector<std::uint32_t> seq;
    for (auto& r : log_.entries) {
        if (r.window == clicky && std::count(buttons.begin(), buttons.end(), r.message)) {
            seq.push_back(r.message);
        }
    }
    // These are down, up, double click, up: for a class that asks for double clicks, the second
    // press arrives as kMessageLeftButtonDoubleClick in place of a second down.
    EXPECT_EQ(seq, (std::vector<std::uint32_t>{0x201, 0x202, 0x203, 0x202}));
    auto down = log_.Of(kMessageLeftButtonDown, clicky).front();
    EXPECT_NEAR(MouseX(down.lparam), 100, 2);
    EXPECT_NEAR(MouseY(down.lparam), 80, 2);

    // The plain class gets two ordinary downs for the same gesture and no double click.
    ASSERT_TRUE(test::ClickAt(test::CentreOf(plain), 1, 2));
    ASSERT_TRUE(WaitFor(kMessageLeftButtonUp, plain, 2));
    EXPECT_EQ(log_.Of(kMessageLeftButtonDown, plain).size(), 2u);
    EXPECT_TRUE(log_.Of(kMessageLeftButtonDoubleClick, plain).empty());

    // The wheel: one notch up (X button 4) is +120, one notch down (button 5) is -120.
    struct Notch {
        int button;
        int delta;
    };
    // X reports each wheel notch as a click of button 4 or 5. Each notch must add exactly one
    // wheel message, and the i-th message logged carries the delta of the i-th notch in the high
    // word of wparam.
    const Notch notches[] = {{4, 120}, {5, -120}, {5, -120}, {4, 120}};
    for (std::size_t i = 0; i < std::size(notches); ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(test::ClickAt(test::CentreOf(plain), notches[i].button));
        ASSERT_TRUE(WaitFor(kMessageMouseWheel, plain, i + 1));
        EXPECT_EQ(WheelDelta(log_.Of(kMessageMouseWheel, plain)[i].wparam), notches[i].delta);
    }
}

TEST_F(GtkWindows, KeysCharactersSystemKeysAndAltF4) {
    WindowHandle w = Show("E2ePlain", Rect{40, 40, 240, 200});
    // FocusOnDisplay gives the window X input focus, and SetFocus then gives it keyboard focus in
    // the window layer; keys reach the window only with both.
    ASSERT_TRUE(test::FocusOnDisplay(w));
    SetFocus(w);
    ASSERT_TRUE(test::Xdotool({"key", "a", "Return", "alt+x"}));
    ASSERT_TRUE(WaitFor(kMessageSystemKeyDown, w));
    auto downs = log_.Of(kMessageKeyDown, w);
    auto chars = log_.Of(kMessageChar, w);
    // Typing "a" gives the virtual key 'A' (letters are upper-case key codes) and the character
    // 'a'; Return gives kKeyReturn and character 13. Alt+X arrives as a system key and adds no
    // kMessageChar, which is why exactly two characters are expected.
    ASSERT_GE(downs.size(), 2u);
    EXPECT_EQ(downs[0].wparam, static_cast<std::uintptr_t>('A'));
    EXPECT_EQ(downs[1].wparam, kKeyReturn);
    ASSERT_EQ(chars.size(), 2u);
    EXPECT_EQ(chars[0].wparam, static_cast<std::uintptr_t>('a'));
    EXPECT_EQ(chars[1].wparam, 13u);
    auto system = log_.Of(kMessageSystemKeyDown, w);
    EXPECT_EQ(system.back().wparam, static_cast<std::uintptr_t>('X'));
    // Without a window manager, Alt+F4 reaches us and asks the window to close.
    ASSERT_TRUE(test::Xdotool({"key", "alt+F4"}));
    // The window must actually be destroyed after exactly one close message, so the default
    // handling of kMessageClose is what destroys it.
    ASSERT_TRUE(test::PumpUntil([&] { return !IsWindow(w); }));
    EXPECT_EQ(log_.Of(kMessageClose, w).size(), 1u);
}

// Moving focus on the display must give the second window SetFocus and the first KillFocus, and
// FocusWindow must agree with the display.
TEST_F(GtkWindows, FocusMovesBetweenWindows) {
    WindowHandle first = Show("E2ePlain", Rect{40, 40, 240, 200});
    WindowHandle second = Show("E2ePlain", Rect{300, 40, 500, 200});
    ASSERT_TRUE(test::FocusOnDisplay(first));
    ASSERT_TRUE(WaitFor(kMessageSetFocus, first));
    ASSERT_TRUE(test::FocusOnDisplay(second));
    ASSERT_TRUE(WaitFor(kMessageSetFocus, second));
    ASSERT_TRUE(WaitFor(kMessageKillFocus, first));
    EXPECT_EQ(FocusWindow(), second);
}

TEST_F(GtkWindows, HotKeyArrivesWhateverTheLockKeysAndTheFocus) {
    WindowHandle w = Show("E2ePlain", Rect{40, 40, 240, 200});
    WindowHandle other = Show("E2ePlain", Rect{300, 40, 500, 200});
    // Registers id 1000 for Alt+L on `w` while the focus is on `other`.
    ASSERT_TRUE(RegisterHotKey(w, 1000, kModifierAlt, 'L'));
    ASSERT_TRUE(test::FocusOnDisplay(other));
    ASSERT_TRUE(test::Xdotool({"key", "alt+l"}));
    ASSERT_TRUE(WaitFor(kMessageHotKey, w));
    auto hot = log_.Of(kMessageHotKey, w).front();
    EXPECT_EQ(hot.wparam, 1000u);
    // lparam packs the modifiers in the low word and the key in the high word: 0x1 | ('L' << 16).
    EXPECT_EQ(hot.lparam, static_cast<std::intptr_t>(kModifierAlt | ('L' << 16)));
    // The grab holds whatever Caps Lock and Num Lock are.
    const std::vector<std::vector<std::string>> locked = {
        {"key", "Caps_Lock", "alt+l", "Caps_Lock"},
        {"key", "Num_Lock", "alt+l", "Num_Lock"},
        {"key", "Caps_Lock", "Num_Lock", "alt+l", "Num_Lock", "Caps_Lock"},
    };
    // The counter goes up before each wait, so every lock-key combination must add exactly one
    // more hot key message.
    std::size_t expected = 1;
    for (const auto& keys : locked) {
        SCOPED_TRACE(keys[1]);
        ASSERT_TRUE(test::Xdotool(keys));
        ASSERT_TRUE(WaitFor(kMessageHotKey, w, ++expected));
    }
    EXPECT_TRUE(log_.Of(kMessageKeyDown, other).empty() ||
                log_.Of(kMessageKeyDown, other).back().wparam != 'L');
    // After unregistering, a further Alt+L and a 200 ms pump must leave the count unchanged.
    EXPECT_TRUE(UnregisterHotKey(w, 1000));
    ASSERT_TRUE(test::Xdotool({"key", "alt+l"}));
    test::Pump(std::chrono::milliseconds(200));
    EXPECT_EQ(log_.Of(kMessageHotKey, w).size(), expected);
}

TEST_F(GtkWindows, OwnedPopupStaysUsableWhileItsOwnerIsMinimised) {
    // The owner uses style 0 so that it is a normal top-level window that can be minimised; the
    // popup is owned by it.
    WindowHandle owner = Show("E2ePlain", Rect{40, 40, 440, 340}, nullptr, 0);
    WindowHandle popup = Show("E2ePlain", Rect{500, 100, 700, 250}, owner);
    EXPECT_EQ(Owner(popup), owner);
    ShowWindow(owner, ShowMode::Minimise);
    test::Pump(std::chrono::milliseconds(200));
    EXPECT_TRUE(IsMinimised(owner));
    EXPECT_TRUE(IsVisible(popup));
    // The owned popup must stay visible and still take a real click while its owner is minimised;
    // restoring the owner at the end leaves the display tidy for the next test.
    ASSERT_TRUE(test::ClickAt(test::CentreOf(popup)));
    ASSERT_TRUE(WaitFor(kMessageLeftButtonDown, popup));
    ShowWindow(owner, ShowMode::Restore);
    ASSERT_TRUE(test::WaitMapped(owner));
}

TEST_F(GtkWindows, OtherProgramsFindTopLevelWindowsByClassAndCanHideThem) {
    // Registers a class whose name has spaces and an apostrophe, to check that other programs read
    // the class name back exactly as it was registered.
    RegisterWindowClass(WindowClass{"VELD'S GAME ENGINE", Recorder(log_)});
    WindowHandle w = Show("VELD'S GAME ENGINE", Rect{40, 40, 240, 200});
    WindowHandle child = CreateWindow(
        WindowCreation{"E2ePlain", "", kStyleChild | kStyleVisible, Rect{0, 0, 50, 50}, w});
    ASSERT_TRUE(child);
    unsigned long id = DesktopIdOf(w);
    ASSERT_NE(id, 0u);
    // Returns a default DesktopWindow when the id is absent from the desktop list.
    auto find = [&] {
        for (const DesktopWindow& d : DesktopTopLevelWindows()) {
            if (d.id == id) {
                return d;
            }
        }
        return DesktopWindow{};
    };
    DesktopWindow found = find();
    EXPECT_EQ(found.class_name, "VELD'S GAME ENGINE");
    EXPECT_TRUE(found.visible);
    EXPECT_FALSE(found.has_owner);
    // ShowDesktopWindow acts on the desktop id alone, as another program would, and the list must
    // report each change of visibility after a short pump.
    ASSERT_TRUE(ShowDesktopWindow(id, false));
    test::Pump(std::chrono::milliseconds(100));
    EXPECT_FALSE(find().visible);
    ASSERT_TRUE(ShowDesktopWindow(id, true));
    test::Pump(std::chrono::milliseconds(100));
    EXPECT_TRUE(find().visible);
}

// Properties planted on the root window for one test, removed again whatever it asserts.
class PlantedRootProperties {
  public:
    // Owns properties planted on the root window: the destructor deletes every one of them and
    // syncs, so the next test finds a clean root even when an assertion returned early.
    explicit PlantedRootProperties(Display* display) : display_(display) {}
    ~PlantedRootProperties() {
        for (Atom name : names_) {
            XDeleteProperty(display_, DefaultRootWindow(display_), name);
        }
        XSync(display_, False);
    }
    // Replaces the property with a single 32-bit XA_WINDOW item. Xlib takes format-32 data as an
    // array of long, hence the unsigned long copy; the sync makes sure the server holds the
    // property before the code under test reads it.
    void Plant(const char* name, Window value) {
        Atom atom = XInternAtom(display_, name, False);
        unsigned long data = value;
        XChangeProperty(display_, DefaultRootWindow(display_), atom, XA_WINDOW, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&data), 1);
        XSync(display_, False);
        names_.push_back(atom);
    }

  private:
    Display* display_;
    std::vector<Atom> names_;
};

// A window manager that has exited leaves its client list and its check window's id on the
// root; windows made afterwards must still be found.
TEST_F(GtkWindows, AStaleClientListOfAnExitedWindowManagerIsNotTrusted) {
    Display* display = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
    // A 1x1 window created and destroyed at once leaves an id that names no window; it is planted
    // as both the check window and the only client listed.
    Window gone = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    XDestroyWindow(display, gone);
    PlantedRootProperties planted(display);
    planted.Plant("_NET_SUPPORTING_WM_CHECK", gone);
    planted.Plant("_NET_CLIENT_LIST_STACKING", gone);

    WindowHandle w = Show("E2ePlain", Rect{40, 40, 240, 200});
    unsigned long id = DesktopIdOf(w);
    ASSERT_NE(id, 0u);
    // Although the planted list names only the destroyed window, the newly shown window must still
    // be found, and found visible.
    const auto windows = DesktopTopLevelWindows();
    EXPECT_TRUE(std::any_of(windows.begin(), windows.end(),
                            [&](const DesktopWindow& d) { return d.id == id && d.visible; }));
}

TEST_F(GtkWindows, TreeViewClicksNotifyAndHitTestMatchesTheRows) {
    WindowHandle host = Show("E2ePlain", Rect{40, 40, 340, 340});
    WindowHandle tree = CreateWindow(WindowCreation{kTreeViewClass, "", kStyleChild | kStyleVisible,
                                                    Rect{0, 0, 300, 300}, host});
    ASSERT_TRUE(tree);
    TreeItem game = TreeInsert(tree, kTreeRoot, "game", 0, 0);
    TreeItem room = TreeInsert(tree, game, "room", 0, 0);
    TreeExpand(tree, game, kTreeExpand);
    test::Pump(std::chrono::milliseconds(300));
    std::vector<int> codes;
    // Collects the code of every notification the host receives and still passes each message to
    // the default procedure, so normal handling continues.
    SetWindowProcedure(
        host,
        [&](WindowHandle w, std::uint32_t m, std::uintptr_t wp, std::intptr_t lp) -> MessageResult {
            if (m == kMessageNotify) {
                codes.push_back(reinterpret_cast<const NotifyHeader*>(lp)->code);
            }
            return DefaultWindowProcedure(w, m, wp, lp);
        });
    // Find the second row by hit-testing down the tree, then click it for real.
    int room_y = -1;
    // Walks down the column at x = 60 and stops at the first y whose hit is the room row; y = 100
    // is a bound on the search, not a layout value.
    for (int y = 1; y < 100 && room_y < 0; ++y) {
        if (TreeHitTest(tree, Point{60, y}).item == room) {
            room_y = y;
        }
    }
    ASSERT_GT(room_y, 0);
    Point screen = ClientToScreen(tree, Point{60, room_y});
    ASSERT_TRUE(test::ClickAt(screen, 1, 2));
    ASSERT_TRUE(test::PumpUntil([&] { return codes.size() >= 2; }));
    // One real double click on a row must notify a click and then a double click, in that order,
    // and select that row.
    EXPECT_EQ(codes, (std::vector<int>{kNotifyClick, kNotifyDoubleClick}));
    EXPECT_EQ(TreeSelection(tree), room);
}

} // namespace
