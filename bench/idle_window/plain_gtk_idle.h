#pragma once

#include "cpu_meter.h"

#include <optional>

namespace bench {

// The reference: a plain GTK window of the same size, shown and left alone while GTK's
// main loop runs. Measures `seconds` after `settle_seconds` of warming up.
std::optional<IdleFigure> MeasurePlainGtkWindow(int width, int height, double settle_seconds,
                                                double seconds);

} // namespace bench
