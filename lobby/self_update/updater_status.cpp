/*
 * Maps the exit status of one updater run to the lobby's reaction, comparing only the low byte of
 * each defined code through Is, and builds the updater's three arguments. RunLobbySelfUpdate uses
 * both.
 */
#include "lobby/self_update/updater_status.h"

namespace lobby::self_update {

UpdaterReaction ReactToUpdater(const std::optional<platform::ExitStatus>& status, int run) {
    // An empty status (not started or killed) or an end by signal fails before any code is
    // compared.
    if (!status || !status->Exited()) {
        return UpdaterReaction::kUpdaterFailed;
    }
    if (status->Is(kUpToDate)) {
        return UpdaterReaction::kContinue;
    }
    if (status->Is(kRunAgain)) {
        // For example, status 1 on run 1 gives kRunAgain, while on run 2 it gives kUpdaterFailed.
        return run <= 1 ? UpdaterReaction::kRunAgain : UpdaterReaction::kUpdaterFailed;
    }
    if (status->Is(kMustClose)) {
        return UpdaterReaction::kClose;
    }
    if (status->Is(kCheckFailed)) {
        return UpdaterReaction::kLobbyCheckFailed;
    }
    if (status->Is(kMustRestart)) {
        return UpdaterReaction::kRestart;
    }
    return UpdaterReaction::kUpdaterFailed;
}

std::vector<std::string> UpdaterArguments(const std::string& auto_server_path, bool manual,
                                          const std::string& site) {
    // An empty site is sent as SERVER0; any other site is sent unchanged.
    return {"reserved", auto_server_path,
            std::string("UPDATEMODE=") + (manual ? "1" : "0") +
                ";UPDATESITE=" + (site.empty() ? "SERVER0" : site) + ";"};
}

} // namespace lobby::self_update
