/*
 * Writes timestamped GBK log lines into a buffer, which is flushed to a numbered file. After a set
 * number of flushes it rolls over to a new file, and it falls back to stderr when a file cannot be
 * opened or written. Each buffer and file step runs under the EngineLog's lock, and every method
 * ending in Locked expects its caller to hold that lock. A module-wide shared_ptr, guarded by its
 * own mutex, holds the single log that CreateLog makes. LogPrintf formats a bounded string, writes
 * it and may pass it to a message-box handler; CloseLog drops the module's reference.
 */
#include "engine/log/engine_log.h"

#include "engine/text/gbk_text.h"
#include "platform/program_folder.h"
#include "platform/text/code_page.h"

#include <dlfcn.h>
#include <time.h>

#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <utility>

namespace engine {
namespace {

// Returns an empty string if strftime does not fit the 64-byte buffer, because it then returns 0.
std::string TimeText(const char* format) {
    time_t now = time(nullptr);
    struct tm local {};
    localtime_r(&now, &local);
    char text[64];
    size_t length = strftime(text, sizeof text, format, &local);
    return std::string(text, length);
}

// Rollover notes are written into the file, so they are GBK like every other line.
const std::string& FullNoteFormat() {
    // The conversion runs once, on first use, and the standard makes that initialisation
    // thread-safe.
    static const std::string text = platform::Utf8ToGbk("日志文件已满,创建新文件 ");
    return text;
}

const std::string& NewFileNoteFormat() {
    static const std::string text = platform::Utf8ToGbk("创建新文件 ");
    return text;
}

const std::string& PreviousFullText() {
    static const std::string text = platform::Utf8ToGbk(",上一日志文件已满！");
    return text;
}

void WriteStderr(std::string_view bytes) {
    if (!bytes.empty()) {
        (void)fwrite(bytes.data(), 1, bytes.size(), stderr);
    }
}

// Log lines are GBK; the terminal behind stderr reads UTF-8.
void WriteLinesToStderr(std::string_view gbk) {
    WriteStderr(platform::GbkToUtf8(gbk));
}

} // namespace

// The first file is opened under the lock, since OpenNextFileLocked expects it held.
EngineLog::EngineLog(Options options) : options_(std::move(options)) {
    buffer_.reserve(kBufferSize);
    std::lock_guard guard(lock_);
    OpenNextFileLocked();
}

EngineLog::~EngineLog() {
    // Lines collected without flushing are written rather than lost with the log.
    std::lock_guard guard(lock_);
    if (!buffer_.empty()) {
        FlushLocked();
    }
}

// Empty while logging goes to stderr, even though path_ may still name the last file.
std::string EngineLog::CurrentPath() const {
    std::lock_guard guard(lock_);
    return to_stderr_ ? std::string() : path_;
}

void EngineLog::WriteLine(std::string_view text) {
    // Cuts the text to at most kTextLimit - 1 bytes at a character boundary.
    text = text.substr(0, GbkCutLength(text, kTextLimit - 1));
    std::lock_guard guard(lock_);
    // The 20 bytes reserve room for the 11-byte "[HH:MM:SS] " prefix and the 2-byte line ending;
    // the buffer is flushed first when the line would not fit.
    if (text.size() + buffer_.size() + 20 > kBufferSize - 1) {
        FlushLocked();
    }
    buffer_ += '[';
    buffer_ += TimeText("%H:%M:%S");
    buffer_ += "] ";
    buffer_ += text;
    buffer_ += "\n\r";
    if (options_.flush_every_line) {
        FlushLocked();
    }
}

void EngineLog::Flush() {
    std::lock_guard guard(lock_);
    FlushLocked();
}

// Once flush_counter_ reaches kFlushesPerFile, the next flush opens a new file, resets the counter
// to 0 and writes there. That flush and the next kFlushesPerFile all land in the new file, so each
// rolled-over file takes kFlushesPerFile + 1 flushes.
void EngineLog::FlushLocked() {
    if (flush_counter_ >= kFlushesPerFile) {
        OpenNextFileLocked();
        flush_counter_ = 0;
    } else {
        ++flush_counter_;
    }
    WriteToFileLocked(buffer_);
    if (options_.console && console_ok_) {
        WriteLinesToStderr(buffer_);
        if (fflush(stderr) != 0) {
            console_ok_ = false; // a closed console ends the mirroring, not the program
        }
    }
    // The buffer is cleared even when the write failed, so a failing file never makes it grow.
    buffer_.clear();
}

// Base "game" with counter 2 gives "game~2.log"; with date_in_name, the time in %y-%m-%d %H.%M.%S
// form is prefixed in brackets.
std::string EngineLog::NextFileNameLocked() const {
    std::string counter = std::to_string(file_counter_);
    if (!options_.date_in_name) {
        return options_.base_name + "~" + counter + ".log";
    }
    return "[" + TimeText("%y-%m-%d %H.%M.%S") + "]" + options_.base_name + "~" + counter + ".log";
}

void EngineLog::OpenNextFileLocked() {
    std::string name = NextFileNameLocked();
    std::string path = options_.directory + name;
    // The "full" note names the new file and goes into the old file before that file is closed.
    if (file_counter_ > 0 && !to_stderr_) {
        WriteToFileLocked(FullNoteFormat() + name + "!\n\r");
    }
    file_.reset();
    // The counter goes up only after the name has been built, so the name uses its old value.
    ++file_counter_;
    file_.reset(fopen(path.c_str(), "we"));
    // On failure path_ keeps the previous path, but to_stderr_ makes CurrentPath report none.
    if (!file_) {
        FallBackToStderrLocked("cannot create " + path + ": " + strerror(errno));
        return;
    }
    path_ = path;
    to_stderr_ = false;
    if (file_counter_ > 1) {
        WriteToFileLocked(NewFileNoteFormat() + name + PreviousFullText() + "\n\r");
    }
}

void EngineLog::WriteToFileLocked(std::string_view bytes) {
    if (bytes.empty()) {
        return;
    }
    // In stderr mode with console mirroring on, FlushLocked already writes the buffer to stderr,
    // so writing it here would print it twice.
    if (to_stderr_) {
        if (!options_.console) { // the console already shows these bytes
            WriteLinesToStderr(bytes);
        }
        return;
    }
    bool written = fwrite(bytes.data(), 1, bytes.size(), file_.get()) == bytes.size();
    // A short write or a failed fflush both switch to stderr, and errno is saved before the
    // fallback runs more calls.
    if (fflush(file_.get()) != 0 || !written) {
        int error = errno;
        FallBackToStderrLocked("cannot write " + path_ + ": " + strerror(error));
        if (!options_.console) {
            WriteLinesToStderr(bytes);
        }
    }
}

void EngineLog::FallBackToStderrLocked(const std::string& reason) {
    file_.reset();
    to_stderr_ = true;
    WriteStderr("engine log: " + reason + "; logging to stderr\n");
}

// ---- the module's log ---------------------------------------------------------------

namespace {

struct ModuleLogState {
    std::mutex lock;
    std::shared_ptr<EngineLog> log;
    LogMessageBoxHandler box_handler;
};

// A function-local static, created on first use.
ModuleLogState& ModuleLog() {
    static ModuleLogState state;
    return state;
}

// dladdr on a function in this module gives the module's file. The directory and the last
// extension are stripped, so "libfoo.so" becomes "libfoo". With no slash, rfind returns npos and
// npos + 1 is 0, so the whole name is kept.
std::string EngineModuleBaseName() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void*>(&EngineModuleBaseName), &info) == 0 ||
        info.dli_fname == nullptr) {
        return "engine";
    }
    std::string file = info.dli_fname;
    file = file.substr(file.rfind('/') + 1);
    auto dot = file.rfind('.');
    // dot > 0 keeps names such as ".x" whole instead of emptying them.
    if (dot != std::string::npos && dot > 0) {
        file.resize(dot);
    }
    return file.empty() ? "engine" : file;
}

