#pragma once

#include <functional>
#include <memory>

// The time source of the frame loops, replaceable so tests can drive the loop through
// stalls and long runs without waiting.
namespace engine {

class FrameClock {
  public:
    virtual ~FrameClock() = default;
    virtual double NowSeconds() = 0;
    // Waits until `when` (NowSeconds time) or until `wake` answers true. A loop on the
    // main thread passes `serve_messages`, so window messages are handled meanwhile.
    virtual void WaitUntil(double when, bool serve_messages, const std::function<bool()>& wake) = 0;
    // Ends a WaitUntil of another thread early (it then checks `wake`).
    virtual void Interrupt() = 0;
};

// The steady clock of the machine.
std::shared_ptr<FrameClock> SteadyFrameClock();
// The clock new frame loops use; tests put their own.
std::shared_ptr<FrameClock> CurrentFrameClock();
void SetFrameClock(std::shared_ptr<FrameClock> clock);

} // namespace engine
