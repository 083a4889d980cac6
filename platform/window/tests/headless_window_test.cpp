/*
 * Exercises the headless window backend end to end: window creation and destruction, posted and
 * cross-thread sent messages, mouse, keyboard and input-method input, timers, painting, showing
 * and scripted dialogs. Each test starts a fresh window system in SetUp and stops it in TearDown,
 * so no window, timer or focus state carries over between tests. Windows of the Plain and Clicky
 * classes push every message they receive into the fixture's shared log, and the tests assert on
 * the order and contents of that log. Input is injected through the headless helpers, and time
 * comes from a manual clock where timing matters.
 */
#include "platform/window/desktop.h"
#include "platform/window/headless.h"
#include "platform/window/input.h"
#include "platform/window/window.h"
#include "window_test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace platform;
using platform::test::MessageLog;
using platform::test::Recorder;

namespace {

// Fixture that owns one running window system per test and a message log shared by every recording
// class.
class HeadlessWindows : public ::testing::Test {
  protected:
    void SetUp() override {
        // Registration in the lines below needs a running system, so a failed start stops the test
        // here.
        ASSERT_TRUE(StartWindowSystem(Backend::Headless));
        // The third field is false for Plain and true for Clicky; the double-click test shows that
        // only Clicky's windows get double-click messages.
        RegisterWindowClass(WindowClass{"Plain", Recorder(log_), false});
        RegisterWindowClass(WindowClass{"Clicky", Recorder(log_), true});
    }
    // Stopping the system here also lets a test that stops it itself restart it, so that this
    // second stop has something to stop.
    void TearDown() override { StopWindowSystem(); }

    // Shorthand for CreateWindow with title "w"; by default the window is visible and top-level,
    // and the caller adds kStyleChild or kStylePopup together with a parent.
    WindowHandle Make(const char* class_name, Rect rect, WindowHandle parent = nullptr,
                      std::uint32_t style = kStyleVisible) {
        return CreateWindow(WindowCreation{class_name, "w", style, rect, parent});
    }

