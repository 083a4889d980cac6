#include "room/session/game_session.h"

#include "platform/tick.h"
#include "room/relay/game_client_host.h"
#include "room/relay/game_relay.h"

namespace room::session {

void RoomLogGameReport::RelayStep(const std::string& step) {
    // The relay's steps go to the room log, where support looks for them.
    log_.Line("RELAY: " + step);
}

void RoomLogGameReport::RelayListening(const std::string& address, std::uint16_t port) {
    log_.Line("RELAY: listening on " + address + ":" + std::to_string(port));
}

void RoomLogGameReport::RelayFailed(const std::string& error) {
    log_.Line(error);
}

void RoomLogGameReport::Launched(const GameStartEvent& event,
                                 const game_launch::LaunchOutcome& outcome) {
    log_.Line(std::string("LAUNCH: ") + (outcome.started ? "started" : "not started") +
              " table=" + std::to_string(event.table) +
              " block=" + (outcome.block_written ? "written" : "none"));
}

// What the game client says to the server goes through the room's own link, enciphered
// with the link's cipher.
class GameSession::Forwarder : public ServerForwarder {
  public:
    explicit Forwarder(RoomLink& link) : link_(link) {}
    bool Forward(std::uint16_t id, std::span<const std::uint8_t> payload) override {
        return link_.Forward(id, payload);
    }

  private:
    RoomLink& link_;
};

GameSession::GameSession(RoomLink& link, SocketSource plainSockets, const GameSessionSetup& setup,
                         const channel::ChannelKeys& keys, GameSessionReport& report)
    : link_(link), report_(report), forwarder_(std::make_unique<Forwarder>(link)) {
    relay_ = std::make_unique<GameRelay>(std::move(plainSockets), *forwarder_,
                                         platform::SystemClock::Instance(), keys);
    relay_->SetObserver([&report](const std::string& step) { report.RelayStep(step); });
    std::string error;
    if (relay_->Open(&error)) {
        link_.SetRelay(relay_.get());
        report.RelayListening(relay_->address(), relay_->port());
    } else {
        report.RelayFailed(error);
        relay_.reset();
    }
    host_ = std::make_unique<GameClientHost>(link_, relay_.get(), setup.program_folder,
                                             setup.shared_folder.empty() ? setup.program_folder
                                                                         : setup.shared_folder);
    if (!setup.games_folder.empty()) {
        host_->SetGamesFolder(setup.games_folder);
    }
    if (!setup.keyword.empty()) {
        host_->SetKeyword(setup.keyword);
    }
    shared_loaded_ = host_->SharedDataLoaded();
    if (relay_) {
        // The client's arrival comes on the network thread; the host is the owner's.
        relay_->SetOnClientConnected([this] {
            std::lock_guard guard(lock_);
            if (host_) {
                host_->OnClientConnected();
            }
        });
    }
}

GameSession::~GameSession() {
    // The link stops calling the relay before the relay's sockets go; the host (and with
    // it Shared.so and the client's handles) goes before the relay it points to.
    if (relay_) {
        link_.SetRelay(nullptr);
        relay_->SetOnClientConnected({});
    }
    {
        std::lock_guard guard(lock_);
        host_.reset();
    }
    relay_.reset();
}

game_launch::LaunchOutcome GameSession::OnGameStart(const GameStartEvent& event) {
    std::lock_guard guard(lock_);
    const game_launch::LaunchOutcome outcome = host_->OnGameStart(event);
    report_.Launched(event, outcome);
    return outcome;
}

void GameSession::OnGameEnd() {
    std::lock_guard guard(lock_);
    host_->OnGameEnd();
}

bool GameSession::ClientRunning() {
    std::lock_guard guard(lock_);
    return host_->ClientRunning();
}

void GameSession::SetDebugMode(bool on) {
    std::lock_guard guard(lock_);
    host_->SetDebugMode(on);
}

std::string GameSession::DebugText() {
    std::lock_guard guard(lock_);
    return host_->debug_text();
}

} // namespace room::session
