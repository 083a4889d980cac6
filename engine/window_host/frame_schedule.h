#pragma once

// When a frame loop draws its next frame, and how much time its tick covers.
namespace engine {

class FrameSchedule {
  public:
    // A stall longer than this is ticked as one interval, so a tree is never moved by
    // seconds at once after the machine paused.
    static constexpr double kStallSeconds = 0.2;

    // frames_per_second 0 (or below) means 30.
    explicit FrameSchedule(int frames_per_second);

    int frames_per_second() const { return frames_per_second_; }
    double interval() const { return interval_; }

    void Start(double now) { last_ = now; }
    // Whether a frame is due at `now`; when it is, `elapsed` is what its tick covers and
    // the frame counts as drawn at `now`.
    bool Due(double now, double* elapsed);
    double NextDue() const { return last_ + interval_; }

  private:
    int frames_per_second_;
    double interval_;
    double last_ = 0;
};

} // namespace engine
