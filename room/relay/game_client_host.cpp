/*
 * Ties the room link, the relay and the game launcher together. On a game start for a room the
 * model knows, it builds the launch data, launches the client and tells the relay which process to
 * expect. The launch data points at the relay when it is up, and at the room server otherwise. On
 * game end it ends the client and clears the relay's expectation. The other methods pass through
 * to the launcher.
 */
#include "room/relay/game_client_host.h"

#include "game_launch/launch_command.h"

namespace room {

GameClientHost::GameClientHost(RoomLink& link, GameRelay* relay, std::string program_folder,
                               const std::string& module_folder)
    : link_(link), relay_(relay), shared_(module_folder),
      launcher_(std::move(program_folder), &shared_) {
    if (relay_ != nullptr) {
        // The callback holds this, so the relay calls into the host for as long as it keeps the
        // callback.
        relay_->SetOnClientConnected([this] { launcher_.OnClientConnected(); });
    }
}

game_launch::LaunchData GameClientHost::CurrentLaunchData(const GameStartEvent& event) const {
    RoomEntry entry = link_.currentEntry();
    game_launch::LaunchData data;
    // IsUp is checked at launch time. If the relay is down, the client is sent to the room
    // server's own address and port.
    if (relay_ != nullptr && relay_->IsUp()) {
        data.address = relay_->address();
        data.port = std::to_string(relay_->port());
    } else {
        data.address = entry.server_address;
        data.port = entry.port_text;
    }
    data.room_number = entry.room_number;
    data.area_number = link_.ownArea();
    data.number_id = link_.ownId();
    data.ticket = game_launch::TicketFromField(event.ticket);
    data.game_name = entry.game_name;
    data.room_name = entry.room_name;
    return data;
}

game_launch::LaunchOutcome GameClientHost::OnGameStart(const GameStartEvent& event) {
    RoomEntry entry = link_.currentEntry();
    // A room the model does not list gets no launch, only an empty outcome.
    bool known = link_.WithModel(
        [&](const RoomModel& model) { return model.FindRoom(entry.room_number) != nullptr; });
    if (!known) {
        return {};
    }
    game_launch::LaunchRequest request;
    // A keyword set through SetKeyword takes precedence over the entry's.
    request.keyword = keyword_.empty() ? entry.game_keyword : keyword_;
    request.data = CurrentLaunchData(event);
    if (relay_ != nullptr) {
        // Any earlier expectation is dropped before launching. It is set again only from this
        // launch's outcome.
        relay_->StopExpecting();
    }
    game_launch::LaunchOutcome outcome = launcher_.Launch(request);
    if (relay_ != nullptr) {
        if (outcome.started) {
            relay_->ExpectClient(launcher_.ClientProcess());
        } else if (launcher_.debug_mode() && outcome.block_written) {
            relay_->ExpectClient(std::nullopt);
        }
    }
    return outcome;
}

void GameClientHost::OnGameEnd() {
    launcher_.EndClient();
    if (relay_ != nullptr) {
        relay_->StopExpecting();
    }
}

void GameClientHost::SetGamesFolder(std::string folder) {
    launcher_.SetGamesFolder(std::move(folder));
}

bool GameClientHost::ClientRunning() {
    return launcher_.ClientRunning();
}

void GameClientHost::SetDebugMode(bool on) {
    launcher_.SetDebugMode(on);
}

bool GameClientHost::debug_mode() const {
    return launcher_.debug_mode();
}

const std::string& GameClientHost::debug_text() const {
    return launcher_.debug_text();
}

} // namespace room
