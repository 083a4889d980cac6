#pragma once

#include "game_launch/launch_block.h"
#include "game_launch/shared_data_library.h"
#include "platform/process.h"

#include <sys/types.h>

#include <optional>
#include <string>

namespace game_launch {

// What the room knows when the server says the player's game begins.
struct LaunchRequest {
    std::string keyword; // the game keyword of the room's entry record
    LaunchData data;     // the block's contents; data.ticket names the block
};

struct LaunchOutcome {
    bool started = false;
    bool block_written = false;
    std::string tip; // GBK system tip to show; empty: none
};

// Starts a room's game client and follows it until it ends: writes the launch block under
// the ticket's name, starts Games/<keyword>/<keyword> with the ticket, and removes the
// block as soon as the client has connected to the relay or has ended. One client at a
// time; a room calls it from its own thread only.
class GameLauncher {
  public:
    // `program_folder`: where Games/ lies. `shared`: the room's Shared.so, may be null or
    // unloaded (then no block is written, and the client is still started).
    GameLauncher(std::string program_folder, SharedDataLibrary* shared);

    // Takes the games from this folder (<folder>/<keyword>/<keyword>) instead of the
    // program folder's Games/, as tools do.
    void SetGamesFolder(std::string folder) { games_folder_ = std::move(folder); }

    LaunchOutcome Launch(const LaunchRequest& request);

    // Debug mode: a launch writes the block and the ticket text but starts nothing; the
    // developer starts the client by hand.
    void SetDebugMode(bool on) { debug_mode_ = on; }
    bool debug_mode() const { return debug_mode_; }
    // The ticket of the last launch, as the room's hidden "debug" window shows it.
    const std::string& debug_text() const { return debug_text_; }

    // Whether the started client still runs (asked of the process, not of an exit code);
    // the block is removed once it has ended.
    bool ClientRunning();
    // The process id of the running client, for the relay's check of who connects.
    std::optional<pid_t> ClientProcess();
    // Whether the relay should expect a client at all (one was started or debug mode
    // wrote a block for one).
    bool ExpectingClient();

    // The client reached the relay: it has read its block, so the name goes.
    void OnClientConnected() { block_.Reset(); }
    // The server ended the game: the block and the process handle go; the client itself
    // ends on its own once its link is closed.
    void EndClient();

  private:
    std::string program_folder_;
    std::string games_folder_;
    SharedDataLibrary* shared_;
    bool debug_mode_ = false;
    bool debug_expecting_ = false;
    std::string debug_text_;
    SharedBlock block_;
    std::optional<platform::Process> process_;
};

} // namespace game_launch
