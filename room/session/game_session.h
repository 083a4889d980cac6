#pragma once

// The room's game client: the relay channel the client connects back to, and the host that
// starts Games/<keyword>/<keyword> of the program folder when the server says the table's
// game begins and lets its handles go when the game ends.
//
// Threads: the room's owner calls it from its own thread (events drained, panel operations,
// the link's room-change check); the relay's socket events come on the network library's
// thread and reach the host only through this object's lock.

#include "channel/channel_keys.h"
#include "game_launch/game_launcher.h"
#include "room/core/room_events.h"
#include "room/core/room_link.h"
#include "room/core/room_log.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace network_link {
class LinkSocket;
}
namespace room {
class GameClientHost;
class GameRelay;
} // namespace room

namespace room::session {

// What the game session tells whoever watches it: the room log's support lines in the
// room window, the output lines of a tool.
class GameSessionReport {
  public:
    // A step of the relay channel.
    virtual void RelayStep(const std::string& step) = 0;
    virtual void RelayListening(const std::string& address, std::uint16_t port) = 0;
    // The relay could not listen: the game client talks to the server directly.
    virtual void RelayFailed(const std::string& error) = 0;
    virtual void Launched(const GameStartEvent& event,
                          const game_launch::LaunchOutcome& outcome) = 0;

  protected:
    ~GameSessionReport() = default;
};

// The room window's lines: "RELAY: ..." and "LAUNCH: ..." in the room log.
class RoomLogGameReport final : public GameSessionReport {
  public:
    explicit RoomLogGameReport(RoomLog& log) : log_(log) {}
    void RelayStep(const std::string& step) override;
    void RelayListening(const std::string& address, std::uint16_t port) override;
    void RelayFailed(const std::string& error) override;
    void Launched(const GameStartEvent& event, const game_launch::LaunchOutcome& outcome) override;

  private:
    RoomLog& log_;
};

struct GameSessionSetup {
    // Holds Games/ (unless gamesFolder says otherwise) and Shared.so (unless shared_folder
    // does).
    std::string program_folder;
    std::string shared_folder; // empty: the program folder
    std::string games_folder;  // empty: the program folder's Games/
    std::string keyword;       // empty: the game of the room's entry record
};

class GameSession {
  public:
    using SocketSource = std::function<network_link::LinkSocket*()>;

    // The relay is handed to `link` here and taken back when the session goes, so the
    // session must go before the link. `report` must outlive the session.
    GameSession(RoomLink& link, SocketSource plainSockets, const GameSessionSetup& setup,
                const channel::ChannelKeys& keys, GameSessionReport& report);
    ~GameSession();
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    // Without Shared.so no launch block is written, but clients are still started.
    bool SharedDataLoaded() const { return shared_loaded_; }

    // The server's "game begins" (11013). Answers the launch's outcome (its tip in GBK).
    game_launch::LaunchOutcome OnGameStart(const GameStartEvent& event);
    // The server's end of the game (11104): the client's handles and block go.
    void OnGameEnd();
    // Whether the started client still runs (room changes and the close check).
    bool ClientRunning();

    // Debug mode: a launch writes the block and the ticket but starts nothing.
    void SetDebugMode(bool on);
    // The ticket of the last launch, as the "debug" edit window shows it.
    std::string DebugText();

  private:
    class Forwarder;

    RoomLink& link_;
    GameSessionReport& report_;
    std::unique_ptr<Forwarder> forwarder_;
    std::unique_ptr<GameRelay> relay_;
    std::unique_ptr<GameClientHost> host_;
    bool shared_loaded_ = false;
    std::mutex lock_;
};

} // namespace room::session
