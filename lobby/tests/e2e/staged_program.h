#pragma once

#include <filesystem>

namespace lobby_test {

// Copies the staged program (the program folder, LobbyShell and AutoUpdate) into `root`, as
// shipped: without its settings, pushed files and login panel, and without what a run of
// the staged program (scripts/run.sh) leaves there: saved accounts (which would prefill the
// login), line settings, pushed notices, logs and installed games.
inline void CopyStagedProgram(const std::filesystem::path& stage,
                              const std::filesystem::path& root) {
    namespace fs = std::filesystem;
    fs::copy(stage / "Lobby", root / "Lobby",
             fs::copy_options::recursive | fs::copy_options::skip_symlinks);
    fs::copy(stage / "LobbyShell", root / "LobbyShell");
    fs::copy(stage / "AutoUpdate", root / "AutoUpdate");
    for (const char* name :
         {"Lobby.ini", "lobby.zip", "vimbry.zip", "inside.ini", "LocalFriends.xml",
          "Panels/Ostrel.so", "Userinfo.dat", "LineServer.Cfg", "LineServer.Ini", "AutoServer.ini",
          "Notice", "zarnet.log", "Error.Log", "Games"}) {
        fs::remove_all(root / "Lobby" / name);
    }
}

} // namespace lobby_test
