#pragma once

#include "cpu_meter.h"

#include <functional>
#include <optional>

namespace bench {

// Runs `measure` in a forked child, so each case starts from a fresh process (its own
// GTK, its own window system) and the figures of one case cannot include another's work.
// Call it before this process starts any thread or toolkit. No value when the child
// failed or gave no figure.
std::optional<IdleFigure> MeasureInChild(const std::function<std::optional<IdleFigure>()>& measure);

} // namespace bench
