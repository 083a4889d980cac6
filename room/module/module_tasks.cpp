/*
 * Counts the tasks posted to the main loop so that all of them can run before the module goes.
 * PostModuleTask raises the count and each task lowers it after running. DrainModuleTasks
 * dispatches messages until the count is zero or the timeout passes.
 */
#include "room/module/module_tasks.h"

#include "platform/window/window.h"

#include <atomic>
#include <thread>

namespace room::module {

namespace {

std::atomic<int>& Waiting() {
    static std::atomic<int> waiting{0};
    return waiting;
}

} // namespace

bool PostModuleTask(std::function<void()> task) {
    ++Waiting();
    const bool posted = platform::PostTask([task = std::move(task)] {
        task();
        --Waiting();
    });
    if (!posted) {
        // A task that was not posted never runs, so its count is taken back here.
        --Waiting();
    }
    return posted;
}

void DrainModuleTasks(std::chrono::milliseconds timeout) {
    if (!platform::WindowSystemRunning() || !platform::OnMainThread()) {
        return;
    }
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    bool quit = false;
    // One pass always runs, for the engine's own tasks queued by the last windows.
    do {
        // A quit seen in any pass is remembered, so draining goes on and the quit is posted again
        // at the end.
        quit = !platform::DispatchWaitingMessages() || quit;
        if (Waiting().load() > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    } while (Waiting().load() > 0 && std::chrono::steady_clock::now() < deadline);
    if (quit) {
        platform::PostQuitMessage(0);
    }
}

} // namespace room::module