// Returns a copy so the caller keeps the log alive after the mutex is released.
std::shared_ptr<EngineLog> CurrentLog() {
    std::lock_guard guard(ModuleLog().lock);
    return ModuleLog().log;
}

// If the output is truncated, vsnprintf stores kTextLimit - 1 bytes, and GbkCompleteLength trims a
// trailing half character. A negative result from vsnprintf gives an empty string.
std::string FormatText(const char* format, va_list arguments) {
    std::string text(EngineLog::kTextLimit, '\0');
    int length = vsnprintf(text.data(), text.size(), format, arguments);
    if (length < 0) {
        return {};
    }
    if (static_cast<size_t>(length) >= text.size()) {
        length =
            static_cast<int>(GbkCompleteLength(std::string_view(text.data(), text.size() - 1)));
    }
    text.resize(static_cast<size_t>(length));
    return text;
}

} // namespace

LogBoxKind LogBoxKindOfLevel(int level) {
    // Only the low byte counts: 0 is none, 1 is a warning, and anything else is an error, so 0x102
    // is an error.
    switch (level & 0xFF) {
    case 0:
        return LogBoxKind::kNone;
    case 1:
        return LogBoxKind::kWarning;
    default:
        return LogBoxKind::kError;
    }
}

void SetLogMessageBoxHandler(LogMessageBoxHandler handler) {
    std::lock_guard guard(ModuleLog().lock);
    ModuleLog().box_handler = std::move(handler);
}

