#pragma once

// Starting outside programs for tests: an argument vector (never a shell line), standard
// output and error sent to a log file.

#include <string>
#include <sys/types.h>
#include <vector>

namespace test_support {

// Starts `argv` (argv[0] a full path) with its output appended to `log`, in a process
// group of its own so that it and its children can be ended together. -1 on failure.
pid_t SpawnLogged(const std::vector<std::string>& argv, const std::string& log);

// Runs `argv` to its end; true when it exited with status 0.
bool RunLogged(const std::vector<std::string>& argv, const std::string& log);

} // namespace test_support
