/*
 * Exercises the engine's root windows on the headless window backend. EngineWindows starts the
 * window system, installs FakeClock so the inline frame loop jumps between frames instead of
 * sleeping, and initialises a TestApp whose interface is a single Probe element. Tests steer the
 * loop through tick_hook and end it by posting a quit message. ThreadedEngineWindows puts back the
 * real clock and adds a Lobby window that serves the frame thread's sends on the main thread. It
 * pumps messages while a HangWatchdog aborts a deadlocked run, and teardown releases things in the
 * reverse of SetUp's order.
 */
#include "engine/log/engine_log.h"
#include "engine/window_host/base_app.h"
#include "engine/window_host/frame_clock.h"
#include "engine/window_host/frame_schedule.h"
#include "engine/window_host/root_window.h"
#include "platform/window/dialogs.h"
#include "platform/window/headless.h"
#include "platform/window/window.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

using namespace engine;

namespace {

// A clock that jumps instead of waiting; a test can add a stall at a given frame.
class FakeClock : public FrameClock {
  public:
    // Time moves only through WaitUntil and Advance, so frame timing in the inline tests is exact.
    double NowSeconds() override { return now_; }
    // Jumps straight to the wait target instead of sleeping and never moves time backwards. When
    // asked to serve messages it dispatches what is queued, which is how a posted quit message
    // reaches the loop.
    void WaitUntil(double when, bool serve_messages, const std::function<bool()>&) override {
        ++waits_;
        if (when > now_) {
            now_ = when;
        }
        if (serve_messages) {
            platform::DispatchWaitingMessages();
        }
    }
    // Nothing sleeps, so there is nothing to wake.
    void Interrupt() override {}
    // Simulates a stall: the next NowSeconds is later than any frame the schedule expected.
    void Advance(double seconds) { now_ += seconds; }
    // Counts WaitUntil calls, so a test can tell waiting from spinning.
    int waits() const { return waits_; }

  private:
    double now_ = 1000.0;
    int waits_ = 0;
};

// An element that records its ticks and can run code on a given tick.
class Probe : public Element {
  public:
    // Seconds passed to each OnTick, in order.
    std::vector<float> ticks;
    // Called with the 1-based number of the tick just recorded, e.g. 1 on the first tick.
    std::function<void(int)> on_tick;
    // Fill colour used by Draw; the threaded tests compare its low 24 bits with a pixel read back
    // from the window.
    std::uint32_t colour = 0xFF204060;
    std::function<void()> on_input; // called by every mouse handler
    std::vector<bool> wheel_ups;    // the direction of each wheel notch that arrived
    // Records before calling the hook so the hook sees the current tick's number, then keeps the
    // base element's result.
    bool OnTick(float seconds) override {
        ticks.push_back(seconds);
        if (on_tick) {
            on_tick(static_cast<int>(ticks.size()));
        }
        return Element::OnTick(seconds);
    }
    // Fills the whole area it is given through the root's painter and reports that it drew.
    bool Draw(int x, int y, int width, int height) override {
        Rect rect{x, y, width, height};
        GetRoot()->GetPainter()->FillRect(nullptr, rect, colour);
        return true;
    }
    // Marks the element's area dirty so a later frame presents it again.
    void Repaint() { InvalidateArea(); }
    void OnMouseMove(unsigned keys, int x, int y) override { Input(); }
    void OnLeftButton(int x, int y, MouseAction action) override { Input(); }
    void OnMouseWheel(int x, int y, bool up) override {
        wheel_ups.push_back(up);
        Input();
    }

  private:
    // Shared by all three mouse handlers so a test can count every input and check the thread's
    // state at that moment.
    void Input() {
        if (on_input) {
            on_input();
        }
    }
};

// Application under test: builds a one-probe interface and records close requests and loading
// progress.
class TestApp : public BaseApp {
  public:
    using BaseApp::BaseApp;
    // Returned by CanClose; 0 keeps the window open.
    int can_close = 1;
    int close_asked = 0;
    std::vector<std::pair<int, int>> progress;
    Probe* probe = nullptr;
    // Copied into the probe when the interface is built, so changes made after that never reach
    // the probe.
    std::function<void(int)> tick_hook; // given to the probe
    std::function<void(RootWindow*)> on_close;

