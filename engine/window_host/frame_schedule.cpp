/*
 * Paces a frame loop: a frame is due once one interval has passed since the last, and a gap above
 * kStallSeconds ticks as one interval, so 0.5 s at 30 fps ticks 1/30 s.
 */
#include "engine/window_host/frame_schedule.h"

namespace engine {

FrameSchedule::FrameSchedule(int frames_per_second)
    : frames_per_second_(frames_per_second > 0 ? frames_per_second : 30),
      interval_(1.0 / frames_per_second_) {}

bool FrameSchedule::Due(double now, double* elapsed) {
    double since = now - last_;
    if (since < interval_ - 1e-9) { // exact multiples of the interval are due
        return false;
    }
    *elapsed = since > kStallSeconds ? interval_ : since;
    last_ = now;
    return true;
}

} // namespace engine