    // Written to by the Recorder procedures of both registered classes, so tests usually clear it
    // before the step under test.
    MessageLog log_;
};

TEST_F(HeadlessWindows, CreationAndDestructionReachTheProcedureInOrder) {
    // Creates a top-level window, a child and a pop-up owned by the top window.
    WindowHandle top = Make("Plain", Rect{10, 10, 110, 110});
    WindowHandle child = Make("Plain", Rect{5, 5, 25, 25}, top, kStyleChild | kStyleVisible);
    WindowHandle popup = Make("Plain", Rect{0, 0, 50, 50}, top, kStylePopup | kStyleVisible);
    ASSERT_TRUE(top && child && popup);
    EXPECT_EQ(Parent(child), top);
    EXPECT_EQ(Owner(popup), top);
    // A pop-up given a parent handle keeps it as its owner, not as its parent.
    EXPECT_EQ(Parent(popup), nullptr);
    // Clearing drops the creation messages so that only the destroy messages of the next step are
    // counted.
    log_.entries.clear();
    EXPECT_TRUE(DestroyWindow(top));
    // Owned pop-ups go first, then the window, then its children.
    auto destroys = log_.Of(kMessageDestroy);
    ASSERT_EQ(destroys.size(), 3u);
    EXPECT_EQ(destroys[0].window, popup);
    EXPECT_EQ(destroys[1].window, top);
    EXPECT_EQ(destroys[2].window, child);
    EXPECT_FALSE(IsWindow(top));
    EXPECT_FALSE(IsWindow(child));
    EXPECT_FALSE(IsWindow(popup));
    // A second destroy of the same handle reports failure instead of repeating the messages.
    EXPECT_FALSE(DestroyWindow(top));
}

TEST_F(HeadlessWindows, UnknownClassChildWithoutParentAndRefusedCreateFail) {
    // Three failures: a class that was never registered, a child style with no parent, and a
    // procedure that answers the create message with -1.
    EXPECT_EQ(Make("Nope", Rect{0, 0, 10, 10}), nullptr);
    EXPECT_EQ(Make("Plain", Rect{0, 0, 10, 10}, nullptr, kStyleChild), nullptr);
    RegisterWindowClass(WindowClass{"Refuses",
                                    [](WindowHandle, std::uint32_t m, std::uintptr_t, std::intptr_t)
                                        -> MessageResult { return m == kMessageCreate ? -1 : 0; }});
    EXPECT_EQ(Make("Refuses", Rect{0, 0, 10, 10}), nullptr);
    // The refused window leaves nothing behind among the top-level windows.
    EXPECT_TRUE(TopLevelWindows().empty());
}

TEST_F(HeadlessWindows, WindowDestroyingItselfFromItsProcedureIsSafe) {
    int after = 0;
    RegisterWindowClass(WindowClass{
        "SelfDestruct",
        [&](WindowHandle w, std::uint32_t m, std::uintptr_t, std::intptr_t) -> MessageResult {
            if (m == kMessageUser) {
                // The window is destroyed while its own procedure is still running; the increment
                // after the call must still be able to run.
                DestroyWindow(w);
                ++after; // the procedure object is still alive here
            }
            return 0;
        }});
    WindowHandle w = Make("SelfDestruct", Rect{0, 0, 10, 10});
    ASSERT_TRUE(PostMessage(w, kMessageUser));
    // Queued behind the first message, so it is still waiting when the window goes.
    ASSERT_TRUE(PostMessage(w, kMessageUser + 1)); // dropped with the window
    DispatchWaitingMessages();
    // Exactly one user message ran the destroying branch, and the second message was never
    // delivered.
    EXPECT_EQ(after, 1);
    EXPECT_FALSE(IsWindow(w));
    // Posting to a destroyed handle fails.
    EXPECT_FALSE(PostMessage(w, kMessageUser));
}

TEST_F(HeadlessWindows, PostedMessagesArriveInOrderAndQuitEndsTheLoop) {
    WindowHandle w = Make("Plain", Rect{0, 0, 10, 10});
    for (int i = 0; i < 5; ++i) {
        PostMessage(w, kMessageUser + i, static_cast<std::uintptr_t>(i));
    }
    PostQuitMessage(7);
    // The quit is queued after the five user messages, so all five are dispatched before the loop
    // returns the quit code 7.
    EXPECT_EQ(RunMessageLoop(), 7);
    std::vector<std::uint32_t> expected;
    for (int i = 0; i < 5; ++i) {
        expected.push_back(kMessageUser + i);
    }
    EXPECT_EQ(log_.Sequence(expected), expected);
    PostQuitMessage(0);
    // DispatchWaitingMessages returns false when it meets the quit, and the next call returns true
    // because the quit has been used up.
    EXPECT_FALSE(DispatchWaitingMessages()); // the quit is reported once
    EXPECT_TRUE(DispatchWaitingMessages());
}

TEST_F(HeadlessWindows, DoubleClicksOnlyForClassesThatAskAndOnlyAsPairs) {
    // A fixed clock starting at 1000 makes the 100 ms gaps between clicks exact.
    headless::UseManualClock(1000);
    WindowHandle plain = Make("Plain", Rect{0, 0, 100, 100});
    WindowHandle clicky = Make("Clicky", Rect{200, 0, 300, 100});
    const std::vector<std::uint32_t> buttons = {kMessageLeftButtonDown, kMessageLeftButtonUp,
                                                kMessageLeftButtonDoubleClick};
    for (WindowHandle w : {plain, clicky}) {
        log_.entries.clear();
        headless::Click(w, Point{10, 10});
        headless::AdvanceClock(100);
        // The second click is 100 ms later and one pixel away, which still counts as the second
        // click of a pair.
        headless::Click(w, Point{11, 10});
        headless::AdvanceClock(100);
        headless::Click(w, Point{11, 10}); // a third click starts a new pair
        auto seq = log_.Sequence(buttons);
        // Plain's windows get three ordinary press and release pairs; Clicky's window gets the
        // second press as a double-click message, and the third click starts over.
        if (w == plain) {
            EXPECT_EQ(seq, (std::vector<std::uint32_t>{0x201, 0x202, 0x201, 0x202, 0x201, 0x202}));
        } else {
            EXPECT_EQ(seq, (std::vector<std::uint32_t>{0x201, 0x202, 0x203, 0x202, 0x201, 0x202}));
        }
    }
    // Too slow, or too far apart, is two single clicks.
    log_.entries.clear();
    headless::AdvanceClock(1000);
    headless::Click(clicky, Point{10, 10});
    // The 5000 ms gap is too slow, and the next click, 10 ms later but 50 pixels away at (60,60),
    // is too far.
    headless::AdvanceClock(5000);
    headless::Click(clicky, Point{10, 10});
    headless::AdvanceClock(10);
    headless::Click(clicky, Point{60, 60});
    EXPECT_TRUE(log_.Of(kMessageLeftButtonDoubleClick).empty());
}

TEST_F(HeadlessWindows, MouseCoordinatesWheelCaptureAndParentNotification) {
    WindowHandle top = Make("Plain", Rect{100, 100, 400, 400});
    WindowHandle child = Make("Plain", Rect{50, 60, 150, 160}, top, kStyleChild | kStyleVisible);
    // Button 1 pressed at client point (5,7) of the child, which itself sits at (50,60) inside the
    // top window.
    headless::MouseButton(child, 1, true, Point{5, 7});
    auto downs = log_.Of(kMessageLeftButtonDown, child);
    ASSERT_EQ(downs.size(), 1u);
    EXPECT_EQ(MouseX(downs[0].lparam), 5);
    EXPECT_EQ(MouseY(downs[0].lparam), 7);
    EXPECT_EQ(downs[0].wparam & kMouseLeftButton, kMouseLeftButton);
    auto notes = log_.Of(kMessageParentNotify, top);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].wparam, kMessageLeftButtonDown);
    // The parent notification carries the point in the parent's client coordinates: 50+5 = 55 and
    // 60+7 = 67.
    EXPECT_EQ(MouseX(notes[0].lparam), 55);
    EXPECT_EQ(MouseY(notes[0].lparam), 67);

    // With the capture on the child, a move over the parent reaches the child, in its
    // own coordinates (negative ones included).
    SetCapture(child);
    headless::MouseMove(top, Point{10, 20});
    auto moves = log_.Of(kMessageMouseMove, child);
    ASSERT_EQ(moves.size(), 1u);
    // The move at (10,20) over the top window is translated into the child's coordinates: 10-50 =
    // -40 and 20-60 = -40.
    EXPECT_EQ(MouseX(moves[0].lparam), -40);
    EXPECT_EQ(MouseY(moves[0].lparam), -40);
    ReleaseCapture();
    // Releasing the capture tells the former capture window exactly once.
    EXPECT_EQ(log_.Of(kMessageCaptureChanged, child).size(), 1u);
    headless::MouseMove(top, Point{10, 20});
    // Without a capture, the same move goes to the window under the pointer.
    EXPECT_EQ(log_.Of(kMessageMouseMove, top).size(), 1u);

    headless::Wheel(top, -2, Point{1, 2});
    auto wheels = log_.Of(kMessageMouseWheel, top);
    ASSERT_EQ(wheels.size(), 1u);
    // Two notches downward give a delta of -2 × 120 = -240.
    EXPECT_EQ(WheelDelta(wheels[0].wparam), -240);
    // Client point (1,2) of a window whose rectangle starts at (100,100) becomes (101,102).
    EXPECT_EQ(MouseX(wheels[0].lparam), 101); // screen coordinates
    EXPECT_EQ(MouseY(wheels[0].lparam), 102);
}

