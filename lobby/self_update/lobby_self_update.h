#pragma once

#include "lobby/self_update/updater_status.h"
#include "lobby/update/update_servers.h"
#include "platform/text/gbk_text.h"

#include <chrono>
#include <functional>
#include <string>

namespace lobby::self_update {

struct SelfUpdateSettings {
    std::string updater_path;     // native: "..\\AutoUpdate.exe" mapped against the program folder
    std::string auto_server_path; // native, full
    // One run of the updater that takes longer is killed and counts as failed.
    std::chrono::milliseconds time_limit{std::chrono::minutes(2)};
    // Called between two polls of the updater, so that the lobby's windows keep painting
    // (the lobby dispatches one pending message there).
    std::function<void()> pump;
    lobby::update::LogLine log;
};

// Runs the updater with its arguments, once more when it asks for it, and gives the
// lobby's final reaction.
UpdaterReaction RunLobbySelfUpdate(const SelfUpdateSettings& settings, bool manual,
                                   const std::string& site);

// The text the user sees after a check: for one asked by the user, the login panel's
// status line ("up to date" or "update check failed"); for an automatic one only the
// failure. Empty when nothing is to be shown.
platform::GbkText ReactionText(UpdaterReaction reaction, bool manual);

} // namespace lobby::self_update