    // Adds a 20x10 probe at (5,5) of the root, covering x 5 to 24 and y 5 to 14; the pixel and
    // click tests aim at (7,7) and (8,8) inside it.
    int CreateInterface(RootWindow* root) override {
        auto element = std::make_unique<Probe>();
        element->Create("probe", 20, 10, nullptr);
        element->on_tick = tick_hook;
        probe = root->AddChild(std::move(element), 5, 5);
        return 1;
    }
    // Counts each request and runs on_close before answering, so a test can act from inside the
    // close handler.
    int CanClose(RootWindow* root) override {
        ++close_asked;
        if (on_close) {
            on_close(root);
        }
        return can_close;
    }
    void OnLoadProgress(RootWindow*, int stage, int percent) override {
        progress.emplace_back(stage, percent);
    }
};

// Resource queue of four entries: each load returns how many remain, so loading passes 25, 50, 75
// and 100 percent.
class Queue : public PendingResources {
  public:
    int left = 4;
    bool fail_at_two = false;
    int PendingResourceCount() override { return left; }
    int LoadNextPendingResource() override {
        // With fail_at_two the third load fails: left goes 4 to 3, 3 to 2, and then -1 is
        // returned.
        if (fail_at_two && left == 2) {
            return -1;
        }
        return --left;
    }
};

class EngineWindows : public ::testing::Test {
  protected:
    // The fake clock is installed before EngineInit so everything the engine starts already uses
    // it.
    void SetUp() override {
        ASSERT_TRUE(platform::StartWindowSystem(platform::Backend::Headless));
        clock_ = std::make_shared<FakeClock>();
        SetFrameClock(clock_);
        EngineInitRecord record;
        record.no_log = 1;
        ASSERT_EQ(app_.EngineInit(nullptr, record), 1);
    }
    // Undoes SetUp in reverse order: engine first, then the clock, then the window system.
    void TearDown() override {
        EngineRelease();
        SetFrameClock(nullptr);
        platform::StopWindowSystem();
    }

