/*
 * Samples process processor time from getrusage and a steady clock at Start, and Stop returns the
 * differences. The frames field keeps its default of -1.
 */
#include "cpu_meter.h"

#include <sys/resource.h>

#include <chrono>

namespace bench {

namespace {

// Joins whole seconds and microseconds: 2 s and 500000 us give 2.5.
double Seconds(const timeval& value) {
    return static_cast<double>(value.tv_sec) + static_cast<double>(value.tv_usec) / 1e6;
}

double ProcessCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
}

double WallSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

void CpuMeter::Start() {
    cpu_start_ = ProcessCpuSeconds();
    wall_start_ = WallSeconds();
}

IdleFigure CpuMeter::Stop() const {
    IdleFigure figure;
    figure.cpu_seconds = ProcessCpuSeconds() - cpu_start_;
    figure.wall_seconds = WallSeconds() - wall_start_;
    return figure;
}

} // namespace bench
