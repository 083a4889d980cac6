/*
 * Keeps the running DownloadTasks, keyed case-insensitively by game keyword, in a mutex-guarded
 * list. Add creates and starts a task. Lookups go through Find, which returns a shared pointer so
 * the task outlives the lock. Remove takes a task out only after it has ended.
 */
#include "lobby/update/download_tasks.h"

#include <strings.h>

namespace lobby::update {

DownloadTasks::AddResult DownloadTasks::Add(DownloadRequest request, FileListener onFile,
                                            EndListener onEnd) {
    std::lock_guard lock(mutex_);
    for (const auto& task : tasks_) {
        // Keywords are compared without regard to ASCII case, so "Go" and "GO" count as the same
        // game.
        if (::strcasecmp(task->request().keyword.c_str(), request.keyword.c_str()) == 0) {
            return AddResult::kAlreadyQueued;
        }
    }
    // A duplicate is reported before the limit is checked, so with two tasks running, adding the
    // same game again gives kAlreadyQueued, not kTooMany.
    if (tasks_.size() >= kMaxTasks) {
        return AddResult::kTooMany;
    }
    auto task = std::make_shared<DownloadTask>(std::move(request), options_, std::move(onFile),
                                               std::move(onEnd));
    tasks_.push_back(task);
    // The task starts while the lock is held, so Count and Has never see a queued task whose
    // worker has not been started.
    task->Start();
    return AddResult::kAdded;
}

std::size_t DownloadTasks::Count() const {
    std::lock_guard lock(mutex_);
    return tasks_.size();
}

std::shared_ptr<DownloadTask> DownloadTasks::Find(const std::string& keyword) const {
    std::lock_guard lock(mutex_);
    for (const auto& task : tasks_) {
        if (::strcasecmp(task->request().keyword.c_str(), keyword.c_str()) == 0) {
            return task;
        }
    }
    return nullptr;
}

bool DownloadTasks::Has(const std::string& keyword) const {
    return Find(keyword) != nullptr;
}

bool DownloadTasks::Progress(const std::string& keyword, std::uint64_t& fetched,
                             std::uint64_t& total) const {
    auto task = Find(keyword);
    if (!task) {
        return false;
    }
    // The two values are read one after the other from atomics, so fetched may already count bytes
    // beyond what total was read against; ProgressPercent clamps that to 100.
    fetched = task->fetched();
    total = task->total();
    return true;
}

bool DownloadTasks::Stop(const std::string& keyword) {
    auto task = Find(keyword);
    if (task) {
        task->Stop();
    }
    return task != nullptr;
}

TaskOutcome DownloadTasks::Wait(const std::string& keyword) {
    auto task = Find(keyword);
    // The task is waited on outside the lock, through the shared pointer Find returned, so other
    // callers are not blocked meanwhile.
    return task ? task->Wait() : TaskOutcome::kStopped;
}

bool DownloadTasks::Remove(const std::string& keyword) {
    std::shared_ptr<DownloadTask> removed;
    {
        std::lock_guard lock(mutex_);
        for (auto it = tasks_.begin(); it != tasks_.end(); ++it) {
            if (::strcasecmp((*it)->request().keyword.c_str(), keyword.c_str()) != 0) {
                continue;
            }
            // A running task is left in place; the caller must wait for its end, for example
            // through the end listener, before removing it.
            if (!(*it)->ended()) {
                return false;
            }
            // Moving the pointer out keeps the task alive past the erase, so its destructor, which
            // joins the worker, runs only once the lock scope has closed.
            removed = std::move(*it);
            tasks_.erase(it);
            break;
        }
    }
    // Joined outside the lock: the worker may still be leaving its end listener.
    return removed != nullptr;
}

} // namespace lobby::update