    TestApp app_;
    std::shared_ptr<FakeClock> clock_;
};

TEST(FrameScheduleTest, ZeroMeansThirtyAndAStallTicksOneInterval) {
    FrameSchedule schedule(0);
    EXPECT_EQ(schedule.frames_per_second(), 30);
    schedule.Start(10.0);
    double elapsed = 0;
    // Due stays false until a full 1/30 s interval has passed since Start, so 1/31 s is too early.
    EXPECT_FALSE(schedule.Due(10.0 + 1.0 / 31, &elapsed));
    ASSERT_TRUE(schedule.Due(10.0 + 1.0 / 30, &elapsed));
    EXPECT_NEAR(elapsed, 1.0 / 30, 1e-9);
    // A late frame within the limit ticks what passed; beyond it, one interval.
    double now = 10.0 + 1.0 / 30 + 0.15;
    ASSERT_TRUE(schedule.Due(now, &elapsed));
    EXPECT_NEAR(elapsed, 0.15, 1e-9);
    ASSERT_TRUE(schedule.Due(now + 2.0, &elapsed));
    EXPECT_NEAR(elapsed, 1.0 / 30, 1e-9);
    // The next frame is scheduled one interval after the late call, not on the old grid, so missed
    // frames are not replayed.
    EXPECT_NEAR(schedule.NextDue(), now + 2.0 + 1.0 / 30, 1e-9);
}

TEST(RandomRangeTest, FollowsTheLinearCongruentialRule) {
    SeedRandom(0);
    // seed 2531011: (2531011 >> 16) * 65537 / 2^32
    EXPECT_FLOAT_EQ(RandomRange(0.0f, 1.0f), static_cast<float>(38.0 * 65537 / 4294967296.0));
    SeedRandom(12345);
    for (int i = 0; i < 1000; ++i) {
        float value = RandomRange(-2.0f, 3.0f);
        ASSERT_GE(value, -2.0f);
        ASSERT_LE(value, 3.0f);
    }
}

TEST(EngineInitTest, RefusesAnotherVersionAndFailedResources) {
    // Runs without the fixture because both inits below are expected to fail, which leaves no
    // engine for CreateRootWindow to use.
    ASSERT_TRUE(platform::StartWindowSystem(platform::Backend::Headless));
    EngineInitRecord record;
    record.no_log = 1;
    TestApp old_app(0x020502ED);
    EXPECT_EQ(old_app.EngineInit(nullptr, record), 0);
    // A LoadResources result of 0 is enough to make EngineInit fail.
    struct NoResources : TestApp {
        int LoadResources() override { return 0; }
    } broken;
    EXPECT_EQ(broken.EngineInit(nullptr, record), 0);
    EXPECT_EQ(CreateRootWindow("x", 10, 10, 0, nullptr), nullptr); // no engine started
    platform::StopWindowSystem();
}

TEST_F(EngineWindows, CreationNamesUnnamedWindowsAndIgnoresABadParent) {
    // A handle that names no window: creation goes ahead as if no parent were given.
    auto bogus = reinterpret_cast<platform::WindowHandle>(0x7770);
    platform::WindowHandle window = CreateRootWindow("", 64, 48, 0x2000002 & ~2u, bogus);
    ASSERT_NE(window, nullptr);
    RootWindow* root = FindRootWindow(window);
    ASSERT_NE(root, nullptr);
    // An empty name is replaced, both as the platform title and as the root's own name.
    EXPECT_EQ(platform::WindowTitle(window), "Unnamed Window.");
    EXPECT_EQ(root->Name(), "Unnamed Window.");
    EXPECT_EQ(platform::Parent(window), nullptr);
    EXPECT_EQ(platform::ClassName(window), kEngineWindowClass);
    EXPECT_EQ(root->Width(), 64);
    EXPECT_EQ(root->painter().GetWidth(), 64);
    // Centred on the screen without a parent.
    platform::Rect screen = platform::ScreenRect();
    // Centring example: on a 1920-wide screen the left edge would be (1920 - 64) / 2 = 928.
    EXPECT_EQ(platform::WindowRect(window).left, (screen.Width() - 64) / 2);
    // Destroy succeeds once; a second call on the same handle gives 0.
    EXPECT_EQ(DestroyRootWindow(window), 1);
    EXPECT_EQ(DestroyRootWindow(window), 0);
    EXPECT_FALSE(platform::IsWindow(window));
}

TEST_F(EngineWindows, InlineLoopTicksEachIntervalAndAStallAsOneInterval) {
    platform::WindowHandle window = CreateRootWindow("main", 64, 48, 0x169, nullptr);
    ASSERT_NE(window, nullptr);
    int waits_before_first_tick = -1;
    // Tick 1 records how often the clock waited before the first frame, tick 3 stalls the clock by
    // two seconds, and tick 6 posts quit.
    app_.tick_hook = [&](int tick) {
        if (tick == 1) {
            waits_before_first_tick = clock_->waits();
        }
        if (tick == 3) {
            clock_->Advance(2.0); // the machine stalls for two seconds
        }
        if (tick == 6) {
            platform::PostQuitMessage(0);
        }
    };
    // Inline mode: the call runs the frame loop on this thread and returns only once the quit
    // message has been seen.
    EXPECT_EQ(RunRootWindow(window, 0, 0, 0, 1), 1);
    EXPECT_EQ(waits_before_first_tick, 0); // the first frame goes out at once
    ASSERT_NE(app_.probe, nullptr);
    // At least six ticks, since quit is posted on the sixth and is seen only at a later dispatch.
    ASSERT_GE(app_.probe->ticks.size(), 6u);
    for (float seconds : app_.probe->ticks) {
        EXPECT_NEAR(seconds, 1.0 / 30, 1e-4); // the tick after the stall included
    }
    EXPECT_TRUE(app_.progress.empty()); // nothing queued: no splash, no progress
    EXPECT_FALSE(FindRootWindow(window)->running());
    // The loop waited for each later frame rather than spinning between them.
    EXPECT_GE(clock_->waits(), 4);
    // Five later frames need about one wait each, with a little slack either side.
    EXPECT_LE(clock_->waits(), 7);
}

TEST_F(EngineWindows, ASecondRunOfARunningWindowGivesZero) {
    platform::WindowHandle window = CreateRootWindow("main", 64, 48, 0, nullptr);
    int second = -1;
    // The nested run happens inside a tick, while the window is running; it must be refused
    // without disturbing the outer loop.
    app_.tick_hook = [&](int tick) {
        if (tick == 1) {
            second = RunRootWindow(window, 0, 0, 30, 1);
            platform::PostQuitMessage(0);
        }
    };
    EXPECT_EQ(RunRootWindow(window, 0, 0, 30, 1), 1);
    EXPECT_EQ(second, 0);
}

TEST_F(EngineWindows, SplashLoadingReportsProgressAndDrawsBeforeTheLoop) {
    Queue queue;
    // With a queue set, the run loads its entries before the frame loop and reports progress after
    // each one.
    app_.set_pending_resources(&queue);
    platform::WindowHandle window = CreateRootWindow("main", 64, 48, 0, nullptr);
    app_.tick_hook = [](int) { platform::PostQuitMessage(0); };
    EXPECT_EQ(RunRootWindow(window, 0, 0, 30, 1), 1);
    // (0, 0) opens loading, each of the four loads reports its percent under stage 2, and (1, 0)
    // closes it.
    EXPECT_EQ(app_.progress, (std::vector<std::pair<int, int>>{
                                 {0, 0}, {2, 25}, {2, 50}, {2, 75}, {2, 100}, {1, 0}}));
    EXPECT_TRUE(platform::IsVisible(window));
    // The fixture's app outlives the local queue, so the pointer is cleared before the queue goes
    // away.
    app_.set_pending_resources(nullptr);
}

TEST_F(EngineWindows, SplashLoadingEndsOnQuitOrOnAFailedResource) {
    Queue quitting;
    app_.set_pending_resources(&quitting);
    platform::WindowHandle first = CreateRootWindow("one", 64, 48, 0, nullptr);
    // Quit is already waiting when the run starts, so loading stops after its opening report and
    // the run still gives 1.
    platform::PostQuitMessage(0);
    EXPECT_EQ(RunRootWindow(first, 0, 0, 30, 1), 1);
    EXPECT_EQ(app_.progress, (std::vector<std::pair<int, int>>{{0, 0}}));
    EXPECT_EQ(app_.probe, nullptr); // the loop never started

    Queue failing;
    failing.fail_at_two = true;
    app_.set_pending_resources(&failing);
    platform::WindowHandle second = CreateRootWindow("two", 64, 48, 0, nullptr);
    // The failed load makes the run give 0, and no interface is built.
    EXPECT_EQ(RunRootWindow(second, 0, 0, 30, 1), 0);
    EXPECT_EQ(app_.probe, nullptr);
    app_.set_pending_resources(nullptr);
}

TEST_F(EngineWindows, CloseButtonAndAltF4BothAskCanClose) {
    platform::WindowHandle window = CreateRootWindow("main", 64, 48, 0, nullptr);
    app_.tick_hook = [](int) { platform::PostQuitMessage(0); };
    ASSERT_EQ(RunRootWindow(window, 0, 0, 30, 1), 1);
    app_.can_close = 0;
    // A close request reaches CanClose at once, without a dispatch; refused, the window survives.
    platform::headless::RequestClose(window);
    EXPECT_EQ(app_.close_asked, 1);
    EXPECT_TRUE(platform::IsWindow(window));
    // Key input is queued, so it reaches the close logic only after the dispatch.
    platform::headless::Key(window, platform::kKeyF4, true, true);
    platform::DispatchWaitingMessages();
    EXPECT_EQ(app_.close_asked, 2);
    EXPECT_TRUE(platform::IsWindow(window));
    // Alt+Enter does nothing.
    platform::headless::Key(window, platform::kKeyReturn, true, true);
    platform::DispatchWaitingMessages();
    EXPECT_EQ(app_.close_asked, 2);
    app_.can_close = 1;
    platform::headless::Key(window, platform::kKeyF4, true, true);
    platform::DispatchWaitingMessages();
    EXPECT_FALSE(platform::IsWindow(window));
    ASSERT_NE(FindRootWindow(window), nullptr); // the object waits for DestroyRootWindow
    EXPECT_FALSE(FindRootWindow(window)->running());
}

TEST_F(EngineWindows, LoggedWarningsAndErrorsBecomeBoxesOnceTheMainThreadDispatches) {
    // mkdtemp replaces the trailing X characters in place, which is why the string's own buffer is
    // passed.
    std::string folder = (std::filesystem::temp_directory_path() / "wh_log_boxes_XXXXXX").string();
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    ASSERT_EQ(CreateLog("WhBoxes", false, false, folder), 1);
    struct Case {
        int level;
        bool from_worker;
        const char* caption; // null: no box
        platform::MessageBoxIcon icon;
    };
    // Levels 1 and 2 give a warning and an error box and level 0 gives none; each case is logged
    // either here or from a worker thread.
    const Case cases[] = {
        {1, false, "Warning", platform::MessageBoxIcon::Warning},
        {2, true, "Error", platform::MessageBoxIcon::Error},
        {0, false, nullptr, platform::MessageBoxIcon::None},
        {0x101, true, "Warning", platform::MessageBoxIcon::Warning},
    };
    std::size_t expected_boxes = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        std::string line = "line of level " + std::to_string(c.level);
        if (c.from_worker) {
            // The worker is joined before the check, so the line is logged but any box for it is
            // only queued for the main thread.
            std::thread([&] { LogPrintf(c.level, "%s", line.c_str()); }).join();
        } else {
            LogPrintf(c.level, "%s", line.c_str());
        }
        // Never shown from inside the code that logged.
        EXPECT_EQ(platform::headless::MessageBoxesShown().size(), expected_boxes);
        // Dispatching on the main thread is what shows the queued box.
        platform::DispatchWaitingMessages();
        auto boxes = platform::headless::MessageBoxesShown();
        if (!c.caption) {
            EXPECT_EQ(boxes.size(), expected_boxes);
            continue;
        }
        // Each boxed case adds exactly one box, checked by its text, caption and icon.
        ASSERT_EQ(boxes.size(), ++expected_boxes);
        EXPECT_EQ(boxes.back().text, line);
        EXPECT_EQ(boxes.back().caption, c.caption);
        EXPECT_EQ(boxes.back().icon, c.icon);
    }
    // After the release nothing is shown any more.
    EngineRelease();
    CreateLog("WhBoxes", false, false, folder);
    LogPrintf(1, "after the release");
    platform::DispatchWaitingMessages();
    EXPECT_EQ(platform::headless::MessageBoxesShown().size(), expected_boxes);
    CloseLog();
    std::filesystem::remove_all(folder);
}

