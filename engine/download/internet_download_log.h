#pragma once

#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace engine {

// "Error.Log": the downloaders' shared log of HTTP failures and redirects. Every
// downloader that uses a file holds it; the file is opened by the first holder and
// closed when the last one lets go, and its line numbers start again from 0 with each
// opening. Lines from several downloaders never interleave.
class DownloadErrorLog {
  public:
    // The log for `path` (a native path), opened for appending if nobody holds it yet.
    static std::shared_ptr<DownloadErrorLog> Acquire(const std::string& path);
    ~DownloadErrorLog();
    DownloadErrorLog(const DownloadErrorLog&) = delete;
    DownloadErrorLog& operator=(const DownloadErrorLog&) = delete;

    // Appends "[Line.N MM月DD日 hh:mm:ss ] text\n" (GBK) and flushes it. A text that
    // already ends in a line break gets no second one.
    void Write(std::string_view text);

    const std::string& path() const { return path_; }

  private:
    explicit DownloadErrorLog(std::string path);

    std::mutex mutex_;
    std::string path_;
    std::FILE* file_ = nullptr;
    int line_ = 0;
};

} // namespace engine
