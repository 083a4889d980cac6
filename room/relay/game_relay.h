#pragma once

// The game client's relay channel: a loopback listener the launched game client connects
// to. The relay answers the client's cipher version (1) and key request (11) itself,
// serves its wealth request (11050) from a recent copy, forwards everything else to the
// room server through the room's own link, and passes the server's game messages back.
//
// Who may connect: only the game client the room launched (its process or one it
// started, found from the kernel's socket table), only while one is expected, and only
// one at a time. In debug mode, where the developer starts the client by hand, any
// process of the same user may connect once.
//
// Threads: socket events arrive on the network library's thread; the room link calls the
// RoomRelay operations with its own lock held, from any thread. The relay's lock is never
// held while it calls the link or releases a socket.

#include "channel/channel_cipher.h"
#include "channel/frame_assembler.h"
#include "network_link/link_interface.h"
#include "platform/tick.h"
#include "room/core/room_link.h"

#include <sys/types.h>

#include <array>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace room {

// Where the relay sends what the game client says to the server: the room's link, which
// enciphers it with its own cipher (RoomLink::Forward).
class ServerForwarder {
  public:
    virtual bool Forward(std::uint16_t id, std::span<const std::uint8_t> payload) = 0;

  protected:
    ~ServerForwarder() = default;
};

enum class RelayState : int {
    kIdle = 0,
    kAccepted = 1,
    kCipherVersion = 2,
    kKeySent = 3,
    kInGame = 4,
};

class GameRelay final : public RoomRelay, public network_link::LinkSocketSink {
  public:
    using SocketFactory = std::function<network_link::LinkSocket*()>;
    // Whether the process tree of `expected` holds the peer's end (connected from
    // `peer_port` to `local_port`); replaceable in tests.
    using PeerCheck = std::function<bool(std::optional<pid_t> expected, std::uint16_t peer_port,
                                         std::uint16_t local_port)>;

    // How long a wealth record answers the client's 11050 itself.
    static constexpr std::uint32_t kWealthFreshMs = 30'000;
    // Identifiers of the channel.
    static constexpr std::uint16_t kCipherVersionId = 1;
    static constexpr std::uint16_t kKeyRequestId = 11;
    static constexpr std::uint16_t kKeyAnswerId = 12;
    static constexpr std::uint16_t kWealthRequestId = 11050;
    static constexpr std::uint16_t kWealthRecordId = 11051;
    static constexpr std::uint16_t kIdleId = 11101;
    static constexpr std::uint16_t kClientGoneId = 11105;

    GameRelay(SocketFactory make_socket, ServerForwarder& server, const platform::Clock& clock,
              channel::ChannelKeys keys = channel::DefaultChannelKeys());
    ~GameRelay();
    GameRelay(const GameRelay&) = delete;
    GameRelay& operator=(const GameRelay&) = delete;

    // Creates the listener on 127.0.0.1 with a port of the system's choice. False (and
    // "Can't create channel server." in `error`) when that fails; the room then works
    // without a relay.
    bool Open(std::string* error = nullptr);
    // The address and port the launch block carries while the relay is up.
    std::string address() const;
    std::uint16_t port() const;

    // The room launched a client: accept one connection from that process (or its
    // children). No pid: debug mode, any process of this user.
    void ExpectClient(std::optional<pid_t> pid);
    void StopExpecting();

    // What happens, as short lines ("connected", "key sent", "client closed", ...), for
    // room-probe and the room log. Called without the relay's lock.
    void SetObserver(std::function<void(const std::string&)> observer);
    // Runs once a client was accepted (the launcher then removes the launch block).
    void SetOnClientConnected(std::function<void()> on_connected);
    void SetPeerCheck(PeerCheck check);

    RelayState state() const;
    bool HasClient() const;
    std::uint64_t forwarded_to_server() const;
    std::uint64_t passed_to_client() const;

    // RoomRelay.
    bool IsUp() override;
    void OnServerKey(std::span<const std::uint8_t> key) override;
    void PassToGameClient(std::uint16_t id, std::span<const std::uint8_t> payload) override;
    void EndGameLink() override;

    // LinkSocketSink.
    void OnSocketReceive(network_link::LinkSocket* socket, std::int32_t code) override;
    void OnSocketSend(network_link::LinkSocket*, std::int32_t) override {}
    void OnAccept(network_link::LinkSocket* socket, std::int32_t code) override;
    void OnConnect(network_link::LinkSocket* socket, std::int32_t code) override;
    void OnClose(network_link::LinkSocket* socket, std::int32_t code) override;

  private:
    // What a handler decided under the lock, carried out after it is released.
    struct Actions {
        std::vector<std::pair<std::uint16_t, std::vector<std::uint8_t>>> to_server;
        std::vector<std::string> events;
        network_link::LinkSocket* release = nullptr;
        bool connected = false;
    };

    void HandleFrame(std::uint16_t id, std::span<std::uint8_t> payload, Actions& actions);
    bool SendToClientLocked(std::uint16_t id, std::span<const std::uint8_t> payload);
    network_link::LinkSocket* DetachClientLocked();
    void Carry(Actions& actions);
    bool AcceptablePeer(network_link::LinkSocket& socket);

    SocketFactory make_socket_;
    ServerForwarder& server_;
    const platform::Clock& clock_;
    PeerCheck peer_check_;
    std::function<void(const std::string&)> observer_;
    std::function<void()> on_connected_;

    mutable std::mutex mutex_;
    network_link::LinkSocket* listener_ = nullptr;
    network_link::LinkSocket* client_ = nullptr;
    std::string address_;
    std::uint16_t port_ = 0;
    bool expecting_ = false;
    std::optional<pid_t> expected_pid_;
    RelayState state_ = RelayState::kIdle;
    channel::ChannelCipher cipher_;
    channel::FrameAssembler frames_;
    std::vector<std::uint8_t> server_key_;
    std::vector<std::uint8_t> wealth_;
    std::optional<std::uint32_t> wealth_at_;
    std::uint64_t forwarded_ = 0;
    std::uint64_t passed_ = 0;
};

// The peer check of the real system: the peer's socket belongs to this user and, when a
// process is expected, to that process or one it started.
bool LaunchedClientHoldsPeer(std::optional<pid_t> expected, std::uint16_t peer_port,
                             std::uint16_t local_port);

} // namespace room