// Returns 1 whether or not a log already exists; a second call ignores its arguments.
int CreateLog(const char* name, bool console, bool date, const std::string& directory) {
    std::lock_guard guard(ModuleLog().lock);
    if (ModuleLog().log) {
        return 1;
    }
    EngineLog::Options options;
    // A null or empty name falls back to the module's file name.
    options.base_name = (name && *name) ? std::string(name) : EngineModuleBaseName();
    options.directory = directory.empty()
                            ? platform::ModuleFolderOf(reinterpret_cast<const void*>(&CreateLog))
                            : directory;
    if (!options.directory.empty() && options.directory.back() != '/') {
        options.directory += '/';
    }
    options.console = console;
    options.date_in_name = date;
    ModuleLog().log = std::make_shared<EngineLog>(std::move(options));
    return 1;
}

void LogPrintf(int level, const char* format, ...) {
    std::shared_ptr<EngineLog> log = CurrentLog();
    if (!log) {
        return;
    }
    va_list arguments;
    va_start(arguments, format);
    std::string text = FormatText(format, arguments);
    va_end(arguments);
    log->WriteLine(text);

    // The box is shown after the line is written and without any log lock held: a modal
    // box runs a message loop, and whatever logs from inside it must not wait on us.
    LogBoxKind kind = LogBoxKindOfLevel(level);
    if (kind == LogBoxKind::kNone) {
        return;
    }
    LogMessageBoxHandler handler;
    {
        std::lock_guard guard(ModuleLog().lock);
        handler = ModuleLog().box_handler;
    }
    if (handler) {
        handler(kind, text, kind == LogBoxKind::kWarning ? "Warning" : "Error");
    }
}

// The log is swapped out under the mutex. Its last reference, here or in a thread still writing,
// destroys it, and the destructor flushes whatever lines are left.
void CloseLog() {
    std::shared_ptr<EngineLog> log;
    {
        std::lock_guard guard(ModuleLog().lock);
        log.swap(ModuleLog().log);
    }
    // Lines in flight on other threads finish on their own reference.
}

bool LogExists() {
    return CurrentLog() != nullptr;
}

} // namespace engine
