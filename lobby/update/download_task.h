#pragma once

#include "engine/download/internet_download.h"
#include "lobby/update/download_request.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace lobby::update {

enum class TaskOutcome { kDone, kStopped };

// What became of one file of a task: fetched, or refused with the reason.
struct FileReport {
    std::string name; // GBK, as the key file gives it
    bool fetched = false;
    std::string reason;
};

// Called on the task's worker thread.
using FileListener = std::function<void(const FileReport&)>;
using EndListener = std::function<void(const std::string& keyword, TaskOutcome)>;

// One game's download: its files fetched one after another in a worker thread. The task
// ends as done only when every differing file was fetched and checked; a refused entry,
// a failed file or the stop flag end it as stopped.
class DownloadTask {
  public:
    DownloadTask(DownloadRequest request, engine::Downloader::Options options, FileListener onFile,
                 EndListener onEnd);
    // Stops the worker and waits for it.
    ~DownloadTask();
    DownloadTask(const DownloadTask&) = delete;
    DownloadTask& operator=(const DownloadTask&) = delete;

    void Start();
    // Asks the worker to stop between two pieces (the task's close button).
    void Stop() { stop_.store(true); }

    const DownloadRequest& request() const { return request_; }
    std::uint64_t fetched() const { return fetched_.load(); }
    std::uint64_t total() const { return request_.total; }
    bool ended() const { return ended_.load(); }
    // Valid once ended.
    TaskOutcome outcome() const { return outcome_.load(); }
    // Waits for the end; the outcome.
    TaskOutcome Wait();

  private:
    void Run();

    DownloadRequest request_;
    engine::Downloader::Options options_;
    FileListener on_file_;
    EndListener on_end_;
    std::atomic<std::uint64_t> fetched_{0};
    std::atomic<bool> stop_{false};
    std::atomic<bool> ended_{false};
    std::atomic<TaskOutcome> outcome_{TaskOutcome::kStopped};
    std::mutex end_mutex_;
    std::condition_variable end_signal_;
    std::thread worker_;
};

// Progress in percent of the whole, 0 while nothing is known; never divides by 0 and
// never overflows, whatever the sizes.
int ProgressPercent(std::uint64_t fetched, std::uint64_t total);
// "<fetched/1000>/<total/1000>kb", the task's size text.
std::string ProgressSizeText(std::uint64_t fetched, std::uint64_t total);

} // namespace lobby::update
