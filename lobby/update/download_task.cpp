#include "lobby/update/download_task.h"

#include "lobby/update/file_fetch.h"

namespace lobby::update {

DownloadTask::DownloadTask(DownloadRequest request, engine::Downloader::Options options,
                           FileListener onFile, EndListener onEnd)
    : request_(std::move(request)), options_(std::move(options)), onFile_(std::move(onFile)),
      onEnd_(std::move(onEnd)) {}

DownloadTask::~DownloadTask() {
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
    std::unique_lock lock(endMutex_);
    endSignal_.wait(lock, [this] { return ended_.load(); });
    return outcome_.load();
}

void DownloadTask::Run() {
    bool failed = false;
    for (const RefusedEntry& refused : request_.refused) {
        failed = true;
        if (onFile_) {
            onFile_({refused.name, false, refused.reason});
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
        if (onFile_) {
            onFile_({item.name, reason.empty(), reason});
        }
    }
    TaskOutcome outcome = failed || stop_.load() ? TaskOutcome::kStopped : TaskOutcome::kDone;
    {
        std::lock_guard lock(endMutex_);
        outcome_.store(outcome);
        ended_.store(true);
    }
    endSignal_.notify_all();
    if (onEnd_) {
        onEnd_(request_.keyword, outcome);
    }
}

int ProgressPercent(std::uint64_t fetched, std::uint64_t total) {
    if (total == 0) {
        return 0;
    }
    if (fetched >= total) {
        return 100;
    }
    return static_cast<int>(static_cast<unsigned __int128>(fetched) * 100 / total);
}

std::string ProgressSizeText(std::uint64_t fetched, std::uint64_t total) {
    return std::to_string(fetched / 1000) + "/" + std::to_string(total / 1000) + "kb";
}

} // namespace lobby::update
