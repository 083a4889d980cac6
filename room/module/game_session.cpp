#include "room/module/game_session.h"

#include "platform/tick.h"
#include "room/relay/game_client_host.h"
#include "room/relay/game_relay.h"

namespace room::module {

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

GameSession::GameSession(RoomLink& link, network_link::LinkLibrary& links,
                         const std::string& programFolder, const channel::ChannelKeys& keys,
                         RoomLog& log)
    : link_(link), log_(log), forwarder_(std::make_unique<Forwarder>(link)) {
    relay_ = std::make_unique<GameRelay>(
        [&links] { return links.CreateSocket(network_link::kKindPlainSocket); }, *forwarder_,
        platform::SystemClock::Instance(), keys);
    // The relay's steps go to the room log, where support looks for them.
    relay_->SetObserver([&log](const std::string& event) { log.Line("RELAY: " + event); });
    std::string error;
    if (relay_->Open(&error)) {
        link_.SetRelay(relay_.get());
        log.Line("RELAY: listening on " + relay_->address() + ":" + std::to_string(relay_->port()));
    } else {
        log.Line(error);
        relay_.reset();
    }
    host_ = std::make_unique<GameClientHost>(link_, relay_.get(), programFolder, programFolder);
    sharedLoaded_ = host_->SharedDataLoaded();
    if (relay_) {
        // The client's arrival comes on the network thread; the host is the window's.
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

std::string GameSession::OnGameStart(const GameStartEvent& event) {
    std::lock_guard guard(lock_);
    const game_launch::LaunchOutcome outcome = host_->OnGameStart(event);
    log_.Line(std::string("LAUNCH: ") + (outcome.started ? "started" : "not started") +
              " table=" + std::to_string(event.table) +
              " block=" + (outcome.block_written ? "written" : "none"));
    return outcome.tip;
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

} // namespace room::module
