/*
 * Runs one DownloadRequest on a worker thread. Each refused entry is first reported through the
 * file listener and marks the task failed. Each item is then fetched in turn by FetchFile, which
 * adds to fetched_ and watches stop_. At the end the outcome is published and Wait is woken, and
 * only then is the end listener called.
 */
#include "lobby/update/download_task.h"

#include "lobby/update/file_fetch.h"

namespace lobby::update {

DownloadTask::DownloadTask(DownloadRequest request, engine::Downloader::Options options,
                           FileListener onFile, EndListener onEnd)
    : request_(std::move(request)), options_(std::move(options)), on_file_(std::move(onFile)),
      on_end_(std::move(onEnd)) {}

DownloadTask::~DownloadTask() {
    // Setting the stop flag first makes a running worker leave at its next piece, so the join does
    // not wait for the whole download.
    Stop();
    if (worker_.joinable()) {
        worker_.join();
    }
}

void DownloadTask::Start() {
    if (!worker_.joinable()) {
        worker_ = std::thread([this] { Run(); });
    }
}

TaskOutcome DownloadTask::Wait() {
    std::unique_lock lock(end_mutex_);
    end_signal_.wait(lock, [this] { return ended_.load(); });
    return outcome_.load();
}

void DownloadTask::Run() {
    bool failed = false;
    // Refused entries are reported before any fetch, and any one of them makes the outcome
    // kStopped even when every item is fetched.
    for (const RefusedEntry& refused : request_.refused) {
        failed = true;
        if (on_file_) {
            on_file_({refused.name, false, refused.reason});
        }
    }
    for (const DownloadItem& item : request_.items) {
        if (stop_.load()) {
            failed = true;
            break;
        }
        std::string reason = FetchFile(item, options_, fetched_, stop_);
        if (!reason.empty()) {
            failed = true;
        }
        if (on_file_) {
            on_file_({item.name, reason.empty(), reason});
        }
    }
    TaskOutcome outcome = failed || stop_.load() ? TaskOutcome::kStopped : TaskOutcome::kDone;
    {
        // Storing under end_mutex_ pairs with Wait's predicate, so a waiter cannot read ended_
        // just before the store and then miss the notify.
        std::lock_guard lock(end_mutex_);
        outcome_.store(outcome);
        ended_.store(true);
    }
    end_signal_.notify_all();
    if (on_end_) {
        on_end_(request_.keyword, outcome);
    }
}

int ProgressPercent(std::uint64_t fetched, std::uint64_t total) {
    if (total == 0) {
        return 0;
    }
    if (fetched >= total) {
        return 100;
    }
    // The 128-bit product cannot overflow. Here fetched is below total: 3 of 4 bytes gives 300 / 4
    // = 75.
    return static_cast<int>(static_cast<unsigned __int128>(fetched) * 100 / total);
}

std::string ProgressSizeText(std::uint64_t fetched, std::uint64_t total) {
    // Both values are truncated to whole thousands: 1500 of 2999 bytes gives "1/2kb".
    return std::to_string(fetched / 1000) + "/" + std::to_string(total / 1000) + "kb";
}

} // namespace lobby::update
