#pragma once

// Where the room's game client lives: on the server's "game begins" (11013) it writes the
// launch block, starts the client and tells the relay to expect it; on the server's game
// end it lets the client's handles go. The room window and room-probe call it on the
// thread that takes the link's events.

#include "game_launch/game_launcher.h"
#include "game_launch/shared_data_library.h"
#include "room/core/room_events.h"
#include "room/core/room_link.h"
#include "room/relay/game_relay.h"

#include <memory>
#include <string>

namespace room {

class GameClientHost {
  public:
    // `program_folder` holds Games/; `module_folder` holds Shared.so. `relay` may be null
    // (no relay: the block then names the room server itself).
    GameClientHost(RoomLink& link, GameRelay* relay, std::string program_folder,
                   const std::string& module_folder);

    // The launch for 11013. The outcome's tip, if any, is the system tip to show.
    game_launch::LaunchOutcome OnGameStart(const GameStartEvent& event);
    // The server ended the game (11104).
    void OnGameEnd();

    // Whether the started client still runs, for the link's room-change and close checks.
    bool ClientRunning();
    // The client reached the relay. The host routes the relay's own notice here; a caller
    // that takes that notice on another thread replaces it and calls this under its lock.
    void OnClientConnected() { launcher_.OnClientConnected(); }
    // Whether Shared.so loaded (without it no launch block is written).
    bool SharedDataLoaded() const { return shared_.Loaded(); }

    void SetDebugMode(bool on);
    bool debug_mode() const;
    const std::string& debug_text() const;

    // Takes the games from this folder instead of the program folder's Games/ (tools).
    void SetGamesFolder(std::string folder);
    // Which game's client to start; by default the keyword of the room's entry record.
    void SetKeyword(std::string keyword) { keyword_ = std::move(keyword); }

    // The launch data the block would carry now (tests and logs).
    game_launch::LaunchData CurrentLaunchData(const GameStartEvent& event) const;

  private:
    RoomLink& link_;
    GameRelay* relay_;
    game_launch::SharedDataLibrary shared_;
    game_launch::GameLauncher launcher_;
    std::string keyword_;
};

} // namespace room