TEST_F(HeadlessWindows, DisabledWindowsAndTheirChildrenTakeNoInput) {
    WindowHandle top = Make("Plain", Rect{0, 0, 100, 100});
    WindowHandle child = Make("Plain", Rect{0, 0, 50, 50}, top, kStyleChild | kStyleVisible);
    // Only the top window is disabled, yet the click on its child and the key on the top window
    // both produce no input messages.
    EnableWindow(top, false);
    headless::Click(child, Point{1, 1});
    headless::Key(top, 'A', true);
    EXPECT_TRUE(log_.Of(kMessageLeftButtonDown).empty());
    EXPECT_TRUE(log_.Of(kMessageKeyDown).empty());
    EnableWindow(top, true);
    // After re-enabling, the same click reaches the child again.
    headless::Click(child, Point{1, 1});
    EXPECT_EQ(log_.Of(kMessageLeftButtonDown, child).size(), 1u);
}

TEST_F(HeadlessWindows, KeysGoToTheFocusWindowAndAltMakesSystemKeys) {
    WindowHandle top = Make("Plain", Rect{0, 0, 100, 100});
    WindowHandle child = Make("Plain", Rect{0, 0, 50, 50}, top, kStyleChild | kStyleVisible);
    ASSERT_TRUE(SetFocus(child));
    EXPECT_EQ(FocusWindow(), child);
    ASSERT_TRUE(SetFocus(top));
    auto kills = log_.Of(kMessageKillFocus, child);
    ASSERT_EQ(kills.size(), 1u);
    // The kill-focus message carries the window that is gaining the focus in its wparam.
    EXPECT_EQ(reinterpret_cast<WindowHandle>(kills[0].wparam), top);
    SetFocus(child);
    log_.entries.clear();
    // Typed at the top window, but the characters go to the focused child, with a key-down, a
    // character and a key-up for each character.
    headless::Type(top, "a\n");
    EXPECT_EQ(log_.Sequence({kMessageKeyDown, kMessageChar, kMessageKeyUp}),
              (std::vector<std::uint32_t>{0x100, 0x102, 0x101, 0x100, 0x102, 0x101}));
    auto chars = log_.Of(kMessageChar, child);
    ASSERT_EQ(chars.size(), 2u);
    EXPECT_EQ(chars[0].wparam, static_cast<std::uintptr_t>('a'));
    // The newline arrives as character 13.
    EXPECT_EQ(chars[1].wparam, 13u);
    // The key-down for 'a' carries the key code 'A'.
    EXPECT_EQ(log_.Of(kMessageKeyDown, child)[0].wparam, static_cast<std::uintptr_t>('A'));

    log_.entries.clear();
    // With the fifth argument true the key is a system key; the press also sends the character
    // "l".
    headless::Key(top, 'L', true, true, "l");
    headless::Key(top, 'L', false, true);
    EXPECT_EQ(log_.Sequence({kMessageSystemKeyDown, kMessageSystemChar, kMessageSystemKeyUp,
                             kMessageKeyDown, kMessageChar}),
              (std::vector<std::uint32_t>{0x104, 0x106, 0x105}));
    auto sys = log_.Of(kMessageSystemKeyDown);
    // Checks that bit 29 of lparam is set on the system key-down.
    EXPECT_NE(sys[0].lparam & (1 << 29), 0);
}