// Ends the test program when a test hangs (a deadlock cannot be failed from inside), so
// the run reports it at once instead of at the test command's time limit.
class HangWatchdog {
  public:
    // The watch thread starts in the constructor and waits for done_ or the limit; on timeout it
    // prints and aborts the whole process. mutex_, ended_ and done_ are declared before thread_,
    // so they already exist when the thread touches them.
    explicit HangWatchdog(std::chrono::seconds limit)
        : thread_([this, limit] {
              std::unique_lock lock(mutex_);
              if (!ended_.wait_for(lock, limit, [this] { return done_; })) {
                  std::fprintf(stderr, "hung for %llds: a thread waits on one that waits on it\n",
                               static_cast<long long>(limit.count()));
                  std::abort();
              }
          }) {}
    // Sets done_ under the lock so the waiting predicate cannot miss it, then wakes and joins the
    // watch thread.
    ~HangWatchdog() {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        ended_.notify_all();
        thread_.join();
    }

  private:
    std::mutex mutex_;
    std::condition_variable ended_;
    bool done_ = false;
    std::thread thread_;
};

class ThreadedEngineWindows : public EngineWindows {
  protected:
    // Keeps the engine set up by the base, then swaps the fake clock back out so the frame thread
    // sleeps in real time.
    void SetUp() override {
        EngineWindows::SetUp();
        SetFrameClock(nullptr); // real time: the frame thread sleeps for real
        platform::RegisterWindowClass(platform::WindowClass{
            "Lobby",
            [this](platform::WindowHandle w, std::uint32_t m, std::uintptr_t wp,
                   std::intptr_t lp) -> platform::MessageResult {
                // Counts each user message and lets the test answer it through on_send_; the count
                // passed for the first send is 1.
                if (m == platform::kMessageUser) {
                    int served = ++sends_served_;
                    if (on_send_) {
                        on_send_(served);
                    }
                    return 1;
                }
                return platform::DefaultWindowProcedure(w, m, wp, lp);
            }});
        lobby_ = platform::CreateWindow(platform::WindowCreation{
            "Lobby", "lobby", platform::kStyleVisible, platform::Rect{0, 0, 300, 300}});
    }
    // Serves messages on the main thread for the given time, waking at least every 5 ms, so sends
    // from the frame thread get answered.
    void Pump(int milliseconds) {
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        while (std::chrono::steady_clock::now() < until) {
            platform::WaitForMessages(std::chrono::milliseconds(5));
            platform::DispatchWaitingMessages();
        }
    }
    // Being a fixture member, it also covers TearDown and ends only with the test object.
    HangWatchdog watchdog_{std::chrono::seconds(20)};
    platform::WindowHandle lobby_ = nullptr;
    std::atomic<int> sends_served_{0};
    std::function<void(int)> on_send_; // the lobby's answer to its n-th send (main thread)
};

