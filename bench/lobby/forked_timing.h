#pragma once

#include <functional>
#include <optional>

namespace bench {

// Runs `measure` in a forked child (a fresh process: its own toolkit, window system and
// engine) and gives the milliseconds it reported; no value when the child failed. The
// child's own output is dropped. Call before this process starts a toolkit or a thread.
std::optional<double> MillisecondsInChild(const std::function<std::optional<double>()>& measure);

} // namespace bench
