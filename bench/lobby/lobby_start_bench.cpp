// Start to the first presented frame: the lobby (window system, network link library,
// engine with the lobby's resources, the main frame with its panels, its first frame
// painted on the screen) next to a plain GTK window of the same size (toolkit start,
// window, its first draw), each in a fresh process, alternating, in the same run.
// The goal: the lobby within twice the plain window's time.
//
//   lobby_start_bench [--rounds N]
//
// Needs an X display (scripts/bench.sh starts one) and the staged program folder.
#include "engine/window_host/base_app.h"
#include "engine/window_host/root_window.h"
#include "forked_timing.h"
#include "lobby/frame/lobby_app.h"
#include "network_link/link_library.h"
#include "platform/window/window.h"

#include <gtk/gtk.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kWidth = 1024;
constexpr int kHeight = 768;

double Since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Checks on every pass of the frame loop whether the first frame is out; then paints it
// onto the screen, notes the time and closes the lobby the way a user would.
struct FirstFrameWatch {
    platform::WindowHandle window = nullptr;
    Clock::time_point start;
    std::optional<double> elapsed;

    void Check() {
        engine::RootWindow* root = engine::FindRootWindow(window);
        if (root == nullptr) {
            return;
        }
        if (root->frame_count() == 0) {
            platform::PostTask([this] { Check(); });
            return;
        }
        platform::UpdateWindow(window);
        // Counted once the X server has everything that draws it.
        gdk_display_sync(gdk_display_get_default());
        elapsed = Since(start);
        platform::PostMessage(window, platform::kMessageClose);
    }
};

std::optional<double> StartLobby() {
    const Clock::time_point start = Clock::now();
    setenv("GDK_BACKEND", "x11", 1);
    const std::string folder = LOBBY_PROGRAM_DIR;
    if (!platform::StartWindowSystem(platform::Backend::Gtk) || chdir(folder.c_str()) != 0) {
        std::fprintf(stderr, "lobby_start_bench: no window system\n");
        return std::nullopt;
    }
    auto links = network_link::LinkLibrary::Load(folder + "Cordex.so", nullptr);
    if (!links) {
        std::fprintf(stderr, "lobby_start_bench: no Cordex.so\n");
        return std::nullopt;
    }
    bool restart = false;
    std::vector<platform::Module> ended_modules;
    lobby::FrameContext context;
    context.program_folder = folder;
    context.ended_modules = &ended_modules;
    context.link_library = links.get();
    context.restart = &restart;
    lobby::LobbyApp app(context);
    engine::EngineInitRecord record{};
    record.no_log = 1;
    if (!app.EngineInit(nullptr, record)) {
        std::fprintf(stderr, "lobby_start_bench: the engine did not start\n");
        return std::nullopt;
    }
    FirstFrameWatch watch;
    watch.start = start;
    watch.window = engine::CreateRootWindow("Sarnow", kWidth, kHeight,
                                            lobby::MainWindowStyle(folder), nullptr);
    if (watch.window == nullptr) {
        std::fprintf(stderr, "lobby_start_bench: no root window\n");
        return std::nullopt;
    }
    platform::PostTask([&watch] { watch.Check(); });
    const int ran = engine::RunRootWindow(watch.window, 0, 0, 30, 1);
    lobby::UnloadEndedModules(ended_modules);
    if (!watch.elapsed) {
        std::fprintf(stderr, "lobby_start_bench: the loop ended (%d) before a frame\n", ran);
    }
    engine::EngineRelease();
    links.reset();
    platform::StopWindowSystem();
    return watch.elapsed;
}

struct GtkFirstDraw {
    Clock::time_point start;
    bool drawn = false;
    std::optional<double> elapsed;
};

// The draw handler runs before the toolkit copies the frame to the window; the idle after
// it runs once that paint is done, and the round trip makes sure the X server has it, as
// on the lobby's side.
gboolean OnDraw(GtkWidget*, cairo_t*, gpointer data) {
    auto* watch = static_cast<GtkFirstDraw*>(data);
    if (!watch->drawn) {
        watch->drawn = true;
        g_idle_add(
            [](gpointer data) -> gboolean {
                auto* watch = static_cast<GtkFirstDraw*>(data);
                gdk_display_sync(gdk_display_get_default());
                watch->elapsed = Since(watch->start);
                gtk_main_quit();
                return G_SOURCE_REMOVE;
            },
            watch);
    }
    return FALSE;
}

std::optional<double> StartPlainWindow() {
    GtkFirstDraw watch{Clock::now(), false, std::nullopt};
    setenv("GDK_BACKEND", "x11", 1);
    if (!gtk_init_check(nullptr, nullptr)) {
        return std::nullopt;
    }
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), kWidth, kHeight);
    g_signal_connect_after(window, "draw", G_CALLBACK(OnDraw), &watch);
    gtk_widget_show_all(window);
    gtk_main();
    gtk_widget_destroy(window);
    return watch.elapsed;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    int rounds = 9;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--rounds") == 0) {
            rounds = std::max(1, std::atoi(argv[++i]));
        }
    }
    // One warm-up of each: the page cache holds the libraries afterwards.
    if (!bench::MillisecondsInChild(StartLobby) || !bench::MillisecondsInChild(StartPlainWindow)) {
        std::fprintf(stderr, "lobby_start_bench: needs an X display and the staged lobby in %s\n",
                     LOBBY_PROGRAM_DIR);
        return 1;
    }
    std::vector<double> lobby;
    std::vector<double> plain;
    int retried = 0;
    // A loaded display sometimes refuses a new connection; such a start is run again.
    auto measure = [&](const std::function<std::optional<double>()>& start) {
        for (int attempt = 0; attempt < 3; ++attempt) {
            // The web processes of the lobby's last start are still ending: each start
            // gets a machine at rest.
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            if (auto figure = bench::MillisecondsInChild(start)) {
                return figure;
            }
            ++retried;
        }
        return std::optional<double>();
    };
    for (int round = 0; round < rounds; ++round) {
        // Alternate the order so neither side always runs right after the other.
        std::optional<double> ours;
        std::optional<double> theirs;
        if (round % 2 == 0) {
            ours = measure(StartLobby);
            theirs = measure(StartPlainWindow);
        } else {
            theirs = measure(StartPlainWindow);
            ours = measure(StartLobby);
        }
        if (!ours || !theirs) {
            std::fprintf(stderr, "lobby_start_bench: round %d failed (%s)\n", round,
                         ours ? "plain window" : "lobby");
            return 1;
        }
        lobby.push_back(*ours);
        plain.push_back(*theirs);
    }
    const double ours = Median(lobby);
    const double theirs = Median(plain);
    const double ratio = theirs > 0 ? ours / theirs : 0;
    std::printf("lobby_start_bench: start to the first presented frame, %dx%d, median of %d "
                "alternating rounds\n",
                kWidth, kHeight, rounds);
    std::printf("%-34s %10.1f ms\n", "lobby (panels, skin, main frame)", ours);
    std::printf("%-34s %10.1f ms\n", "plain GTK window (reference)", theirs);
    std::printf("ratio lobby / reference: %.2f (goal at most 2.00: %s)\n", ratio,
                ratio <= 2.0 ? "met" : "missed");
    if (retried > 0) {
        std::printf("starts run again after the display refused them: %d\n", retried);
    }
    return 0;
}
