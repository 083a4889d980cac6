/*
 * Runs a measurement function in a forked child and brings its figure back through a pipe. The
 * child writes one text line of three numbers and leaves with _exit. The parent reads until end of
 * file, reaps the child and parses the line. FileDescriptor closes each pipe end at most once, and
 * both sides rely on closing their unused end so the reader sees end of file.
 */
#include "child_measurement.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

namespace bench {

namespace {

class FileDescriptor {
  public:
    explicit FileDescriptor(int fd = -1) : fd_(fd) {}
    ~FileDescriptor() { Close(); }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }
    void Close() {
        if (fd_ >= 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }

  private:
    int fd_;
};

std::string ReadAll(int fd) {
    std::string text;
    char buffer[256];
    for (;;) {
        ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got > 0) {
            text.append(buffer, static_cast<std::size_t>(got));
        } else if (got == 0 || errno != EINTR) {
            return text;
        }
    }
}

void WriteAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        ssize_t wrote = ::write(fd, text.data() + done, text.size() - done);
        if (wrote <= 0 && errno != EINTR) {
            return;
        }
        // Partial writes continue from where they stopped; an interrupted write adds nothing and
        // the loop retries.
        done += wrote > 0 ? static_cast<std::size_t>(wrote) : 0;
    }
}

[[noreturn]] void RunChild(int fd, const std::function<std::optional<IdleFigure>()>& measure) {
    std::optional<IdleFigure> figure = measure();
    if (figure) {
        char line[128];
        std::snprintf(line, sizeof line, "%.6f %.6f %ld\n", figure->cpu_seconds,
                      figure->wall_seconds, figure->frames);
        WriteAll(fd, line);
    }
    // No destructors of the parent's copy of the program state, no atexit handlers.
    ::_exit(figure ? 0 : 1);
}

} // namespace

std::optional<IdleFigure>
MeasureInChild(const std::function<std::optional<IdleFigure>()>& measure) {
    int ends[2];
    if (::pipe(ends) != 0) {
        return std::nullopt;
    }
    FileDescriptor read_end(ends[0]);
    FileDescriptor write_end(ends[1]);
    // Flushes stdio buffers so the child does not start with a copy of unwritten output.
    std::fflush(nullptr);
    pid_t child = ::fork();
    if (child < 0) {
        return std::nullopt;
    }
    if (child == 0) {
        read_end.Close();
        RunChild(write_end.get(), measure);
    }
    // Without closing the parent's write end, ReadAll would never see end of file after the child
    // exits.
    write_end.Close();
    std::string text = ReadAll(read_end.get());
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    IdleFigure figure;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
        std::sscanf(text.c_str(), "%lf %lf %ld", &figure.cpu_seconds, &figure.wall_seconds,
                    &figure.frames) != 3) {
        return std::nullopt;
    }
    return figure;
}

} // namespace bench
