#pragma once

// The room log "zarnet.log": one file shared by every room of the process (up to five),
// appended through one writer. The first room of the process starts the file afresh; a
// later room joins it and never empties it. Lines are buffered, not flushed one by one:
// Flush runs from the room's idle tick and when the last room lets the file go.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace room {

class RoomLog {
  public:
    // Opens or joins the log at `path` (a native path). With an empty path nothing is
    // written (tests, tools that keep no log).
    explicit RoomLog(const std::string& path);
    ~RoomLog();
    RoomLog(const RoomLog&) = delete;
    RoomLog& operator=(const RoomLog&) = delete;

    // One line: "[Line.%d %2d月%2d日 %02d:%02d:%02d ] %s", the text cut at 4095 bytes.
    void Line(std::string_view text);
    void Flush();

    // The console echo ("MORE"): every line of this room also goes there.
    void SetEcho(std::function<void(std::string_view)> echo);
    bool HasEcho() const;

    bool IsOpen() const { return file_ != nullptr; }
    // Whether a line would go anywhere: callers skip formatting lines nobody reads.
    bool Enabled() const { return file_ != nullptr || HasEcho(); }

    class SharedFile;

  private:
    std::shared_ptr<SharedFile> file_;
    mutable std::mutex echo_lock_;
    std::function<void(std::string_view)> echo_;
};

// Texts from the server inside log lines: control characters are shown as "\xNN", so a
// peer cannot start lines of its own.
std::string Printable(std::string_view text);

} // namespace room
