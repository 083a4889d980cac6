#include "engine/download/internet_download_log.h"

#include "platform/text/code_page.h"

#include <ctime>
#include <map>

namespace engine {
namespace {

std::mutex& OpenLogsMutex() {
    static std::mutex mutex;
    return mutex;
}

// The logs now open, by path, so downloaders of one file share one line counter.
std::map<std::string, std::weak_ptr<DownloadErrorLog>>& OpenLogs() {
    static std::map<std::string, std::weak_ptr<DownloadErrorLog>> logs;
    return logs;
}

const std::string& MonthWord() {
    static const std::string gbk = platform::Utf8ToGbk("月");
    return gbk;
}

const std::string& DayWord() {
    static const std::string gbk = platform::Utf8ToGbk("日");
    return gbk;
}

} // namespace

std::shared_ptr<DownloadErrorLog> DownloadErrorLog::Acquire(const std::string& path) {
    std::lock_guard lock(OpenLogsMutex());
    auto& slot = OpenLogs()[path];
    if (auto log = slot.lock()) {
        return log;
    }
    std::shared_ptr<DownloadErrorLog> log(new DownloadErrorLog(path));
    slot = log;
    return log;
}

DownloadErrorLog::DownloadErrorLog(std::string path) : path_(std::move(path)) {
    file_ = std::fopen(path_.c_str(), "ab");
}

DownloadErrorLog::~DownloadErrorLog() {
    if (file_ != nullptr) {
        std::fclose(file_);
    }
    std::lock_guard lock(OpenLogsMutex());
    auto found = OpenLogs().find(path_);
    if (found != OpenLogs().end() && found->second.expired()) {
        OpenLogs().erase(found);
    }
}

void DownloadErrorLog::Write(std::string_view text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.remove_suffix(1);
    }
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::lock_guard lock(mutex_);
    if (file_ == nullptr) {
        return;
    }
    char head[96];
    const int month = local.tm_mon + 1;
    const int length = std::snprintf(head, sizeof head, "[Line.%d %2d", line_, month);
    std::string line(head, static_cast<std::size_t>(length));
    line += MonthWord();
    std::snprintf(head, sizeof head, "%2d", local.tm_mday);
    line += head;
    line += DayWord();
    std::snprintf(head, sizeof head, " %02d:%02d:%02d ] ", local.tm_hour, local.tm_min,
                  local.tm_sec);
    line += head;
    line.append(text);
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), file_);
    std::fflush(file_);
    ++line_;
}

} // namespace engine
