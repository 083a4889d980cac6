/*
 * Tests GameLink against FakeRelay, which plays the room's side with its own ChannelCipher and
 * FrameAssembler, so payloads match only if both ends encipher alike. Serve runs on a separate
 * thread because Connect blocks until the handshake answers arrive. The first test checks that the
 * room key is taken, that a sent message arrives deciphered, and that after Start two relay
 * messages reach the handler before on_closed reports the closed peer. The other tests cover an
 * empty key, a refused connection and a non-numeric address.
 */
#include "games/common/game_link.h"

#include "channel/frame_assembler.h"
#include "channel/payload_reader.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <thread>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Plays the room's side of the relay on a loopback socket: answers 1 and 11 as the room
// does and records what comes after.
class FakeRelay {
  public:
    explicit FakeRelay(Bytes key) : key_(std::move(key)) {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener_, 1);
        // The listener was bound to port 0, so getsockname reads back the port the kernel chose.
        socklen_t length = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
    }
    ~FakeRelay() {
        ::close(listener_);
        if (peer_ >= 0) {
            ::close(peer_);
        }
    }

    std::uint16_t port() const { return port_; }

    // Accepts and answers the handshake; then returns the first message after it.
    std::pair<std::uint16_t, Bytes> Serve() {
        peer_ = ::accept(listener_, nullptr, nullptr);
        auto [version_id, version] = Read();
        EXPECT_EQ(version_id, 1);
        EXPECT_EQ(version, (Bytes{1, 0, 0, 0}));
        Write(1, version);
        auto [key_id, empty] = Read();
        EXPECT_EQ(key_id, 11);
        EXPECT_TRUE(empty.empty());
        Bytes answer = {static_cast<std::uint8_t>(key_.size())};
        answer.insert(answer.end(), key_.begin(), key_.end());
        // SetKey runs only after this write, so both sides switch keys at the same point in the
        // stream.
        Write(12, answer); // under the key in use before
        cipher_.SetKey(key_);
        return Read();
    }

    void Write(std::uint16_t id, Bytes payload) {
        cipher_.Encipher(payload);
        // The header is a two-byte little-endian length, then a two-byte little-endian id: id 113
        // with 4 payload bytes gives 04 00 71 00.
        Bytes frame = {static_cast<std::uint8_t>(payload.size()),
                       static_cast<std::uint8_t>(payload.size() >> 8),
                       static_cast<std::uint8_t>(id), static_cast<std::uint8_t>(id >> 8)};
        frame.insert(frame.end(), payload.begin(), payload.end());
        ASSERT_EQ(::send(peer_, frame.data(), frame.size(), MSG_NOSIGNAL),
                  static_cast<ssize_t>(frame.size()));
    }

    std::pair<std::uint16_t, Bytes> Read() {
        for (;;) {
            channel::FrameView frame;
            if (assembler_.Next(frame) == channel::FrameAssembler::Status::kFrame) {
                cipher_.Decipher(frame.payload);
                return {frame.message_id, Bytes(frame.payload.begin(), frame.payload.end())};
            }
            std::uint8_t buffer[1024];
            ssize_t got = ::recv(peer_, buffer, sizeof buffer, 0);
            // A closed or failed stream yields id 0 and no bytes, which fails the caller's
            // expectations.
            if (got <= 0) {
                return {0, {}};
            }
            assembler_.Append(std::span<const std::uint8_t>(buffer, got));
        }
    }

    void ClosePeer() {
        ::close(peer_);
        peer_ = -1;
    }

  private:
    Bytes key_;
    int listener_ = -1;
    int peer_ = -1;
    std::uint16_t port_ = 0;
    channel::ChannelCipher cipher_;
    channel::FrameAssembler assembler_;
};

TEST(GameLink, TakesTheRoomsKeyAndSpeaksUnderIt) {
    // Sixteen distinct bytes, within the link's 32-byte limit.
    Bytes key(16);
    for (std::size_t i = 0; i < key.size(); ++i) {
        key[i] = static_cast<std::uint8_t>(0xA0 + i);
    }
    FakeRelay relay(key);
    std::pair<std::uint16_t, Bytes> first;
    std::thread room([&] { first = relay.Serve(); });

    games::GameLink link;
    std::string error;
    ASSERT_TRUE(link.Connect("127.0.0.1", relay.port(), 3000, &error)) << error;
    EXPECT_TRUE(link.UsesRoomKey());
    // An equal payload after the relay deciphers it shows both sides switched to the same key.
    ASSERT_TRUE(link.Send(113, Bytes{0xDD, 0x69, 0x32, 0x01}));
    room.join();
    EXPECT_EQ(first.first, 113);
    EXPECT_EQ(first.second, (Bytes{0xDD, 0x69, 0x32, 0x01})) << "deciphered with the room's key";

    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::pair<std::uint16_t, Bytes>> received;
    bool closed = false;
    link.Start(
        [&](std::uint16_t id, std::span<const std::uint8_t> payload) {
            std::lock_guard lock(mutex);
            received.emplace_back(id, Bytes(payload.begin(), payload.end()));
            changed.notify_all();
        },
        [&] {
            std::lock_guard lock(mutex);
            closed = true;
            changed.notify_all();
        });
    // Both messages are sent before the peer closes. The receiving loop drains buffered frames
    // before it sees the end of stream, so the handler gets both before on_closed; only the second
    // message's id is checked.
    relay.Write(11200, Bytes{0x02, 0x01});
    relay.Write(11103, Bytes(13, 0x00));
    relay.ClosePeer();
    std::unique_lock lock(mutex);
    // Waits up to three seconds for on_closed to set the flag.
    ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(3), [&] { return closed; }));
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0], (std::pair<std::uint16_t, Bytes>{11200, Bytes{0x02, 0x01}}));
    EXPECT_EQ(received[1].first, 11103);
}

TEST(GameLink, AnEmptyKeyLeavesTheDefaultKeyInForce) {
    FakeRelay relay(Bytes{});
    std::pair<std::uint16_t, Bytes> first;
    std::thread room([&] { first = relay.Serve(); });
    games::GameLink link;
    std::string error;
    ASSERT_TRUE(link.Connect("127.0.0.1", relay.port(), 3000, &error)) << error;
    EXPECT_FALSE(link.UsesRoomKey());
    ASSERT_TRUE(link.Send(11200, Bytes{0x02}));
    room.join();
    EXPECT_EQ(first, (std::pair<std::uint16_t, Bytes>{11200, Bytes{0x02}}));
}

TEST(GameLink, NoRoomMeansNoLink) {
    games::GameLink link;
    std::string error;
    // Nothing is expected to listen on port 1, so connect fails and the error text is filled.
    EXPECT_FALSE(link.Connect("127.0.0.1", 1, 500, &error));
    EXPECT_FALSE(error.empty());
    // inet_pton accepts only dotted numbers, so a host name is rejected before any socket work.
    EXPECT_FALSE(link.Connect("localhost", 1, 500, &error)) << "numeric addresses only";
    EXPECT_FALSE(link.Send(1, Bytes{}));
}

} // namespace