TEST_F(HeadlessWindows, AltF4AsksTheTopLevelWindowToClose) {
    bool may_close = false;
    RegisterWindowClass(WindowClass{
        "Guarded",
        [&](WindowHandle w, std::uint32_t m, std::uintptr_t wp, std::intptr_t lp) -> MessageResult {
            log_.entries.push_back({w, m, wp, lp});
            if (m == kMessageClose) {
                if (may_close) {
                    DestroyWindow(w);
                }
                // Returning without calling the default procedure keeps the close from doing
                // anything beyond what this handler does.
                return 0;
            }
            return DefaultWindowProcedure(w, m, wp, lp);
        }});
    WindowHandle top = Make("Guarded", Rect{0, 0, 100, 100});
    WindowHandle child = Make("Plain", Rect{0, 0, 50, 50}, top, kStyleChild | kStyleVisible);
    // Focus is on the child, yet the Alt+F4 close request must reach its top-level window.
    SetFocus(child);
    headless::Key(top, kKeyF4, true, true);
    // Dispatching lets anything the keystroke queued reach the procedures before the checks below.
    DispatchWaitingMessages();
    EXPECT_EQ(log_.Of(kMessageClose, top).size(), 1u);
    // The first request was refused, so the window remains.
    EXPECT_TRUE(IsWindow(top));
    may_close = true;
    headless::Key(top, kKeyF4, true, true);
    DispatchWaitingMessages();
    EXPECT_FALSE(IsWindow(top));
}

