/*
 * Writes numbered, timestamped lines to a log file shared by every RoomLog in the process opened
 * with the same path, and passes each line to an optional per-instance echo callback. A
 * process-wide registry maps each path to a weak pointer, so a constructor reuses a writer that is
 * still alive and opens the file afresh, emptying it, only when none is. The writer closes the
 * file when the last RoomLog holding it is destroyed. The writer's mutex serialises numbering and
 * file writes, and a separate mutex per instance guards its echo.
 */
#include "room/core/room_log.h"

#include <cstdio>
#include <ctime>
#include <map>

namespace room {

namespace {
constexpr std::size_t kLongestText = 4095;
constexpr std::size_t kWriteBuffer = 64 * 1024;
} // namespace

class RoomLog::SharedFile {
  public:
    explicit SharedFile(std::FILE* file) : file_(file) {
        // Full buffering with a 64 KiB buffer: lines reach the file on Flush, when the buffer
        // fills, or at fclose.
        std::setvbuf(file_, nullptr, _IOFBF, kWriteBuffer);
    }
    ~SharedFile() { std::fclose(file_); }

    // Formats and writes the line; returns it for the echo.
    std::string Write(std::string_view text) {
        std::time_t now = std::time(nullptr);
        std::tm local{};
        // The reentrant localtime_r runs before the lock is taken, so formatting the time does not
        // hold up other writers.
        localtime_r(&now, &local);
        std::lock_guard guard(lock_);
        char head[80];
        // The counter starts at 0 and is only incremented under the lock, so line numbers are
        // unique and follow the order of lines in the file.
        std::snprintf(head, sizeof head, "[Line.%d %2d月%2d日 %02d:%02d:%02d ] ", number_++,
                      local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
        std::string line = head;
        line.append(text.substr(0, kLongestText));
        std::fwrite(line.data(), 1, line.size(), file_);
        std::fputc('\n', file_);
        return line;
    }

    void Flush() {
        std::lock_guard guard(lock_);
        std::fflush(file_);
    }

  private:
    std::mutex lock_;
    std::FILE* file_;
    int number_ = 0;
};

namespace {

// The writers of this process by path: a second room joins the first one's file.
struct Registry {
    std::mutex lock;
    std::map<std::string, std::weak_ptr<RoomLog::SharedFile>> files;
};

Registry& Files() {
    static Registry registry;
    return registry;
}

} // namespace

RoomLog::RoomLog(const std::string& path) {
    if (path.empty()) {
        return;
    }
    Registry& registry = Files();
    std::lock_guard guard(registry.lock);
    // operator[] inserts an empty weak pointer for a new path, and lock() returns null both for
    // that and for an expired writer.
    if (auto existing = registry.files[path].lock()) {
        file_ = std::move(existing);
        return;
    }
    // If fopen fails, file_ stays null: this instance writes nothing and only echoes.
    if (std::FILE* opened = std::fopen(path.c_str(), "we")) {
        file_ = std::make_shared<SharedFile>(opened);
        registry.files[path] = file_;
    }
}

RoomLog::~RoomLog() {
    if (file_) {
        file_->Flush();
    }
}

void RoomLog::Line(std::string_view text) {
    std::string line;
    if (file_) {
        line = file_->Write(text);
    }
    std::lock_guard guard(echo_lock_);
    if (echo_) {
        // Without a file, line stays empty, so the echo gets the raw text with no head and no
        // length cut.
        echo_(line.empty() ? text : std::string_view(line));
    }
}

void RoomLog::Flush() {
    if (file_) {
        file_->Flush();
    }
}

void RoomLog::SetEcho(std::function<void(std::string_view)> echo) {
    std::lock_guard guard(echo_lock_);
    echo_ = std::move(echo);
}

bool RoomLog::HasEcho() const {
    std::lock_guard guard(echo_lock_);
    return static_cast<bool>(echo_);
}

std::string Printable(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // Bytes 0x00 to 0x1F and DEL become "\xNN", so a newline 0x0A becomes "\x0A". Bytes from
        // 0x80 up pass through, which leaves GBK text intact.
        if (byte < 0x20 || byte == 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace room
