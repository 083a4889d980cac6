// CPU used by an idle engine window running its frame loop, next to an idle plain GTK
// window measured in the same run (getrusage, user + system time of the whole process).
// The goal: an idle engine window costs under 1% of one core.
//
//   idle_window_bench [--seconds N] [--fps N]
//
// Each case runs in a process of its own and is measured for N seconds (default 10)
// after one second of settling. Needs an X display (scripts/bench.sh starts one).
#include "child_measurement.h"
#include "engine_window_idle.h"
#include "plain_gtk_idle.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr double kSettleSeconds = 1.0;
constexpr double kGoalPercent = 1.0;

struct Options {
    double seconds = 10.0;
    int frames_per_second = 30;
};

std::optional<Options> ParseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const bool has_value = i + 1 < argc;
        if (std::strcmp(argv[i], "--seconds") == 0 && has_value) {
            options.seconds = std::atof(argv[++i]);
        } else if (std::strcmp(argv[i], "--fps") == 0 && has_value) {
            options.frames_per_second = std::atoi(argv[++i]);
        } else if (std::strncmp(argv[i], "--benchmark", 11) != 0) {
            // Options meant for the other benchmarks of scripts/bench.sh pass by.
            return std::nullopt;
        }
    }
    if (options.seconds <= 0 || options.frames_per_second <= 0) {
        return std::nullopt;
    }
    return options;
}

void PrintRow(const char* name, const bench::IdleFigure& figure) {
    std::printf("%-34s %8.3f %8.2f %10.3f", name, figure.cpu_seconds, figure.wall_seconds,
                figure.PercentOfOneCore());
    if (figure.frames >= 0) {
        std::printf(" %9.1f\n", figure.FramesPerSecond());
    } else {
        std::printf(" %9s\n", "-");
    }
}

double Ratio(const bench::IdleFigure& engine, const bench::IdleFigure& reference) {
    return reference.cpu_seconds > 0 ? engine.cpu_seconds / reference.cpu_seconds : 0;
}

} // namespace

int main(int argc, char** argv) {
    std::optional<Options> options = ParseOptions(argc, argv);
    if (!options) {
        std::fprintf(stderr, "usage: %s [--seconds N] [--fps N]\n", argv[0]);
        return 2;
    }
    const Options o = *options;
    auto plain = bench::MeasureInChild(
        [&] { return bench::MeasurePlainGtkWindow(kWidth, kHeight, kSettleSeconds, o.seconds); });
    auto inline_loop = bench::MeasureInChild([&] {
        return bench::MeasureEngineWindow(bench::FrameLoopKind::Inline, kWidth, kHeight,
                                          o.frames_per_second, kSettleSeconds, o.seconds);
    });
    auto threaded = bench::MeasureInChild([&] {
        return bench::MeasureEngineWindow(bench::FrameLoopKind::Threaded, kWidth, kHeight,
                                          o.frames_per_second, kSettleSeconds, o.seconds);
    });
    const struct {
        const char* name;
        bool measured;
    } cases[] = {{"plain GTK window", plain.has_value()},
                 {"engine window, inline loop", inline_loop.has_value()},
                 {"engine child window, frame thread", threaded.has_value()}};
    bool all_measured = true;
    for (const auto& c : cases) {
        if (!c.measured) {
            std::fprintf(stderr, "idle_window_bench: %s: no figure (is there an X display?)\n",
                         c.name);
            all_measured = false;
        }
    }
    if (!all_measured) {
        return 1;
    }
    std::printf("idle %dx%d windows, %.0f s each, engine loops at %d frames per second\n", kWidth,
                kHeight, o.seconds, o.frames_per_second);
    std::printf("%-34s %8s %8s %10s %9s\n", "case", "cpu s", "wall s", "% one core", "frames/s");
    PrintRow("plain GTK window (reference)", *plain);
    PrintRow("engine window, inline loop", *inline_loop);
    PrintRow("engine child window, frame thread", *threaded);
    std::printf("engine / plain GTK cpu: inline %.2fx, frame thread %.2fx\n",
                Ratio(*inline_loop, *plain), Ratio(*threaded, *plain));
    const bool met = inline_loop->PercentOfOneCore() < kGoalPercent &&
                     threaded->PercentOfOneCore() < kGoalPercent;
    std::printf("goal, an idle engine window under %.0f%% of one core: %s\n", kGoalPercent,
                met ? "met" : "MISSED");
    return 0;
}
