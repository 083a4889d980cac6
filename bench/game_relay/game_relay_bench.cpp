// One message's round trip from a game client through the room's relay channel to the room
// server and back (client -> relay -> server -> relay -> client), against a direct
// loopback round trip of the same frames (client -> server -> client), in alternating
// rounds of the same run. Both sides encipher as the real links do; the server hop of the
// relay path is a link of the network library, as the room's is.

#include "bench/side_by_side.h"
#include "channel/frame_assembler.h"
#include "channel/payload_writer.h"
#include "games/common/game_link.h"
#include "network_link/link_library.h"
#include "room/relay/game_relay.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

namespace {

// Trips per round on each path; the trips run one after another, each waiting for its answer.
constexpr long kTripsPerRound = 2000;
constexpr int kRounds = 15;
// Used by both echo servers, the server hop and the relay's OnServerKey, so every hop enciphers
// with the same key.
const std::vector<std::uint8_t> kRoomKey(16, 0x5A);

// A room server that sends every frame back: it deciphers with the connection's key and
// enciphers again, as a server answering a game message would. With `handshake` it first
// answers 1 and 11 itself (the direct path, where no relay does).
class EchoServer {
  public:
    explicit EchoServer(bool handshake) : handshake_(handshake) {
        listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Binds port zero on loopback and reads the kernel's choice back, so the port is known
        // before the serving thread starts and callers can connect right after construction.
        bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(listener_, 1);
        socklen_t length = sizeof address;
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    ~EchoServer() {
        // Shutting down the listener and the peer lets a Serve blocked in accept4 or recv return,
        // so the join below can finish.
        shutdown(listener_, SHUT_RDWR);
        close(listener_);
        if (peer_ >= 0) {
            shutdown(peer_, SHUT_RDWR);
        }
        thread_.join();
        if (peer_ >= 0) {
            close(peer_);
        }
    }
    std::uint16_t port() const { return port_; }

  private:
    void Serve() {
        peer_ = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (peer_ < 0) {
            return;
        }
        int one = 1;
        setsockopt(peer_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        channel::ChannelCipher cipher;
        // Without the handshake the key is set from the start, as on the relay path; with it, the
        // server stays keyless until it answers 11.
        if (!handshake_) {
            cipher.SetKey(kRoomKey);
        }
        channel::FrameAssembler frames;
        std::uint8_t buffer[4096];
        for (;;) {
            channel::FrameView frame;
            // Every complete frame already buffered is answered before reading more, so several
            // frames arriving in one recv all get replies.
            while (frames.Next(frame) == channel::FrameAssembler::Status::kFrame) {
                cipher.Decipher(frame.payload);
                channel::PayloadWriter writer;
                if (handshake_ && frame.message_id == 11) {
                    writer.WriteU8(static_cast<std::uint8_t>(kRoomKey.size()));
                    writer.WriteBytes(kRoomKey);
                    // The reply carries the key's length and bytes and is sealed before SetKey
                    // runs; only later frames use the new key.
                    Write(writer.SealFrame(12, &cipher));
                    cipher.SetKey(kRoomKey);
                    continue;
                }
                // Every other frame is sealed again under its own message id with the deciphered
                // payload, so the echo is enciphered afresh.
                writer.WriteBytes(frame.payload);
                Write(writer.SealFrame(frame.message_id, &cipher));
            }
            ssize_t got = recv(peer_, buffer, sizeof buffer, 0);
            if (got <= 0) {
                return;
            }
            // The received bytes go into the assembler; the next pass of the loop takes out
            // whatever frames they complete.
            frames.Append(std::span<const std::uint8_t>(buffer, static_cast<std::size_t>(got)));
        }
    }
    void Write(std::span<const std::uint8_t> bytes) {
        // MSG_NOSIGNAL keeps a peer that has closed from raising SIGPIPE in this thread.
        send(peer_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    }

    bool handshake_;
    int listener_ = -1;
    int peer_ = -1;
    std::uint16_t port_ = 0;
    std::thread thread_;
};

// The room's side of the server link, as far as the relay uses it: what the relay forwards
// is enciphered with the link's key and sent; what comes back is deciphered and passed to
// the game client, as the room does with 11200.
class ServerHop : public room::ServerForwarder, public network_link::LinkSocketSink {
  public:
    ServerHop(network_link::LinkLibrary& library, std::uint16_t port) {
        cipher_.SetKey(kRoomKey);
        socket_ = library.CreateSocket(network_link::kKindServerSocket);
        socket_->SetSink(this);
        // Connect only starts the connection; OnConnect reports the result, and main waits for it
        // with WaitConnected before building the relay.
        socket_->Connect(port, "127.0.0.1");
    }
    ~ServerHop() { socket_->Release(); }
    bool WaitConnected() {
        std::unique_lock lock(mutex_);
        // connected_ stays false after a failed connect, so a refused connect also waits out the
        // five seconds before this returns false.
        return changed_.wait_for(lock, std::chrono::seconds(5), [&] { return connected_; });
    }
    // OnSocketReceive calls through relay_, so this must be set before any frame comes back; main
    // sets it before opening the relay.
    void SetRelay(room::GameRelay* relay) { relay_ = relay; }

    bool Forward(std::uint16_t id, std::span<const std::uint8_t> payload) override {
        // cipher_ is one object used for both directions, and this runs on a different thread from
        // OnSocketReceive, so send_mutex_ keeps the two from using it at once.
        std::lock_guard lock(send_mutex_);
        channel::PayloadWriter writer;
        writer.WriteBytes(payload);
        auto frame = writer.SealFrame(id, &cipher_);
        return socket_->Send(frame.data(), static_cast<std::int32_t>(frame.size()), 0) > 0;
    }
    void OnSocketReceive(network_link::LinkSocket* socket, std::int32_t code) override {
        std::uint8_t buffer[4096];
        std::int32_t got = socket->Recv(buffer, sizeof buffer, 0);
        if (got <= 0) {
            return;
        }
        frames_.Append(std::span<const std::uint8_t>(buffer, static_cast<std::size_t>(got)));
        channel::FrameView frame;
        // One Recv can complete several frames; all of them are deciphered and passed on before
        // returning.
        while (frames_.Next(frame) == channel::FrameAssembler::Status::kFrame) {
            {
                // The lock covers only deciphering; PassToGameClient runs outside it, so a Forward
                // reached from inside that call would not block on a mutex this thread still
                // holds.
                std::lock_guard lock(send_mutex_);
                cipher_.Decipher(frame.payload);
            }
            relay_->PassToGameClient(frame.message_id, frame.payload);
        }
    }
    void OnSocketSend(network_link::LinkSocket*, std::int32_t) override {}
    void OnAccept(network_link::LinkSocket*, std::int32_t) override {}
    void OnConnect(network_link::LinkSocket*, std::int32_t code) override {
        std::lock_guard lock(mutex_);
        // Records success, not only an outcome: a non-zero code leaves connected_ false.
        connected_ = code == 0;
        changed_.notify_all();
    }
    void OnClose(network_link::LinkSocket*, std::int32_t) override {}

  private:
    network_link::LinkSocket* socket_;
    room::GameRelay* relay_ = nullptr;
    std::mutex send_mutex_;
    channel::ChannelCipher cipher_;
    channel::FrameAssembler frames_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool connected_ = false;
};

// A game client that sends one game message and waits for its echo.
class TripClient {
  public:
    bool Connect(std::uint16_t port) {
        std::string error;
        if (!link_.Connect("127.0.0.1", port, 5000, &error)) {
            std::fprintf(stderr, "connect: %s\n", error.c_str());
            return false;
        }
        // The answer callback counts every frame whatever its id; Trips waits on that count, and
        // the second callback does nothing.
        link_.Start(
            [this](std::uint16_t, std::span<const std::uint8_t>) {
                std::lock_guard lock(mutex_);
                ++answers_;
                changed_.notify_all();
            },
            [] {});
        return true;
    }
    bool Trips(long count) {
        const std::uint8_t move[] = {0x01, 7, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        for (long i = 0; i < count; ++i) {
            std::unique_lock lock(mutex_);
            // wanted is taken before sending, so an answer that arrives before the wait begins
            // still satisfies it.
            long wanted = answers_ + 1;
            // Released around Send so the answer callback, which takes mutex_, is not held up
            // while the message goes out.
            lock.unlock();
            if (!link_.Send(11200, move)) {
                return false;
            }
            lock.lock();
            // Five seconds without an answer fails the whole round.
            if (!changed_.wait_for(lock, std::chrono::seconds(5),
                                   [&] { return answers_ >= wanted; })) {
                return false;
            }
        }
        return true;
    }

  private:
    games::GameLink link_;
    std::mutex mutex_;
    std::condition_variable changed_;
    long answers_ = 0;
};

} // namespace

int main() {
    std::string error;
    auto library = network_link::LinkLibrary::Load(CORDEX_PATH, &error);
    if (!library) {
        std::fprintf(stderr, "Cordex: %s\n", error.c_str());
        return 2;
    }
    EchoServer room_server(false);
    ServerHop hop(*library, room_server.port());
    if (!hop.WaitConnected()) {
        std::fprintf(stderr, "no link to the room server\n");
        return 2;
    }
    // The relay makes its plain sockets through this factory, so they come from the same library
    // as the hop.
    room::GameRelay relay([&] { return library->CreateSocket(network_link::kKindPlainSocket); },
                          hop, platform::SystemClock::Instance());
    hop.SetRelay(&relay);
    if (!relay.Open(&error)) {
        std::fprintf(stderr, "relay: %s\n", error.c_str());
        return 2;
    }
    // The key and the expected client are given before either client connects; getpid() fits
    // because both clients run in this process.
    relay.OnServerKey(kRoomKey);
    relay.ExpectClient(getpid());
    TripClient through_relay;
    EchoServer direct_server(true);
    TripClient direct;
    if (!through_relay.Connect(relay.port()) || !direct.Connect(direct_server.port())) {
        return 2;
    }

    bool failed = false;
    // Both lambdas only record a failure, so the timing runs to its end; the failure is reported
    // afterwards and no figures are printed.
    const bench::SideBySide result =
        bench::RoundTimer(kRounds, kTripsPerRound)
            .Compare([&](long n) { failed |= !through_relay.Trips(n); },
                     [&](long n) { failed |= !direct.Trips(n); });
    if (failed) {
        std::fprintf(stderr, "a round trip failed or timed out\n");
        return 1;
    }
    std::printf("game message round trips over loopback, %ld a round, median of %d alternating "
                "rounds\n",
                kTripsPerRound, kRounds);
    // Nanoseconds are divided by 1000 for microseconds: 45000 ns against 15000 ns prints 45.0 us,
    // 15.0 us and 3.00x, right at the goal.
    std::printf("through the relay %8.1f us/trip   direct %8.1f us/trip   relay/direct %.2fx "
                "(goal: at most 3x)\n",
                result.measured_ns / 1000, result.reference_ns / 1000,
                result.measured_ns / result.reference_ns);
    return 0;
}
