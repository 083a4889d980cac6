/*
 * Queues callables from any thread under a mutex and runs them on the caller's thread, one at a
 * time, with the lock released while each one runs.
 */
#include "lobby/frame/deferred_tasks.h"

namespace lobby {

void DeferredTasks::Add(std::function<void()> task) {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
}

void DeferredTasks::RunAll() {
    for (;;) {
        std::function<void()> task;
        {
            std::lock_guard lock(mutex_);
            if (tasks_.empty()) {
                return;
            }
            task = std::move(tasks_.front());
            tasks_.pop_front();
        }
        task();
    }
}

} // namespace lobby
