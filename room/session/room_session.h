#pragma once

// The room without its window: its socket, its link to the room server, the room log, the
// event queue between the network thread and the owner's thread, the game client's relay
// and launch, the player actions with every player's props, the bank session, and the
// command console. The room window, room-probe and the room core benchmark all build their
// room through it.
//
// Threads: the network thread only queues events and tells the listener that some wait
// (the window posts itself a wake-up there); the owner takes them on its own thread
// (TakeEvents or WaitForEvents) and applies them. The link's own operations may be called
// from any thread (see room_link.h); the actions, the props and the bank only on the
// owner's.

#include "channel/channel_keys.h"
#include "network_link/link_library.h"
#include "panel/local_friend_store.h"
#include "panel/login_result_record.h"
#include "platform/tick.h"
#include "room/actions/room_actions.h"
#include "room/bank/bank_session.h"
#include "room/core/room_console.h"
#include "room/core/room_entry.h"
#include "room/core/room_events.h"
#include "room/core/room_link.h"
#include "room/core/room_log.h"
#include "room/props/props_records.h"
#include "room/session/game_session.h"
#include "room/session/session_actions_port.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace room::bank {
class LinkBankSender;
} // namespace room::bank

namespace room::session {

// Where the room's sockets come from (kind: network_link::kKindServerSocket or
// kKindPlainSocket): the network link library, or a benchmark's or a test's own.
using SocketSource = std::function<network_link::LinkSocket*(std::int32_t kind)>;
SocketSource SocketsOf(network_link::LinkLibrary& links);

// What the session tells its owner.
class RoomSessionListener {
  public:
    // Network thread: events wait in the queue. The owner only arranges to take them on its
    // own thread; nothing of the room may be touched here.
    virtual void OnEventsWaiting() = 0;

  protected:
    ~RoomSessionListener() = default;
};

struct RoomSessionSetup {
    std::string log_file; // the room log's file; empty: none
    RoomLinkOptions link;
    const platform::Clock* clock = &platform::SystemClock::Instance();
    // The game client's relay and launch; none: the room starts no game client.
    std::optional<GameSessionSetup> game;
    // Where the game session's lines go; null: the room log.
    GameSessionReport* game_report = nullptr;
    // What the player actions show in the window (it must outlive the session); null: a
    // windowless room.
    ActionsWindow* actions_window = nullptr;
    // The lobby's friend store, when it was handed over before the room opened.
    panel::LocalFriendStore* friends = nullptr;
    // Shared with the wake-up it is called from: a wake-up still running on the network
    // thread while the owner goes finds it alive.
    std::shared_ptr<RoomSessionListener> listener;
};

class RoomSession {
  public:
    // Null when no socket can be made (the room log says so).
    static std::unique_ptr<RoomSession> Open(SocketSource sockets, RoomSessionSetup setup);
    ~RoomSession();
    RoomSession(const RoomSession&) = delete;
    RoomSession& operator=(const RoomSession&) = delete;

    // The login the link logs in with; the record stays the caller's.
    void SetLogin(const panel::LoginResultRecord& login);
    // Connect or change room (flags: EnterFlag).
    void Enter(const RoomEntry& entry, int flags);
    // Connect again to the room held (flags: EnterFlag).
    void Reconnect(int flags);

    // The events queued since the last call (owner's thread).
    std::vector<RoomEvent> TakeEvents();
    // Blocks until an event is queued or `milliseconds` pass (tools and benchmarks).
    std::vector<RoomEvent> WaitForEvents(int milliseconds);

    RoomLink& link() { return *link_; }
    const RoomLink& link() const { return *link_; }
    RoomLog& log() { return *log_; }
    RoomEventQueue& events() { return events_; }
    // Null without a game setup.
    GameSession* game() { return game_.get(); }

    // The player actions, every player's props and the bank (owner's thread).
    actions::RoomActions& actions() { return *actions_; }
    props::PropsRecords& props() { return props_; }
    bank::BankSession& bank() { return *bank_; }
    // The events that belong to the actions and the props alone (seat and prop-use answers,
    // the game start, wealth and props, invitations): whether `event` was one of them.
    bool ApplyToActions(const RoomEvent& event);

    // The command console, over its window half (which must outlive the session).
    void StartConsole(ConsoleWindow& window);
    // Null until a console is started.
    RoomConsole* console() { return console_.get(); }

    // Through Open only (the key cannot be named elsewhere).
    class OpenKey {
        friend class RoomSession;
        explicit OpenKey() = default;
    };
    RoomSession(OpenKey, network_link::LinkSocket& socket, std::unique_ptr<RoomLog> log,
                RoomSessionSetup setup);

  private:
    void StartGame(SocketSource sockets);
    void BuildActions();

    RoomSessionSetup setup_;
    network_link::LinkSocket* socket_;
    std::unique_ptr<RoomLog> log_;
    RoomEventQueue events_;
    std::unique_ptr<RoomLink> link_;
    std::unique_ptr<RoomLogGameReport> log_report_;
    std::unique_ptr<GameSession> game_;
    props::PropsRecords props_;
    std::unique_ptr<SessionActionsPort> actions_port_;
    std::unique_ptr<actions::RoomActions> actions_;
    std::unique_ptr<bank::LinkBankSender> bank_sender_;
    std::unique_ptr<bank::BankSession> bank_;
    std::unique_ptr<RoomConsole> console_;
};

} // namespace room::session