TEST_F(HeadlessWindows, InputMethodCompositionAndCommit) {
    WindowHandle top = Make("Plain", Rect{0, 0, 100, 100});
    SetFocus(top);
    log_.entries.clear();
    // Starting a composition makes its text visible through ImeCompositionText.
    headless::Compose(top, "ni");
    EXPECT_EQ(ImeCompositionText(), "ni");
    headless::Commit(top, "\xC4\xE3"
                          "a"); // GBK "你" then 'a'
    EXPECT_EQ(ImeResultText(), "\xC4\xE3"
                               "a");
    EXPECT_EQ(log_.Sequence({kMessageImeStartComposition, kMessageImeComposition, kMessageImeChar,
                             kMessageImeEndComposition}),
              (std::vector<std::uint32_t>{0x10D, 0x10F, 0x10F, 0x286, 0x286, 0x10E}));
    auto ime_chars = log_.Of(kMessageImeChar);
    // The double-byte character arrives as one IME character message with both bytes in one
    // wparam, lead byte high.
    EXPECT_EQ(ime_chars[0].wparam, 0xC4E3u);
    // The default handling turns each committed character into character messages.
    auto chars = log_.Of(kMessageChar);
    // Three character messages: two for the double-byte character's bytes and one for 'a'.
    ASSERT_EQ(chars.size(), 3u);
    EXPECT_EQ(chars[0].wparam, 0xC4u);
    EXPECT_EQ(chars[1].wparam, 0xE3u);
    EXPECT_EQ(chars[2].wparam, static_cast<std::uintptr_t>('a'));
    // Commits without a composition are plain typing.
    log_.entries.clear();
    headless::Commit(top, "x");
    EXPECT_EQ(log_.Sequence({kMessageImeChar, kMessageChar}), (std::vector<std::uint32_t>{0x102}));
}

TEST_F(HeadlessWindows, TimersFireByPeriodOnlyWhenDueAndStopWhenKilled) {
    headless::UseManualClock(0);
    WindowHandle w = Make("Plain", Rect{0, 0, 10, 10});
    ASSERT_TRUE(SetTimer(w, 5, 100));
    ASSERT_TRUE(SetTimer(w, 6, 250));
    // Counts how many timer messages in the log carry a given timer id.
    auto fired = [&](std::uintptr_t id) {
        int count = 0;
        for (auto& r : log_.Of(kMessageTimer)) {
            count += r.wparam == id;
        }
        return count;
    };
    // At 99 ms timer 5, with a 100 ms period, is not yet due.
    headless::AdvanceClock(99);
    DispatchWaitingMessages();
    EXPECT_EQ(fired(5), 0);
    headless::AdvanceClock(1);
    DispatchWaitingMessages();
    EXPECT_EQ(fired(5), 1);
    // A timer that is late by many periods fires once, not once per missed period.
    headless::AdvanceClock(1000);
    DispatchWaitingMessages();
    // The clock is now 1100: timer 5 fires a second time, not ten more times, and timer 6 (250 ms)
    // fires for the first time.
    EXPECT_EQ(fired(5), 2);
    EXPECT_EQ(fired(6), 1);
    ASSERT_TRUE(KillTimer(w, 5));
    // Killing an id that is already gone reports failure.
    EXPECT_FALSE(KillTimer(w, 5));
    headless::AdvanceClock(1000);
    DispatchWaitingMessages();
    EXPECT_EQ(fired(5), 2);
    // At 2100 the killed timer 5 stays at two while timer 6 fires once more.
    EXPECT_EQ(fired(6), 2);
    DestroyWindow(w);
    // Timers cannot be set on a destroyed window.
    EXPECT_FALSE(SetTimer(w, 1, 10));
}

