// A module that leaves work on the main loop: tasks (some posting more) and a callback it
// awaits, whose code is all in this library.
#include "platform/window/module_work/module_work.h"

#include <chrono>
#include <memory>

#define BUSY_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

std::unique_ptr<platform::module_work::PendingCallback>& Awaited() {
    static std::unique_ptr<platform::module_work::PendingCallback> awaited;
    return awaited;
}

void Step(int* ran, int more) {
    ++*ran;
    if (more > 0) {
        platform::module_work::PostTask([ran, more] { Step(ran, more - 1); });
    }
}

} // namespace

// Posts a task that, once run, posts `more` further tasks one after another; each adds one
// to *ran.
BUSY_EXPORT int BusyPost(int* ran, int more) {
    return platform::module_work::PostTask([ran, more] { Step(ran, more); }) ? 1 : 0;
}

// Starts awaiting a callback that only BusyReply delivers.
BUSY_EXPORT void BusyAwait() {
    Awaited() = std::make_unique<platform::module_work::PendingCallback>();
}

BUSY_EXPORT void BusyReply() {
    Awaited().reset();
}

BUSY_EXPORT int BusyOutstanding() {
    return platform::module_work::Outstanding();
}

// The module's exit entry point: 1 when nothing of it was left on the loop.
BUSY_EXPORT int BusyExit(int timeout_ms) {
    return platform::module_work::FinishBeforeUnload(std::chrono::milliseconds(timeout_ms)) ? 1 : 0;
}
