#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace engine {

// The engine's diagnostic log: time-stamped GBK lines written to "<name>~<n>.log" in
// one folder, a new numbered file every `kFlushesPerFile` flushes, optionally mirrored
// to the console (stderr). One per module copy of the engine (see CreateLog below);
// tests may create their own.
class EngineLog {
  public:
    static constexpr int kFlushesPerFile = 3600;
    static constexpr std::size_t kBufferSize = 1048576;
    // A formatted text is cut (on a character boundary) to stay below this size.
    static constexpr std::size_t kTextLimit = 8192;

    struct Options {
        std::string directory; // with a trailing '/'
        std::string base_name;
        bool console = false;
        bool date_in_name = false;
        bool flush_every_line = true;
    };

    // Opens the first file. When the folder cannot be written the log still exists and
    // writes its lines to stderr instead.
    explicit EngineLog(Options options);
    ~EngineLog();
    EngineLog(const EngineLog&) = delete;
    EngineLog& operator=(const EngineLog&) = delete;

    // Appends "[HH:MM:SS] text\n\r" (and flushes when the log flushes every line).
    void WriteLine(std::string_view text);
    void Flush();

    // The path of the file being written; empty while the log writes to stderr.
    std::string CurrentPath() const;

  private:
    void FlushLocked();
    void OpenNextFileLocked();
    std::string NextFileNameLocked() const;
    void WriteToFileLocked(std::string_view bytes);
    void FallBackToStderrLocked(const std::string& reason);

    mutable std::mutex lock_;
    Options options_;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file_{nullptr, &std::fclose};
    std::string path_;
    bool to_stderr_ = false;
    bool console_ok_ = true;
    int file_counter_ = 0;
    int flush_counter_ = 0;
    std::string buffer_;
};

// What a level asks to show besides the line: level 1 a warning box titled "Warning",
// any other non-zero low byte an error box titled "Error".
enum class LogBoxKind { kNone, kWarning, kError };
LogBoxKind LogBoxKindOfLevel(int level);

// Shows a message box for a logged line. The window host installs one; without it the
// line is only logged. Called after the log's lock is released, on the logging thread.
using LogMessageBoxHandler =
    std::function<void(LogBoxKind kind, const std::string& text, const std::string& title)>;
void SetLogMessageBoxHandler(LogMessageBoxHandler handler);

// The module's log. `name` null or empty: the engine module's file name without folder
// and suffix. `directory` empty: the engine module's folder. Gives 1 when a log exists
// afterwards; a second call while one exists changes nothing and gives 1.
int CreateLog(const char* name, bool console, bool date, const std::string& directory = {});
void LogPrintf(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
void CloseLog();
// Whether the module's log exists.
bool LogExists();

} // namespace engine