TEST_F(HeadlessWindows, SendFromAnotherThreadRunsOnTheMainThreadAndReturnsTheAnswer) {
    std::thread::id ran_on;
    RegisterWindowClass(WindowClass{
        "Answers",
        [&](WindowHandle w, std::uint32_t m, std::uintptr_t wp, std::intptr_t lp) -> MessageResult {
            if (m == kMessageUser) {
                ran_on = std::this_thread::get_id();
                // Doubles wparam, so sending 21 should give back 42.
                return static_cast<MessageResult>(wp * 2);
            }
            return DefaultWindowProcedure(w, m, wp, lp);
        }});
    WindowHandle w = Make("Answers", Rect{0, 0, 10, 10});
    std::atomic<MessageResult> answer{0};
    std::atomic<bool> done{false};
    std::thread worker([&] {
        // SendMessage blocks this worker until the main thread runs the procedure and returns its
        // result.
        answer = SendMessage(w, kMessageUser, 21);
        done = true;
        // Wakes the main thread's WaitForMessages at once instead of leaving it to time out after
        // 50 ms.
        WakeWaiters();
    });
    // The main thread keeps waiting and dispatching until the worker's send has been answered.
    while (!done) {
        WaitForMessages(std::chrono::milliseconds(50));
        DispatchWaitingMessages();
    }
    worker.join();
    EXPECT_EQ(answer.load(), 42);
    // The procedure ran on the test's main thread, not on the worker.
    EXPECT_EQ(ran_on, std::this_thread::get_id());
}

TEST_F(HeadlessWindows, MainThreadWaitingForAThreadStillServesItsSends) {
    // The classic deadlock: the main thread waits for a worker that sends to it.
    WindowHandle w = Make("Plain", Rect{0, 0, 10, 10});
    std::atomic<bool> finished{false};
    std::thread worker([&] {
        for (int i = 0; i < 20; ++i) {
            SendMessage(w, kMessageUser + 1, static_cast<std::uintptr_t>(i));
        }
        finished = true;
        WakeWaiters();
    });
    // Runs the worker's sends while waiting for the predicate; true means the predicate held
    // before the 10-second limit.
    bool ok = WaitServingSentMessages([&] { return finished.load(); }, std::chrono::seconds(10));
    worker.join();
    EXPECT_TRUE(ok);
    // All 20 sends were answered and recorded while the main thread was waiting.
    EXPECT_EQ(log_.Of(kMessageUser + 1).size(), 20u);
}

TEST_F(HeadlessWindows, TheMainThreadKnowsWhichBlockedSendersItIsServing) {
    // While answering a worker's send, and while answering a second worker's send nested
    // inside it, the main thread knows both senders wait on it; nobody else, and on no
    // other thread.
    std::thread::id outer_sender, inner_sender;
    struct Seen {
        // from_worker starts true so that the later EXPECT_FALSE fails unless the inner thread
        // actually records its answer.
        bool outer = false, inner = false, main = false, from_worker = true;
    };
    Seen in_outer, in_inner, after;
    std::atomic<bool> inner_done{false};
    RegisterWindowClass(WindowClass{
        "Nested",
        [&](WindowHandle w, std::uint32_t m, std::uintptr_t wp, std::intptr_t lp) -> MessageResult {
            // Records whether the main thread is serving a send from the outer worker, the inner
            // worker, or itself.
            auto look = [&](Seen& seen) {
                seen.outer = ServingSendFrom(outer_sender);
                seen.inner = ServingSendFrom(inner_sender);
                seen.main = ServingSendFrom(std::this_thread::get_id());
            };
            if (m == kMessageUser) {
                // While answering the outer send, a second worker sends to the same window; the
                // wait below answers it on the main thread, nested inside the outer send.
                std::thread inner([&] {
                    inner_sender = std::this_thread::get_id();
                    SendMessage(w, kMessageUser + 1);
                    // Asked on the inner worker after its send returns; the answer is expected to
                    // be false because that thread serves no sends.
                    in_outer.from_worker = ServingSendFrom(outer_sender);
                    inner_done = true;
                    WakeWaiters();
                });
                WaitServingSentMessages([&] { return inner_done.load(); },
                                        std::chrono::seconds(10));
                inner.join();
                // Recorded after the inner send has finished but while the outer send is still
                // being answered.
                look(in_outer);
                return 1;
            }
            if (m == kMessageUser + 1) {
                look(in_inner);
                return 1;
            }
            return DefaultWindowProcedure(w, m, wp, lp);
        }});
    WindowHandle w = Make("Nested", Rect{0, 0, 10, 10});
    std::atomic<bool> finished{false};
    std::thread outer([&] {
        outer_sender = std::this_thread::get_id();
        SendMessage(w, kMessageUser);
        finished = true;
        WakeWaiters();
    });
    ASSERT_TRUE(WaitServingSentMessages([&] { return finished.load(); }, std::chrono::seconds(10)));
    outer.join();
    // Once the outer send has returned, its sender is no longer being served.
    after.outer = ServingSendFrom(outer_sender);
    struct Case {
        const char* when;
        const Seen& seen;
        bool outer, inner;
    };
    // Expected answers: both senders during the inner answer, only the outer during the outer
    // answer, neither after, and never the main thread itself.
    const Case cases[] = {{"answering the inner send", in_inner, true, true},
                          {"answering the outer send", in_outer, true, false},
                          {"after both", after, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.when);
        EXPECT_EQ(c.seen.outer, c.outer);
        EXPECT_EQ(c.seen.inner, c.inner);
        EXPECT_FALSE(c.seen.main);
    }
    EXPECT_FALSE(in_outer.from_worker); // only the main thread serves sends
}

