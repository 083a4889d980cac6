/*
 * Spawns a program from an argument vector with stdout and stderr appended to a log, in a new
 * process group, and RunLogged also waits for its exit status. RunLogged builds on SpawnLogged and
 * reaps the child itself.
 */
#include "test_support/spawn_logged.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>

extern char** environ;

namespace test_support {

pid_t SpawnLogged(const std::vector<std::string>& argv, const std::string& log) {
    if (argv.empty()) {
        return -1;
    }
    std::vector<std::string> copies = argv; // posix_spawn wants writable strings
    std::vector<char*> args;
    for (std::string& a : copies) {
        args.push_back(a.data());
    }
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child opens the log as stdout and then duplicates it onto stderr, so both streams share
    // one appending file description.
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    // Process group 0 makes the child lead a group whose id is its own pid, which kill(-pid)
    // relies on.
    posix_spawnattr_setpgroup(&attributes, 0);
    pid_t pid = -1;
    // args[0] is used as a path with no PATH search.
    int failed = posix_spawn(&pid, args[0], &actions, &attributes, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    return failed == 0 ? pid : -1;
}

bool RunLogged(const std::vector<std::string>& argv, const std::string& log) {
    pid_t pid = SpawnLogged(argv, log);
    if (pid <= 0) {
        return false;
    }
    int status = 0;
    // A waitpid interrupted by a signal is retried; any other error counts as failure.
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            return false;
        }
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace test_support
