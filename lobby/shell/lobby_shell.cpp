// The lobby shell: starts the lobby again once the lobby that asked for a restart has
// ended (its instance lock is free), waiting at most ten seconds for that.
//
//   LobbyShell        (from the install root, next to the Lobby folder)
#include "platform/instance_lock.h"
#include "platform/program_folder.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>

int main() {
    using namespace std::chrono_literals;
    const auto until = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < until) {
        platform::InstanceLock probe("Sarnow");
        if (probe.state() != platform::InstanceLock::State::HeldElsewhere) {
            break;
        }
        std::this_thread::sleep_for(100ms);
    }
    const std::string lobby = platform::ProgramFolder() + "Lobby/Lobby";
    char* const argv[] = {const_cast<char*>(lobby.c_str()), nullptr};
    execv(lobby.c_str(), argv);
    std::perror("LobbyShell: cannot start the lobby");
    return 1;
}
