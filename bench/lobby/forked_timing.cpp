/*
 * Runs a measuring function in a forked child and carries its result back over a pipe as the raw
 * bytes of one double. The parent reads once, reaps the child and accepts the value only when a
 * whole double arrived and the child exited with status 0. A short read, a nonzero exit or a death
 * by signal gives no value; a signal is also reported on stderr.
 */
#include "forked_timing.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace bench {

std::optional<double> MillisecondsInChild(const std::function<std::optional<double>()>& measure) {
    int fds[2];
    if (pipe(fds) != 0) {
        return std::nullopt;
    }
    const pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return std::nullopt;
    }
    if (pid == 0) {
        close(fds[0]);
        const int quiet =
            open(std::getenv("BENCH_CHILD_LOG") ? std::getenv("BENCH_CHILD_LOG") : "/dev/null",
                 O_WRONLY | O_CREAT | O_APPEND, 0600);
        if (!std::getenv("BENCH_CHILD_OUTPUT")) {
            dup2(quiet, 1);
            dup2(quiet, 2);
        }
        const std::optional<double> figure = measure();
        if (figure) {
            const double value = *figure;
            (void)!write(fds[1], &value, sizeof value);
        }
        // _exit leaves without flushing stdio buffers or running exit handlers inherited from the
        // parent.
        _exit(figure ? 0 : 1);
    }
    close(fds[1]);
    double value = 0;
    ssize_t got = 0;
    do {
        // A read interrupted by a signal is retried; 0 means the child closed its end without
        // writing.
        got = read(fds[0], &value, sizeof value);
    } while (got < 0 && errno == EINTR);
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFSIGNALED(status)) {
        std::fprintf(stderr, "bench: the measuring child ended by signal %d\n", WTERMSIG(status));
    }
    if (got != static_cast<ssize_t>(sizeof value) || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        return std::nullopt;
    }
    return value;
}

} // namespace bench
