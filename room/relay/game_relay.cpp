#include "room/relay/game_relay.h"

#include "channel/payload_reader.h"
#include "channel/payload_writer.h"
#include "platform/loopback_peer.h"

#include <unistd.h>

#include <utility>

namespace room {
namespace {

constexpr char kNoChannelServer[] = "Can't create channel server.";
// Each receive reads at most this many bytes; the frame assembler joins frames split across reads.
constexpr std::size_t kReceiveChunk = 1024;

std::vector<std::uint8_t> Copy(std::span<const std::uint8_t> bytes) {
    return {bytes.begin(), bytes.end()};
}

} // namespace

// Admits only a loopback peer owned by the same user. When a pid is given, that pid's process tree
// must also hold the peer socket's inode.
bool LaunchedClientHoldsPeer(std::optional<pid_t> expected, std::uint16_t peer_port,
                             std::uint16_t local_port) {
    auto peer = platform::FindLoopbackPeer(peer_port, local_port);
    if (!peer || peer->uid != ::getuid()) {
        return false;
    }
    return !expected || platform::ProcessTreeHoldsSocket(*expected, peer->inode);
}

GameRelay::GameRelay(SocketFactory make_socket, ServerForwarder& server,
                     const platform::Clock& clock, channel::ChannelKeys keys)
    : make_socket_(std::move(make_socket)), server_(server), clock_(clock),
      peer_check_(LaunchedClientHoldsPeer), cipher_(keys) {}

GameRelay::~GameRelay() {
    network_link::LinkSocket* client;
    network_link::LinkSocket* listener;
    {
        std::lock_guard lock(mutex_);
        client = std::exchange(client_, nullptr);
        listener = std::exchange(listener_, nullptr);
    }
    if (client != nullptr) {
        client->Release();
    }
    if (listener != nullptr) {
        listener->Release();
    }
}

bool GameRelay::Open(std::string* error) {
    // A missing factory and a socket that fails to open both end in the kNoChannelServer error.
    network_link::LinkSocket* listener = make_socket_ ? make_socket_() : nullptr;
    char address[256] = {};
    std::uint16_t port = 0;
    bool ok = listener != nullptr;
    if (ok) {
        listener->SetSink(this);
        // Port 0 lets the system pick a free port, which GetLocalAddress then reports. The listen
        // backlog is 5.
        ok = listener->Bind(0, "127.0.0.1") && listener->Listen(5) &&
             listener->GetLocalAddress(address, port);
    }
    if (!ok) {
        if (listener != nullptr) {
            listener->Release();
        }
        if (error != nullptr) {
            *error = kNoChannelServer;
        }
        return false;
    }
    // Only a fully opened listener is stored. On failure, listener_, address_ and port_ keep their
    // earlier values.
    std::lock_guard lock(mutex_);
    listener_ = listener;
    address_ = address;
    port_ = port;
    return true;
}

std::string GameRelay::address() const {
    std::lock_guard lock(mutex_);
    return address_;
}

std::uint16_t GameRelay::port() const {
    std::lock_guard lock(mutex_);
    return port_;
}

void GameRelay::ExpectClient(std::optional<pid_t> pid) {
    std::lock_guard lock(mutex_);
    expecting_ = true;
    expected_pid_ = pid;
}

void GameRelay::StopExpecting() {
    std::lock_guard lock(mutex_);
    expecting_ = false;
    expected_pid_.reset();
}

void GameRelay::SetObserver(std::function<void(const std::string&)> observer) {
    std::lock_guard lock(mutex_);
    observer_ = std::move(observer);
}

void GameRelay::SetOnClientConnected(std::function<void()> on_connected) {
    std::lock_guard lock(mutex_);
    on_connected_ = std::move(on_connected);
}

void GameRelay::SetPeerCheck(PeerCheck check) {
    std::lock_guard lock(mutex_);
    peer_check_ = std::move(check);
}

RelayState GameRelay::state() const {
    std::lock_guard lock(mutex_);
    return state_;
}

bool GameRelay::HasClient() const {
    std::lock_guard lock(mutex_);
    return client_ != nullptr;
}

std::uint64_t GameRelay::forwarded_to_server() const {
    std::lock_guard lock(mutex_);
    return forwarded_;
}

std::uint64_t GameRelay::passed_to_client() const {
    std::lock_guard lock(mutex_);
    return passed_;
}

bool GameRelay::IsUp() {
    network_link::LinkSocket* listener;
    {
        std::lock_guard lock(mutex_);
        listener = listener_;
    }
    // The pointer is read under the lock, but the socket is queried outside it.
    return listener != nullptr && listener->IsValid() && listener->IsConnected();
}

void GameRelay::OnServerKey(std::span<const std::uint8_t> key) {
    std::lock_guard lock(mutex_);
    // At most the first 32 bytes of the server's key are kept.
    server_key_.assign(key.begin(), key.begin() + std::min<std::size_t>(key.size(), 32));
}

void GameRelay::PassToGameClient(std::uint16_t id, std::span<const std::uint8_t> payload) {
    Actions actions;
    {
        std::lock_guard lock(mutex_);
        // The wealth record is kept even when no client is there to take it.
        if (id == kWealthRecordId) {
            wealth_ = Copy(payload);
            wealth_at_ = clock_.Now();
        }
        // passed_ counts only sends that wrote the whole frame.
        if (client_ != nullptr && SendToClientLocked(id, payload)) {
            ++passed_;
            actions.events.push_back("to client id=" + std::to_string(id) +
                                     " passed=" + std::to_string(passed_));
        }
    }
    Carry(actions);
}

void GameRelay::EndGameLink() {
    Actions actions;
    {
        std::lock_guard lock(mutex_);
        state_ = RelayState::kIdle;
        // The detached socket is closed and released later, in Carry, after the lock is dropped.
        actions.release = DetachClientLocked();
        if (actions.release != nullptr) {
            actions.events.push_back("link ended by the room");
        }
    }
    Carry(actions);
}

void GameRelay::OnAccept(network_link::LinkSocket* socket, std::int32_t code) {
    network_link::LinkSocket* fresh = nullptr;
    {
        std::lock_guard lock(mutex_);
        // Only a successful accept on the current listener is handled.
        if (code != 0 || socket != listener_) {
            return;
        }
    }
    // The new socket is made and accepted outside the lock.
    fresh = make_socket_();
    if (fresh == nullptr) {
        return;
    }
    fresh->SetSink(this);
    if (!socket->Accept(*fresh)) {
        fresh->Release();
        return;
    }
    Actions actions;
    bool wanted;
    {
        std::lock_guard lock(mutex_);
        // wanted is checked first, AcceptablePeer then runs unlocked, and the condition is checked
        // again under the lock. The second check is needed because ExpectClient, StopExpecting or
        // another accept may have changed the state meanwhile.
        wanted = expecting_ && client_ == nullptr;
    }
    // The socket tables are read without the lock.
    bool trusted = wanted && AcceptablePeer(*fresh);
    {
        std::lock_guard lock(mutex_);
        if (trusted && expecting_ && client_ == nullptr) {
            client_ = fresh;
            expecting_ = false;
            state_ = RelayState::kAccepted;
            // Each new client starts under the default key with an empty frame buffer.
            cipher_.UseDefaultKey();
            frames_.Clear();
            actions.connected = true;
            actions.events.push_back("connected");
        } else {
            actions.release = fresh;
            // The reason combines wanted from the first check with client_ as it is now: a client
            // already held, no expectation, or a failed peer check.
            actions.events.push_back(!wanted && client_ != nullptr ? "refused a second connection"
                                     : !wanted ? "refused a connection nobody expected"
                                               : "refused a connection from another process");
        }
    }
    Carry(actions);
}

bool GameRelay::AcceptablePeer(network_link::LinkSocket& socket) {
    char peer_address[256] = {};
    std::uint16_t peer_port = 0;
    std::optional<pid_t> expected;
    PeerCheck check;
    std::uint16_t local_port;
    {
        std::lock_guard lock(mutex_);
        expected = expected_pid_;
        check = peer_check_;
        local_port = port_;
    }
    // The peer's port comes from the accepted socket. With no check function set, the peer is
    // refused.
    return socket.GetPeerAddress(peer_address, peer_port) && check &&
           check(expected, peer_port, local_port);
}

void GameRelay::OnSocketReceive(network_link::LinkSocket* socket, std::int32_t code) {
    {
        std::lock_guard lock(mutex_);
        // Data from any socket other than the current client is ignored.
        if (code != 0 || socket == nullptr || socket != client_) {
            return;
        }
    }
    std::uint8_t buffer[kReceiveChunk];
    std::int32_t got = socket->Recv(buffer, sizeof buffer, 0);
    if (got <= 0) {
        return;
    }
    Actions actions;
    {
        std::lock_guard lock(mutex_);
        // Checked again after the unlocked Recv, because the client may have been detached
        // meanwhile.
        if (socket != client_) {
            return;
        }
        frames_.Append(std::span<const std::uint8_t>(buffer, static_cast<std::size_t>(got)));
        // One read may complete several frames. They are deciphered and handled in order until
        // more bytes are needed.
        for (;;) {
            channel::FrameView frame;
            auto status = frames_.Next(frame);
            if (status == channel::FrameAssembler::Status::kNeedMore) {
                break;
            }
            // The rest of the buffer is not parsed, since DetachClientLocked clears it.
            if (status == channel::FrameAssembler::Status::kOversize) {
                // No frame of a game client is that long: the stream is not one.
                actions.events.push_back("client sent an oversized frame; link ended");
                state_ = RelayState::kIdle;
                actions.release = DetachClientLocked();
                break;
            }
            // Deciphered in place with the current key. A key request can change that key for the
            // frames after it in the same read.
            cipher_.Decipher(frame.payload);
            HandleFrame(frame.message_id, frame.payload, actions);
        }
    }
    Carry(actions);
}

void GameRelay::HandleFrame(std::uint16_t id, std::span<std::uint8_t> payload, Actions& actions) {
    switch (id) {
    // The first 4 bytes are echoed back to the client and nothing goes to the server. A shorter
    // payload is dropped.
    case kCipherVersionId: {
        state_ = RelayState::kCipherVersion;
        if (payload.size() < 4) {
            actions.events.push_back("dropped a short cipher version");
            return;
        }
        SendToClientLocked(kCipherVersionId, payload.first(4));
        return;
    }
    case kKeyRequestId: {
        state_ = RelayState::kKeySent;
        // The answer is a length byte followed by the key bytes; with no key it is the single byte
        // 0.
        std::vector<std::uint8_t> answer{static_cast<std::uint8_t>(server_key_.size())};
        answer.insert(answer.end(), server_key_.begin(), server_key_.end());
        // Under the key in use before; the client switches when it has read it.
        SendToClientLocked(kKeyAnswerId, answer);
        if (!server_key_.empty()) {
            // Frames after the key request, in both directions, use the server key. If no key has
            // been received, the cipher keeps its current key.
            cipher_.SetKey(server_key_);
        }
        actions.events.push_back("key sent");
        return;
    }
    case kWealthRequestId:
        // A wealth record younger than kWealthFreshMs is answered locally. An older record, or
        // none at all, lets the request fall through to the server.
        if (wealth_at_ && platform::TicksBetween(*wealth_at_, clock_.Now()) < kWealthFreshMs) {
            SendToClientLocked(kWealthRecordId, wealth_);
            actions.events.push_back("wealth answered from the cache");
            return;
        }
        break;
    case kIdleId:
        // kIdleId puts the state back to idle but is still forwarded. Every other id marks the
        // game as running.
        state_ = RelayState::kIdle;
        break;
    default:
        state_ = RelayState::kInGame;
        break;
    }
    ++forwarded_;
    actions.to_server.emplace_back(id, Copy(payload));
    actions.events.push_back("to server id=" + std::to_string(id) +
                             " forwarded=" + std::to_string(forwarded_));
}

void GameRelay::OnConnect(network_link::LinkSocket* socket, std::int32_t code) {
    {
        std::lock_guard lock(mutex_);
        // A successful connect, or any event on the listener, needs nothing. A failed connect on
        // another socket closes that socket.
        if (code == 0 || socket == listener_) {
            return;
        }
    }
    socket->Close();
}

void GameRelay::OnClose(network_link::LinkSocket* socket, std::int32_t code) {
    Actions actions;
    {
        std::lock_guard lock(mutex_);
        if (socket == nullptr || socket != client_) {
            return;
        }
        actions.events.push_back("client closed");
        // Only a client that was in a game is reported to the server as gone, with the one payload
        // byte 1.
        if (state_ == RelayState::kInGame) {
            actions.to_server.emplace_back(kClientGoneId, std::vector<std::uint8_t>{1});
            actions.events.push_back("11105 sent");
        }
        state_ = RelayState::kIdle;
        actions.release = DetachClientLocked();
    }
    Carry(actions);
}

bool GameRelay::SendToClientLocked(std::uint16_t id, std::span<const std::uint8_t> payload) {
    // Payloads over the channel limit are refused, not split.
    if (client_ == nullptr || payload.size() > channel::kMaxPayloadSize) {
        return false;
    }
    channel::PayloadWriter writer;
    writer.WriteBytes(payload);
    auto frame = writer.SealFrame(id, &cipher_);
    // A partial send counts as a failure.
    return client_->Send(frame.data(), static_cast<std::int32_t>(frame.size()), 0) ==
           static_cast<std::int32_t>(frame.size());
}

network_link::LinkSocket* GameRelay::DetachClientLocked() {
    // The frame buffer is cleared so the next client starts with no leftover bytes.
    frames_.Clear();
    return std::exchange(client_, nullptr);
}

// Runs without mutex_: it forwards to the server first, then closes and releases the detached
// socket, then calls the connect callback and the observer. The callbacks are copies taken under
// the lock, so they can call back into the relay without deadlocking on the non-recursive mutex.
void GameRelay::Carry(Actions& actions) {
    for (auto& [id, payload] : actions.to_server) {
        server_.Forward(id, payload);
    }
    if (actions.release != nullptr) {
        actions.release->Close();
        actions.release->Release();
    }
    std::function<void(const std::string&)> observer;
    std::function<void()> on_connected;
    {
        std::lock_guard lock(mutex_);
        observer = observer_;
        on_connected = on_connected_;
    }
    if (actions.connected && on_connected) {
        on_connected();
    }
    if (observer) {
        for (const std::string& event : actions.events) {
            observer(event);
        }
    }
}

} // namespace room
