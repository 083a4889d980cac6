#pragma once

#include "platform/process.h"

#include <cstdint>
#include <optional>
#include <string>

// The lobby self-update: how the updater program reports, and what the lobby does then.
//
// The updater's results were defined as 32-bit codes 0xFFFF0000 to 0xFFFF0010, but a
// process here ends with an 8-bit status, so each code travels as its low byte and both
// sides compare only that byte.
namespace lobby::self_update {

// The codes as defined; the updater exits with their low byte.
constexpr std::uint32_t kUpToDate = 0xFFFF0000;    // exit 0
constexpr std::uint32_t kRunAgain = 0xFFFF0001;    // exit 1
constexpr std::uint32_t kMustClose = 0xFFFF0002;   // exit 2
constexpr std::uint32_t kCheckFailed = 0xFFFF0003; // exit 3
constexpr std::uint32_t kMustRestart = 0xFFFF0010; // exit 16

constexpr int ExitStatusOf(std::uint32_t code) {
    return static_cast<int>(code & 0xFF);
}

// What the lobby does after the updater has run.
enum class UpdaterReaction {
    kContinue,         // up to date: the login goes on
    kRunAgain,         // the updater is started once more with the same arguments
    kClose,            // a close request is posted to the main window
    kLobbyCheckFailed, // the updater could not check the lobby: page message, login goes on
    kRestart,          // restart flag set, close request posted: the lobby shell restarts it
    kUpdaterFailed,    // not started, killed after the time limit, ended by a signal or
                       // with an unknown status: "update check failed", login goes on
};

// The reaction to one run of the updater. `status` is empty when it could not be started
// or had to be killed; `run` counts from 1, and a second "run again" is a failure.
UpdaterReaction ReactToUpdater(const std::optional<platform::ExitStatus>& status, int run);

// The updater's arguments: "reserved", the full path of AutoServer.ini, and
// "UPDATEMODE=<1 asked by the user|0>;UPDATESITE=<site or SERVER0>;".
std::vector<std::string> UpdaterArguments(const std::string& auto_server_path, bool manual,
                                          const std::string& site);

} // namespace lobby::self_update