TEST_F(HeadlessWindows, SendToAGoneWindowAndStoppingReleaseWaitingSenders) {
    WindowHandle w = Make("Plain", Rect{0, 0, 10, 10});
    DestroyWindow(w);
    // A send to a destroyed window returns 0 at once instead of blocking the calling thread.
    std::thread([&] { EXPECT_EQ(SendMessage(w, kMessageUser), 0); }).join();

    WindowHandle live = Make("Plain", Rect{0, 0, 10, 10});
    std::atomic<bool> returned{false};
    std::thread sender([&] {
        SendMessage(live, kMessageUser + 3);
        returned = true;
    });
    // Give the sender time to queue, then stop without serving it.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Stopping the window system must release a sender whose message was never served, or the join
    // below would hang.
    StopWindowSystem();
    sender.join();
    EXPECT_TRUE(returned);
    // Restarted so that TearDown has a running system to stop.
    ASSERT_TRUE(StartWindowSystem(Backend::Headless)); // for TearDown
}

TEST_F(HeadlessWindows, PaintingFromAnotherThreadsInvalidationCanBeReadBack) {
    std::uint32_t colour = 0xFF336699;
    RegisterWindowClass(WindowClass{
        "Painter",
        [&](WindowHandle w, std::uint32_t m, std::uintptr_t wp, std::intptr_t lp) -> MessageResult {
            if (m == kMessagePaint) {
                auto* paint = reinterpret_cast<PaintContext*>(lp);
                std::vector<std::uint32_t> px(4 * 3, colour);
                // Fills a 4 × 3 block at (1,1) with a row stride of 4, covering columns 1 to 4 and
                // rows 1 to 3 of the 8 × 8 window.
                paint->DrawPixels(1, 1, px.data(), 4, 3, 4);
                return 0;
            }
            return DefaultWindowProcedure(w, m, wp, lp);
        }});
    WindowHandle w = Make("Painter", Rect{0, 0, 8, 8});
    // The first dispatch paints the newly shown window at least once.
    DispatchWaitingMessages();
    int painted = headless::PaintCount(w);
    EXPECT_GE(painted, 1);
    colour = 0xFF112233;
    // Invalidation from another thread is served by the next dispatch on the main thread, and
    // exactly one more paint follows.
    std::thread([&] { InvalidateWindow(w); }).join();
    DispatchWaitingMessages();
    EXPECT_EQ(headless::PaintCount(w), painted + 1);
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
    ASSERT_TRUE(headless::ReadPixels(w, &width, &height, &pixels));
    EXPECT_EQ(width, 8);
    // Pixel (0,0) lies outside the drawn block and keeps its background value.
    EXPECT_EQ(pixels[0], 0xFF000000u);
    EXPECT_EQ(pixels[1 * 8 + 1], 0xFF112233u);
    // Row 3, column 4 is the block's last pixel; row 4, column 1 lies just below it.
    EXPECT_EQ(pixels[3 * 8 + 4], 0xFF112233u);
    EXPECT_EQ(pixels[4 * 8 + 1], 0xFF000000u);
    // A hidden window is not painted.
    ShowWindow(w, ShowMode::Hide);
    InvalidateWindow(w);
    DispatchWaitingMessages();
    // The invalidation of a hidden window does not raise the paint count.
    EXPECT_EQ(headless::PaintCount(w), painted + 1);
}

