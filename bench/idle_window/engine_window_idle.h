#pragma once

#include "cpu_meter.h"

#include <optional>

namespace bench {

enum class FrameLoopKind {
    Inline,  // the loop runs on the main thread and dispatches its messages (the lobby)
    Threaded // a child window whose loop has a thread of its own (a room)
};

// An engine root window with a small, unchanging element tree, running its frame loop at
// `frames_per_second`. Measures `seconds` after `settle_seconds` of warming up.
std::optional<IdleFigure> MeasureEngineWindow(FrameLoopKind kind, int width, int height,
                                              int frames_per_second, double settle_seconds,
                                              double seconds);

} // namespace bench
