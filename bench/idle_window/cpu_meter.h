#pragma once

// Processor time the whole process used (user + system, every thread) against the
// wall-clock time that passed, between Start and Stop.
namespace bench {

struct IdleFigure {
    double cpu_seconds = 0;
    double wall_seconds = 0;
    long frames = -1; // frames the engine drew meanwhile; -1 where there is no frame loop

    double PercentOfOneCore() const {
        return wall_seconds > 0 ? cpu_seconds / wall_seconds * 100.0 : 0;
    }
    double FramesPerSecond() const { return wall_seconds > 0 ? frames / wall_seconds : 0; }
};

class CpuMeter {
  public:
    void Start();
    IdleFigure Stop() const;

  private:
    double cpu_start_ = 0;
    double wall_start_ = 0;
};

} // namespace bench