TEST_F(HeadlessWindows, ShowMinimiseRestoreAndWindowFromPoint) {
    WindowHandle top = Make("Plain", Rect{100, 100, 300, 300});
    WindowHandle child = Make("Plain", Rect{10, 10, 60, 60}, top, kStyleChild | kStyleVisible);
    // The child spans screen 110 to 160 on both axes, so (115,115) hits it; (200,200) hits only
    // the top window, and (50,50) hits neither.
    EXPECT_EQ(WindowFromPoint(Point{115, 115}), child);
    EXPECT_EQ(WindowFromPoint(Point{200, 200}), top);
    EXPECT_EQ(WindowFromPoint(Point{50, 50}), nullptr);
    ShowWindow(top, ShowMode::Minimise);
    EXPECT_TRUE(IsMinimised(top));
    EXPECT_FALSE(IsVisible(child));
    // While the top window is minimised, its child is hidden and no longer found under the point.
    EXPECT_EQ(WindowFromPoint(Point{115, 115}), nullptr);
    auto sizes = log_.Of(kMessageSize, top);
    ASSERT_FALSE(sizes.empty());
    EXPECT_EQ(sizes.back().wparam, kSizeMinimised);
    ShowWindow(top, ShowMode::Restore);
    EXPECT_TRUE(IsVisible(child));
    EXPECT_EQ(log_.Of(kMessageSize, top).back().wparam, kSizeRestored);
    MoveWindow(child, Rect{0, 0, 20, 20});
    // Moving the child to (0,0,20,20) inside a parent at (100,100) puts it at screen
    // (100,100,120,120).
    EXPECT_EQ(WindowRect(child), (Rect{100, 100, 120, 120}));
    EXPECT_EQ(ClientToScreen(child, Point{1, 2}), (Point{101, 102}));
    SetWindowTitle(top, "\xB4\xF3\xCC\xFC");
    EXPECT_EQ(WindowTitle(top), "\xB4\xF3\xCC\xFC");
}

TEST_F(HeadlessWindows, MessageBoxesAndMenusAreAnsweredAsScripted) {
    WindowHandle top = Make("Plain", Rect{0, 0, 10, 10});
    // Without a scripted answer, a message box answers kAnswerOk.
    EXPECT_EQ(MessageBox(top, "t", "c"), kAnswerOk);
    headless::AnswerMessageBoxes(kAnswerNo);
    EXPECT_EQ(MessageBox(top, "q", "c", MessageBoxButtons::YesNo, MessageBoxIcon::Question),
              kAnswerNo);
    // Both boxes are recorded in the order shown, with their text.
    ASSERT_EQ(headless::MessageBoxesShown().size(), 2u);
    EXPECT_EQ(headless::MessageBoxesShown()[1].text, "q");
    PopupMenu menu{
        {MenuItem{"a", 32773, true, false, {}}, MenuItem{}, MenuItem{"b", 32774, true, false, {}}}};
    // With no scripted answer the menu returns 0; after AnswerMenus it returns the scripted
    // command.
    EXPECT_EQ(TrackPopupMenu(menu, top, Point{1, 1}), 0);
    headless::AnswerMenus(32774);
    EXPECT_EQ(TrackPopupMenu(menu, top, Point{1, 1}), 32774);
}

TEST_F(HeadlessWindows, HotKeysAreRegisteredOncePerIdentifier) {
    WindowHandle top = Make("Plain", Rect{0, 0, 10, 10});
    EXPECT_TRUE(RegisterHotKey(top, 1000, kModifierAlt, 'L'));
    // Registering the same identifier again fails, and so does unregistering it a second time.
    EXPECT_FALSE(RegisterHotKey(top, 1000, kModifierAlt, 'L'));
    EXPECT_TRUE(UnregisterHotKey(top, 1000));
    EXPECT_FALSE(UnregisterHotKey(top, 1000));
}

} // namespace
