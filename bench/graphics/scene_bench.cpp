// A full 1024x768 lobby frame drawn from scratch against the same frame after one
// 100x30 button changed its picture. Both frames record the whole scene, as the element
// tree does every tick; only the rendering differs.
#include <chrono>
#include <cstdio>

#include "bench/graphics/bench_timer.h"
#include "bench/graphics/lobby_scene.h"

namespace {

using engine::Painter;

// Records the whole scene between BeginScene and EndScene(true), as every measured frame does;
// callers differ only in what they invalidate first.
void DrawFrame(Painter& painter, const bench::LobbyScene& scene) {
    painter.BeginScene();
    scene.Record(painter);
    painter.EndScene(true);
}

} // namespace

int main() {
    bench::LobbyScene scene;
    Painter painter;
    if (!painter.Init(bench::LobbyScene::kWidth, bench::LobbyScene::kHeight)) {
        std::fprintf(stderr, "scene_bench: the painter cannot start (no font?)\n");
        return 1;
    }
    long presentedPixels = 0;
    // Sums the area of every changed rectangle handed to the sink, so the count shows how much of
    // the surface a frame presented.
    painter.SetPresentSink([&](const engine::Surface&, std::span<const engine::Rect> changed) {
        for (const engine::Rect& rect : changed) {
            presentedPixels += rect.Area();
        }
    });
    std::printf("scene_bench: %d textured elements, %d text lines, %dx%d; 31 alternating rounds of "
                "thread processor time\n",
                scene.ElementCount(), scene.TextLineCount(), bench::LobbyScene::kWidth,
                bench::LobbyScene::kHeight);

    const auto coldStart = std::chrono::steady_clock::now();
    // Invalidating everything before the first draw makes this frame cover the whole screen while
    // the glyph cache is still empty.
    painter.InvalidateAll();
    DrawFrame(painter, scene);
    const double cold = double(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                   std::chrono::steady_clock::now() - coldStart)
                                   .count());
    std::printf("first frame with a cold glyph cache (one run): %s\n",
                bench::FormatNanos(cold).c_str());

    const auto full = [&] {
        painter.InvalidateAll();
        DrawFrame(painter, scene);
    };
    const auto changed = [&] {
        // Each call flips the button's picture and invalidates exactly its 100x30 rectangle, so
        // every timed changed frame has real work in that area.
        painter.Invalidate(scene.ToggleButton());
        DrawFrame(painter, scene);
    };
    const bench::Paired oneChanged = bench::ComparePaired(changed, full);
    bench::PrintComparison("one 100x30 element changed", oneChanged, "full frame");
    bench::PrintComparison("nothing changed",
                           bench::ComparePaired([&] { DrawFrame(painter, scene); }, full),
                           "full frame");
    // The count is reset and one changed frame is drawn alone, so the count covers only that
    // frame.
    presentedPixels = 0;
    changed();
    std::printf("pixels presented by the changed frame: %ld of %d\n", presentedPixels,
                bench::LobbyScene::kWidth * bench::LobbyScene::kHeight);
    // The goal checks the ratio from the one-element comparison, not the nothing-changed one.
    std::printf("goal: the changed frame under 5%% of the full frame: %s\n",
                oneChanged.ratio < 0.05 ? "met" : "MISSED");
    return 0;
}
