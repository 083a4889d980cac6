#pragma once

// The room window's game client: the relay channel the client connects back to, and the
// host that starts Games/<keyword>/<keyword> of the program folder when the server says
// the table's game begins and lets its handles go when the game ends.
//
// Threads: the room window calls it from its own thread (events drained, panel
// operations, the link's room-change check); the relay's socket events come on the
// network library's thread and reach the host only through this object's lock.

#include "channel/channel_keys.h"
#include "network_link/link_library.h"
#include "room/core/room_events.h"
#include "room/core/room_link.h"
#include "room/core/room_log.h"

#include <memory>
#include <mutex>
#include <string>

namespace room {
class GameClientHost;
class GameRelay;
} // namespace room

namespace room::module {

class GameSession {
  public:
    // `programFolder` holds Shared.so and Games/. The relay is handed to `link` here and
    // taken back when the session goes, so the session must go before the link.
    GameSession(RoomLink& link, network_link::LinkLibrary& links, const std::string& programFolder,
                const channel::ChannelKeys& keys, RoomLog& log);
    ~GameSession();
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    // Without Shared.so no launch block is written, but clients are still started.
    bool SharedDataLoaded() const { return sharedLoaded_; }

    // The server's "game begins" (11013). Answers the GBK system tip to show, if any.
    std::string OnGameStart(const GameStartEvent& event);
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
    RoomLog& log_;
    std::unique_ptr<Forwarder> forwarder_;
    std::unique_ptr<GameRelay> relay_;
    std::unique_ptr<GameClientHost> host_;
    bool sharedLoaded_ = false;
    std::mutex lock_;
};

} // namespace room::module
