#pragma once

#include "lobby/self_update/updater_status.h"
#include "lobby/update/download_task.h"
#include "lobby/update/update_servers.h"

#include <functional>
#include <string>

namespace lobby::self_update {

// The updater's work: the lobby's own files in the program folder (the folder of
// AutoServer.ini) compared with the key file "VudeVori/Lobby.key" of the update site, in
// the format of the game key files, and what differs fetched from "VudeVori/Lobby/" the
// same safe way as game files. Gives the code to exit with.
struct LobbyFilesUpdate {
    std::string auto_server_path;
    std::string chosen_site; // empty or "SERVER0": every server in order
    lobby::update::LogLine log;
    std::function<void(const lobby::update::FileReport&)> on_file;
};

std::uint32_t UpdateLobbyFiles(const LobbyFilesUpdate& update);

// "UPDATEMODE=1;UPDATESITE=SERVER1;" -> the value of one key; empty when missing.
std::string OptionValue(const std::string& optionText, const std::string& key);

} // namespace lobby::self_update
