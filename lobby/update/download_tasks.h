#pragma once

#include "lobby/update/download_task.h"

#include <list>
#include <memory>
#include <mutex>
#include <string>

namespace lobby::update {

// The running downloads, at most two, one per game. Safe to use from several threads; the
// listeners of a task run on its worker thread and must not remove the task themselves
// (the lobby posts the end to its UI thread, which then calls Remove).
class DownloadTasks {
  public:
    static constexpr std::size_t kMaxTasks = 2;
    enum class AddResult { kAdded, kAlreadyQueued, kTooMany };

    explicit DownloadTasks(engine::Downloader::Options options = {})
        : options_(std::move(options)) {}

    // Starts a task for the request unless one runs for its keyword or two run already.
    AddResult Add(DownloadRequest request, FileListener onFile = {}, EndListener onEnd = {});

    std::size_t Count() const;
    bool Has(const std::string& keyword) const;
    // Fetched and total bytes of a game's task; false when there is none.
    bool Progress(const std::string& keyword, std::uint64_t& fetched, std::uint64_t& total) const;
    bool Stop(const std::string& keyword);
    // Waits for a game's task to end and gives its outcome; kStopped when there is none.
    TaskOutcome Wait(const std::string& keyword);
    // Removes a task that has ended; false when it still runs or does not exist.
    bool Remove(const std::string& keyword);

  private:
    std::shared_ptr<DownloadTask> Find(const std::string& keyword) const;

    engine::Downloader::Options options_;
    mutable std::mutex mutex_;
    std::list<std::shared_ptr<DownloadTask>> tasks_;
};

} // namespace lobby::update
