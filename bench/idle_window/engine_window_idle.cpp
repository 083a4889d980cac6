/*
 * Measures an idle engine root window over a fixed period inside one GTK session. EngineSession
 * starts the window system and the engine. A plain host window carries two one-shot timers, and
 * IdlePeriod samples processor time and the root window's frame count when each of them fires. The
 * second timer also posts quit, which ends the loop; both windows are then destroyed and the
 * figure is returned.
 */
#include "engine_window_idle.h"

#include "engine/window_host/base_app.h"
#include "engine/window_host/root_window.h"
#include "platform/window/window.h"

#include <memory>

namespace bench {

namespace {

constexpr std::uintptr_t kStartTimer = 1;
constexpr std::uintptr_t kStopTimer = 2;
constexpr const char* kTimerClass = "IdleBenchHost";

// A flat tile; a grid of them is the unchanging content of the idle window.
class Tile : public engine::Element {
  public:
    explicit Tile(std::uint32_t colour) : colour_(colour) {}
    // Fills the rectangle and outlines it in opaque white. The content never changes, so the
    // window has nothing new to show.
    bool Draw(int x, int y, int width, int height) override {
        engine::Painter* painter = GetRoot()->GetPainter();
        painter->FillRect(nullptr, engine::Rect{x, y, width, height}, colour_);
        painter->DrawRect(nullptr, engine::Rect{x, y, width, height}, 0xFFFFFFFF);
        return true;
    }

  private:
    std::uint32_t colour_;
};

class IdleApp : public engine::BaseApp {
  public:
    int CreateInterface(engine::RootWindow* root) override {
        constexpr int kColumns = 6;
        constexpr int kRows = 4;
        // For 640x480 each cell is 106x120. Tiles are 4 pixels smaller and offset by 2, which
        // leaves a gap between neighbours.
        const int width = root->Width() / kColumns;
        const int height = root->Height() / kRows;
        for (int row = 0; row < kRows; ++row) {
            for (int column = 0; column < kColumns; ++column) {
                // The colour brightens along the diagonal. row + column reaches at most 8, adding
                // at most 0x505000, so no channel overflows.
                auto tile = std::make_unique<Tile>(0xFF203040u + 0x0A0A00u * (row + column));
                tile->Create("tile", width - 4, height - 4, nullptr);
                root->AddChild(std::move(tile), column * width + 2, row * height + 2);
            }
        }
        return 1;
    }
};

// The window system and the engine for one measurement, released in reverse order.
class EngineSession {
  public:
    EngineSession() {
        if (!platform::StartWindowSystem(platform::Backend::Gtk)) {
            return;
        }
        engine::EngineInitRecord record;
        record.no_log = 1;
        // The session counts as started only if the window system came up and EngineInit returned
        // 1; the destructor releases the engine only in that case.
        started_ = app_.EngineInit(nullptr, record) == 1;
    }
    ~EngineSession() {
        if (started_) {
            engine::EngineRelease();
        }
        if (platform::WindowSystemRunning()) {
            platform::StopWindowSystem();
        }
    }
    EngineSession(const EngineSession&) = delete;
    EngineSession& operator=(const EngineSession&) = delete;
    bool started() const { return started_; }

  private:
    IdleApp app_;
    bool started_ = false;
};

unsigned Milliseconds(double seconds) {
    // Truncates toward zero: 1.0 s gives 1000 ms, and settle plus 10 s gives 11000 ms for the stop
    // timer.
    return static_cast<unsigned>(seconds * 1000.0);
}

// What the host window's timers measure: the engine window's frames and the process's
// processor time over the idle period.
struct IdlePeriod {
    platform::WindowHandle engine_window = nullptr;
    CpuMeter meter;
    long frames_at_start = 0;
    IdleFigure figure;

    long Frames() const {
        engine::RootWindow* root = engine::FindRootWindow(engine_window);
        return root ? static_cast<long>(root->frame_count()) : 0L;
    }
    void Begin() {
        frames_at_start = Frames();
        meter.Start();
    }
    void End() {
        figure = meter.Stop();
        // The frame count is a difference across the period, so frames drawn while settling are
        // excluded.
        figure.frames = Frames() - frames_at_start;
    }
};

// A plain window whose timers begin and end the idle period; for a threaded engine window
// it is also the parent, as the lobby's window is for a room.
platform::WindowHandle CreateTimerHost(IdlePeriod& period, bool visible, int width, int height) {
    platform::RegisterWindowClass(platform::WindowClass{
        kTimerClass,
        [&period](platform::WindowHandle window, std::uint32_t message, std::uintptr_t wparam,
                  std::intptr_t lparam) -> platform::MessageResult {
            if (message == platform::kMessageTimer && wparam == kStartTimer) {
                platform::KillTimer(window, kStartTimer);
                period.Begin();
                return 0;
            }
            if (message == platform::kMessageTimer && wparam == kStopTimer) {
                platform::KillTimer(window, kStopTimer);
                period.End();
                // Posting quit ends the message loop that runs the windows during the period.
                platform::PostQuitMessage(0);
                return 0;
            }
            return platform::DefaultWindowProcedure(window, message, wparam, lparam);
        }});
    // Only the threaded case shows the host, because there it is the visible parent of the engine
    // window.
    std::uint32_t style = visible ? platform::kStyleVisible : 0;
    return platform::CreateWindow(platform::WindowCreation{kTimerClass, "idle host", style,
                                                           platform::Rect{0, 0, width, height}});
}

} // namespace

std::optional<IdleFigure> MeasureEngineWindow(FrameLoopKind kind, int width, int height,
                                              int frames_per_second, double settle_seconds,
                                              double seconds) {
    EngineSession session;
    if (!session.started()) {
        return std::nullopt;
    }
    IdlePeriod period;
    const bool threaded = kind == FrameLoopKind::Threaded;
    platform::WindowHandle host = CreateTimerHost(period, threaded, width, height);
    if (!host) {
        return std::nullopt;
    }
    // Caption, system menu and minimise box: an ordinary top-level window; or a child.
    const std::uint32_t style =
        threaded ? engine::kRootChild
                 : engine::kRootCaption | engine::kRootSystemMenu | engine::kRootMinimiseBox;
    platform::WindowHandle engine_window = engine::CreateRootWindow(
        "idle engine window", width, height, style, threaded ? host : nullptr);
    if (!engine_window) {
        return std::nullopt;
    }
    period.engine_window = engine_window;
    // Both timers start counting at the same moment: the period begins after settle_seconds and
    // ends seconds later.
    platform::SetTimer(host, kStartTimer, Milliseconds(settle_seconds));
    platform::SetTimer(host, kStopTimer, Milliseconds(settle_seconds + seconds));
    if (threaded) {
        platform::ShowWindow(engine_window, platform::ShowMode::Show);
        if (engine::RunRootWindow(engine_window, 1, 0, frames_per_second, 1) != 1) {
            return std::nullopt;
        }
        // With the frame loop on its own thread, the main thread dispatches messages, including
        // the host's timers, until the stop timer posts quit.
        platform::RunMessageLoop();
    } else if (engine::RunRootWindow(engine_window, 0, 0, frames_per_second, 1) != 1) {
        return std::nullopt;
    }
    engine::DestroyRootWindow(engine_window);
    platform::DestroyWindow(host);
    // A zero wall time means End never ran because the stop timer did not fire, so there is no
    // figure.
    if (period.figure.wall_seconds <= 0) {
        return std::nullopt;
    }
    return period.figure;
}

} // namespace bench