TEST_F(ThreadedEngineWindows, DestroyDoesNotHangWhileTheFrameThreadSendsToTheMainThread) {
    platform::WindowHandle room = CreateRootWindow("room", 64, 48, 2, lobby_);
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(platform::Parent(room), lobby_);
    // Every tick sends to the lobby's window from the frame thread, under the room's lock.
    app_.tick_hook = [this](int) { platform::SendMessage(lobby_, platform::kMessageUser); };
    // With 1 the call returns while frames keep running on the frame thread, so the main thread
    // must pump for the sends to be served.
    ASSERT_EQ(RunRootWindow(room, 1, 0, 60, 1), 1);
    Pump(150);
    // Input reaches the tree on the main thread while the frame thread runs.
    platform::headless::Click(room, platform::Point{8, 8});
    platform::headless::MouseMove(room, platform::Point{30, 30});
    EXPECT_GT(sends_served_.load(), 0);
    auto started = std::chrono::steady_clock::now();
    // Destroy has to stop the frame thread even while that thread is blocked in a send only the
    // main thread can serve; two seconds bounds the wait.
    EXPECT_EQ(DestroyRootWindow(room), 1);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
    EXPECT_EQ(FindRootWindow(room), nullptr);
    EXPECT_FALSE(platform::IsWindow(room));
}

TEST_F(ThreadedEngineWindows, AnUnchangedFramePresentsNothing) {
    platform::WindowHandle room = CreateRootWindow("room", 64, 48, 2, lobby_);
    platform::ShowWindow(room, platform::ShowMode::Show);
    ASSERT_EQ(RunRootWindow(room, 1, 0, 30, 1), 1);
    Pump(200);
    RootWindow* root = FindRootWindow(room);
    // Snapshot taken after the first frames have been presented.
    std::uint64_t frames = root->frame_count();
    int paints = platform::headless::PaintCount(room);
    EXPECT_GE(paints, 1);
    Pump(300);
    EXPECT_GT(root->frame_count(), frames + 3);              // frames were drawn...
    EXPECT_EQ(platform::headless::PaintCount(room), paints); // ...but nothing was presented
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
    ASSERT_TRUE(platform::headless::ReadPixels(room, &width, &height, &pixels));
    // Pixel (7,7) lies inside the probe, which still shows its starting colour.
    EXPECT_EQ(pixels[7 * width + 7] & 0xFFFFFF, 0x204060u);
    {
        // The guard holds the root's lock, so the change cannot overlap a frame being built on the
        // frame thread.
        RootWindow::Guard guard(*root);
        app_.probe->colour = 0xFFA0B0C0;
        app_.probe->Repaint();
    }
    Pump(200);
    EXPECT_GT(platform::headless::PaintCount(room), paints);
    ASSERT_TRUE(platform::headless::ReadPixels(room, &width, &height, &pixels));
    EXPECT_EQ(pixels[7 * width + 7] & 0xFFFFFF, 0xA0B0C0u);
    EXPECT_EQ(DestroyRootWindow(room), 1);
}

TEST_F(ThreadedEngineWindows, DestroyAskedFromTheWindowsOwnHandlerIsDeferred) {
    platform::WindowHandle room = CreateRootWindow("room", 64, 48, 2, lobby_);
    ASSERT_EQ(RunRootWindow(room, 1, 0, 30, 1), 1);
    Pump(50);
    app_.can_close = 0;
    // Destroying from inside CanClose gives 1, but the root lives on until the handler has
    // returned and messages are pumped.
    app_.on_close = [](RootWindow* root) { EXPECT_EQ(DestroyRootWindow(root->handle()), 1); };
    platform::headless::RequestClose(room);
    EXPECT_NE(FindRootWindow(room), nullptr); // still there inside the handler's call
    Pump(50);
    EXPECT_EQ(FindRootWindow(room), nullptr);
    EXPECT_FALSE(platform::IsWindow(room));
}

TEST_F(ThreadedEngineWindows, InputReachesTheTreeOnlyUnderTheLockBetweenTicks) {
    platform::WindowHandle room = CreateRootWindow("room", 64, 48, 2, lobby_);
    platform::ShowWindow(room, platform::ShowMode::Show);
    // Each tick stays inside the tree for a while and sends to the lobby meanwhile, so
    // input arriving on the main thread would overlap a tick if the lock did not keep
    // them apart.
    std::atomic<bool> in_tick{false};
    // Sleeping and sending inside the tick widens the time during which in_tick is true.
    app_.tick_hook = [&](int) {
        in_tick = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        platform::SendMessage(lobby_, platform::kMessageUser);
        in_tick = false;
    };
    ASSERT_EQ(RunRootWindow(room, 1, 0, 60, 1), 1);
    RootWindow* root = FindRootWindow(room);
    int inputs = 0, unlocked = 0, overlapping = 0;
    // Counts inputs, those arriving without the root's lock held on this thread, and those landing
    // during a tick; the last two must stay zero.
    app_.probe->on_input = [&] {
        ++inputs;
        unlocked += !root->LockHeldByThisThread();
        overlapping += in_tick.load();
    };
    // At least 40 rounds, and on until ticks really ran meanwhile (a loaded machine may
    // give the frame thread few turns).
    auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (int i = 0;
         i < 40 || (sends_served_.load() <= 5 && std::chrono::steady_clock::now() < give_up); ++i) {
        // x runs from 6 to 15 with y at 8, so every move stays inside the probe.
        platform::headless::MouseMove(room, platform::Point{6 + i % 10, 8});
        platform::headless::Click(room, platform::Point{8, 8});
        Pump(3);
    }
    struct WheelCase {
        int notches;
        bool up;
    };
    const WheelCase wheel_cases[] = {{1, true}, {-1, false}, {2, true}, {-2, false}};
    for (const WheelCase& wheel : wheel_cases) {
        platform::headless::Wheel(room, wheel.notches, platform::Point{8, 8});
    }
    EXPECT_GT(sends_served_.load(), 5);
    // Each round is expected to give at least three mouse handler calls, so 40 rounds give 120.
    EXPECT_GE(inputs, 40 * 3);
    EXPECT_EQ(unlocked, 0);
    EXPECT_EQ(overlapping, 0);
    std::vector<bool> expected_ups;
    for (const WheelCase& wheel : wheel_cases) {
        expected_ups.push_back(wheel.up); // one call per wheel message, by its sign
    }
    EXPECT_EQ(app_.probe->wheel_ups, expected_ups);
    EXPECT_EQ(DestroyRootWindow(room), 1);
}

TEST_F(ThreadedEngineWindows, TheLobbysAnswerMayResizeOrDestroyTheRoomThatSent) {
    platform::WindowHandle room = CreateRootWindow("room", 64, 48, 2, lobby_);
    platform::ShowWindow(room, platform::ShowMode::Show);
    // The frame thread sends under the room's lock; the lobby answers by resizing the room
    // (its messages need the room's tree) and later by destroying it (which waits for the
    // frame loop). Neither may wait on the frame thread that waits on it.
    app_.tick_hook = [this](int) { platform::SendMessage(lobby_, platform::kMessageUser); };
    int destroy_result = -1;
    int resized_width = 0;
    // Runs on the main thread while the frame thread waits in its send: the third send resizes the
    // room to 80 by 60 and the sixth destroys it.
    on_send_ = [&](int served) {
        if (served == 3) {
            platform::MoveWindow(room, platform::Rect{0, 0, 80, 60});
            // The painter follows the new client size at once, so 80 is read back.
            resized_width = FindRootWindow(room)->painter().GetWidth();
        } else if (served == 6) {
            destroy_result = DestroyRootWindow(room);
        }
    };
    ASSERT_EQ(RunRootWindow(room, 1, 0, 60, 1), 1);
    Pump(100);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Keeps pumping until the destroy from the lobby's answer has taken effect, for up to five
    // seconds.
    while (FindRootWindow(room) && std::chrono::steady_clock::now() < deadline) {
        Pump(10);
    }
    EXPECT_EQ(resized_width, 80);
    EXPECT_EQ(destroy_result, 1);
    EXPECT_EQ(FindRootWindow(room), nullptr);
    EXPECT_FALSE(platform::IsWindow(room));
}

} // namespace
