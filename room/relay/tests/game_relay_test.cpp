/*
 * Drives a real relay end to end: SetUp opens its listener through the network library, RawClient
 * plays the game client over a plain loopback socket with its own cipher and frame assembler, and
 * RecordingServer stands in for the room's link. Each test makes a fresh relay, expects a client
 * of this process (getpid) or none, sends frames and checks what came back, what was forwarded and
 * which observer events appeared. Socket events arrive on the library's thread, so results are
 * awaited through WaitForCount, WaitFor and Read's poll timeout. Time is a ManualClock, advanced
 * by hand.
 */
#include "room/relay/game_relay.h"

#include "channel/frame_assembler.h"
#include "network_link/link_library.h"
#include "platform/process.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <thread>

namespace {

using Bytes = std::vector<std::uint8_t>;
using Message = std::pair<std::uint16_t, Bytes>;
using room::GameRelay;
using room::RelayState;

// The room's link as the relay sees it: records what would go to the server.
class RecordingServer : public room::ServerForwarder {
  public:
    // Runs on the network thread; stores the clear payload, wakes any waiter and always reports
    // success to the relay.
    bool Forward(std::uint16_t id, std::span<const std::uint8_t> payload) override {
        std::lock_guard lock(mutex_);
        sent_.emplace_back(id, Bytes(payload.begin(), payload.end()));
        changed_.notify_all();
        return true;
    }
    // Waits at most three seconds; false on timeout, so an ASSERT fails instead of the test
    // hanging.
    bool WaitForCount(std::size_t count) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(3),
                                 [&] { return sent_.size() >= count; });
    }
    // Returns a copy taken under the lock, so a test can index it while the network thread still
    // appends.
    std::vector<Message> Sent() {
        std::lock_guard lock(mutex_);
        return sent_;
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Message> sent_;
};

// Plays the game client with a plain socket and its own channel cipher.
class RawClient {
  public:
    ~RawClient() {
        if (fd_ >= 0) {
            close(fd_);
        }
    }
    bool Connect(std::uint16_t port) {
        // On loopback connect succeeds once the kernel completes the handshake, before the relay's
        // OnAccept can refuse; a refusal therefore shows up later as ClosedByPeer.
        fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    // MSG_NOSIGNAL makes a send to a socket the relay already closed fail with an error instead of
    // raising SIGPIPE in the test process.
    void SendRaw(const Bytes& bytes) {
        ASSERT_EQ(send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL),
                  static_cast<ssize_t>(bytes.size()));
    }
    // The payload is enciphered in place first; the header is the length then the id, each low
    // byte first, so id 11 with no payload goes out as {0, 0, 11, 0}.
    void Send(std::uint16_t id, Bytes payload) {
        cipher_.Encipher(payload);
        Bytes frame = {static_cast<std::uint8_t>(payload.size()),
                       static_cast<std::uint8_t>(payload.size() >> 8),
                       static_cast<std::uint8_t>(id), static_cast<std::uint8_t>(id >> 8)};
        frame.insert(frame.end(), payload.begin(), payload.end());
        SendRaw(frame);
    }
    // The next message, deciphered; nothing on close or after three seconds.
    std::optional<Message> Read() {
        // A whole frame already assembled is returned before waiting again, because one recv can
        // carry several frames.
        for (;;) {
            channel::FrameView frame;
            if (frames_.Next(frame) == channel::FrameAssembler::Status::kFrame) {
                cipher_.Decipher(frame.payload);
                return Message{frame.message_id, Bytes(frame.payload.begin(), frame.payload.end())};
            }
            pollfd wait{fd_, POLLIN, 0};
            if (poll(&wait, 1, 3000) <= 0) {
                return std::nullopt;
            }
            std::uint8_t buffer[2048];
            ssize_t got = recv(fd_, buffer, sizeof buffer, 0);
            // Zero is the relay's orderly close; marking it lets ClosedByPeer tell a close apart
            // from three seconds of silence.
            if (got <= 0) {
                closed_ = true;
                return std::nullopt;
            }
            frames_.Append(std::span<const std::uint8_t>(buffer, static_cast<std::size_t>(got)));
        }
    }
    // Reads and discards messages until the link closes or stays silent for three seconds; true
    // only for a close.
    bool ClosedByPeer() {
        while (!closed_ && Read()) {
        }
        return closed_;
    }
    // Setting fd_ to -1 keeps the destructor from closing the descriptor a second time.
    void Close() {
        close(fd_);
        fd_ = -1;
    }
    channel::ChannelCipher& cipher() { return cipher_; }

  private:
    int fd_ = -1;
    bool closed_ = false;
    channel::ChannelCipher cipher_;
    channel::FrameAssembler frames_;
};

// Sixteen bytes, so the key answer the handshake expects is {16} followed by these bytes.
const Bytes kRoomKey = {0x10, 0x21, 0x32, 0x43, 0x54, 0x65, 0x76, 0x87,
                        0x98, 0xA9, 0xBA, 0xCB, 0xDC, 0xED, 0xFE, 0x0F};

class GameRelayTest : public ::testing::Test {
  protected:
    // The observer is called on the network thread, so events_ is only touched under
    // events_mutex_.
    void SetUp() override {
        std::string error;
        library_ = network_link::LinkLibrary::Load(CORDEX_PATH, &error);
        ASSERT_TRUE(library_) << error;
        relay_ = std::make_unique<GameRelay>(
            [this] { return library_->CreateSocket(network_link::kKindPlainSocket); }, server_,
            clock_);
        relay_->SetObserver([this](const std::string& event) {
            std::lock_guard lock(events_mutex_);
            events_.push_back(event);
        });
        ASSERT_TRUE(relay_->Open(&error)) << error;
        EXPECT_TRUE(relay_->IsUp());
        EXPECT_EQ(relay_->address(), "127.0.0.1");
    }
    // The relay goes first because its sockets come from the library.
    void TearDown() override {
        relay_.reset();
        library_.reset();
    }

    // A client of this process, through the key exchange with the room's key.
    void Handshake(RawClient& client) {
        // Version 1 is echoed unchanged and 11 is answered with 12 carrying the key's length byte
        // and the key; that answer is still read with the default key, and only afterwards does
        // the client switch to the room's key.
        ASSERT_TRUE(client.Connect(relay_->port()));
        client.Send(1, Bytes{1, 0, 0, 0});
        EXPECT_EQ(client.Read(), (Message{1, Bytes{1, 0, 0, 0}}));
        client.Send(11, {});
        Bytes expected = {16};
        expected.insert(expected.end(), kRoomKey.begin(), kRoomKey.end());
        EXPECT_EQ(client.Read(), (Message{12, expected}));
        client.cipher().SetKey(kRoomKey);
        EXPECT_EQ(relay_->state(), RelayState::kKeySent);
    }

    // Polls every 10 ms for about three seconds, then asks once more so the result reflects the
    // final state.
    bool WaitFor(const std::function<bool()>& done) {
        for (int i = 0; i < 300 && !done(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return done();
    }

    bool SawEvent(const std::string& event) {
        return WaitFor([&] {
            std::lock_guard lock(events_mutex_);
            return std::find(events_.begin(), events_.end(), event) != events_.end();
        });
    }

    std::unique_ptr<network_link::LinkLibrary> library_;
    RecordingServer server_;
    platform::ManualClock clock_{1000};
    std::unique_ptr<GameRelay> relay_;
    std::mutex events_mutex_;
    std::vector<std::string> events_;
};

TEST_F(GameRelayTest, TheKeyExchangeHandsTheRoomsKeyAndBothSidesUseIt) {
    // The room key is given before the client arrives so the relay has one to hand out on 11.
    relay_->OnServerKey(kRoomKey);
    bool told = false;
    relay_->SetOnClientConnected([&] { told = true; });
    relay_->ExpectClient(getpid());
    RawClient client;
    Handshake(client);
    EXPECT_TRUE(told);
    EXPECT_TRUE(server_.Sent().empty()) << "1 and 11 are answered by the relay alone";

    // Enciphered by the client with the room key; the server must receive the same bytes in clear.
    client.Send(113, Bytes{0xDD, 0x69, 0x32, 0x01});
    ASSERT_TRUE(server_.WaitForCount(1));
    EXPECT_EQ(server_.Sent()[0], (Message{113, Bytes{0xDD, 0x69, 0x32, 0x01}}))
        << "deciphered with the room's key, handed over in clear for the link to encipher";
    EXPECT_EQ(relay_->state(), RelayState::kInGame);
    EXPECT_TRUE(SawEvent("connected"));
    EXPECT_TRUE(SawEvent("key sent"));
}

// Without OnServerKey the answer is {0}, a zero-length key, so both ends keep the default cipher
// and 11200 still arrives intact.
TEST_F(GameRelayTest, WithoutARoomKeyTheAnswerIsEmptyAndTheDefaultKeyStays) {
    relay_->ExpectClient(getpid());
    RawClient client;
    ASSERT_TRUE(client.Connect(relay_->port()));
    client.Send(11, {});
    EXPECT_EQ(client.Read(), (Message{12, Bytes{0}}));
    client.Send(11200, Bytes{0x01, 7, 7});
    ASSERT_TRUE(server_.WaitForCount(1));
    EXPECT_EQ(server_.Sent()[0], (Message{11200, Bytes{0x01, 7, 7}}));
}

TEST_F(GameRelayTest, MessagesGoBothWays) {
    relay_->OnServerKey(kRoomKey);
    relay_->ExpectClient(getpid());
    RawClient client;
    Handshake(client);
    const Bytes move = {0x00, 7, 7, 0x01, 0x00, 0x58, 0x02, 0, 0, 0x58, 0x02, 0, 0};
    relay_->PassToGameClient(11103, move);
    EXPECT_EQ(client.Read(), (Message{11103, move}));
    client.Send(11200, Bytes{0x01, 8, 8});
    client.Send(11200, Bytes{0x03});
    ASSERT_TRUE(server_.WaitForCount(2));
    // Forwarded counts two, so the handshake's 1 and 11 are not counted; passed counts only the
    // 11103.
    EXPECT_EQ(server_.Sent()[1], (Message{11200, Bytes{0x03}}));
    EXPECT_EQ(relay_->forwarded_to_server(), 2u);
    EXPECT_EQ(relay_->passed_to_client(), 1u);
}

// The record is kept with no client present; at 29,999 ms after it the relay answers 11050 itself,
// and at 30,001 ms it forwards the request instead.
TEST_F(GameRelayTest, TheWealthRequestIsAnsweredFromARecentRecordOnly) {
    const Bytes wealth = {0x00, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0};
    relay_->PassToGameClient(11051, wealth); // kept though no client is there yet
    relay_->ExpectClient(getpid());
    RawClient client;
    ASSERT_TRUE(client.Connect(relay_->port()));
    clock_.Advance(GameRelay::kWealthFreshMs - 1);
    client.Send(11050, Bytes{0, 0, 0, 0});
    EXPECT_EQ(client.Read(), (Message{11051, wealth}));
    EXPECT_TRUE(server_.Sent().empty());
    EXPECT_EQ(relay_->state(), RelayState::kAccepted) << "11050 leaves the state as it was";

    clock_.Advance(2);
    client.Send(11050, Bytes{0, 0, 0, 0});
    ASSERT_TRUE(server_.WaitForCount(1));
    EXPECT_EQ(server_.Sent()[0], (Message{11050, Bytes{0, 0, 0, 0}}));
}

// The first client sends 11101 before closing, so no 11105 follows; ExpectClient is called again
// because one expectation admits one connection, and the second client drops without 11101, so the
// relay sends 11105 with payload {1}.
TEST_F(GameRelayTest, ALeavingClientIsNotReportedGoneButOneThatDropsMidGameIs) {
    relay_->ExpectClient(getpid());
    {
        RawClient client;
        ASSERT_TRUE(client.Connect(relay_->port()));
        client.Send(11200, Bytes{0x01, 1, 1});
        client.Send(11101, Bytes{0});
        ASSERT_TRUE(server_.WaitForCount(2));
        client.Close();
    }
    EXPECT_TRUE(SawEvent("client closed"));
    EXPECT_EQ(server_.Sent().size(), 2u) << "no 11105 after 11101";

    relay_->ExpectClient(getpid());
    RawClient client;
    ASSERT_TRUE(client.Connect(relay_->port()));
    client.Send(11200, Bytes{0x01, 2, 2});
    ASSERT_TRUE(server_.WaitForCount(3));
    client.Close();
    ASSERT_TRUE(server_.WaitForCount(4));
    EXPECT_EQ(server_.Sent()[3], (Message{11105, Bytes{1}}));
    EXPECT_TRUE(SawEvent("11105 sent"));
}

TEST_F(GameRelayTest, TheServersGameEndReachesTheClientThenTheRoomEndsTheLink) {
    relay_->OnServerKey(kRoomKey);
    relay_->ExpectClient(getpid());
    RawClient client;
    Handshake(client);
    client.Send(11200, Bytes{0x02});
    ASSERT_TRUE(server_.WaitForCount(1));
    // What the room link does on 11104.
    const Bytes notice = {0x00, 0x00, 0x02, 'o', 'k', 48, 0, 0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 2};
    // The notice is queued before EndGameLink, so the client reads it before seeing the close.
    relay_->PassToGameClient(11104, notice);
    relay_->EndGameLink();
    EXPECT_EQ(client.Read(), (Message{11104, notice}));
    EXPECT_TRUE(client.ClosedByPeer());
    EXPECT_FALSE(relay_->HasClient());
    // Gives the network thread time to send a late 11105, which must not come.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(server_.Sent().size(), 1u) << "the room ended the link: no 11105";
}

TEST_F(GameRelayTest, AProcessThatWasNotLaunchedIsRefused) {
    // The expected pid is the sleep's, and this test process, which holds the client's socket, is
    // its parent, not one it started, so the peer check refuses.
    auto stranger = platform::Process::Start("/bin/sleep", {"5"});
    ASSERT_TRUE(stranger);
    relay_->ExpectClient(stranger->Id());
    RawClient client;
    ASSERT_TRUE(client.Connect(relay_->port()));
    client.Send(11, {});
    EXPECT_TRUE(client.ClosedByPeer());
    EXPECT_TRUE(SawEvent("refused a connection from another process"));
    EXPECT_FALSE(relay_->HasClient());
    stranger->Kill();
}

TEST_F(GameRelayTest, NobodyIsAcceptedUnlessExpectedAndOnlyOnce) {
    // No ExpectClient yet, so even a client of this process is closed.
    RawClient early;
    ASSERT_TRUE(early.Connect(relay_->port()));
    EXPECT_TRUE(early.ClosedByPeer());
    EXPECT_TRUE(SawEvent("refused a connection nobody expected"));

    relay_->OnServerKey(kRoomKey);
    relay_->ExpectClient(getpid());
    RawClient first;
    Handshake(first);
    // A second connection while the first holds the link is closed; the first keeps forwarding.
    RawClient second;
    ASSERT_TRUE(second.Connect(relay_->port()));
    EXPECT_TRUE(second.ClosedByPeer());
    EXPECT_TRUE(SawEvent("refused a second connection"));
    first.Send(11200, Bytes{0x02});
    ASSERT_TRUE(server_.WaitForCount(1)) << "the first client keeps its link";
}

TEST_F(GameRelayTest, DebugModeAcceptsAClientOfTheSameUser) {
    // No pid: debug mode, where any process of this user may connect once.
    relay_->ExpectClient(std::nullopt);
    RawClient client;
    ASSERT_TRUE(client.Connect(relay_->port()));
    client.Send(1, Bytes{1, 0, 0, 0});
    EXPECT_EQ(client.Read(), (Message{1, Bytes{1, 0, 0, 0}}));
}

TEST_F(GameRelayTest, MalformedFramesAreDroppedOrEndTheLink) {
    relay_->ExpectClient(getpid());
    RawClient client;
    ASSERT_TRUE(client.Connect(relay_->port()));
    // A cipher version needs four bytes; two are dropped with an event and the link stays.
    client.Send(1, Bytes{1, 0});
    EXPECT_TRUE(SawEvent("dropped a short cipher version"));
    client.Send(1, Bytes{1, 0, 0, 0});
    EXPECT_EQ(client.Read(), (Message{1, Bytes{1, 0, 0, 0}})) << "the link stays up";
    // Low byte first the header announces 0x4001 = 16385 bytes for id 0x2BC8 = 11208, which ends
    // the link.
    client.SendRaw(Bytes{0x01, 0x40, 0xC8, 0x2B}); // announces 16385 bytes
    EXPECT_TRUE(client.ClosedByPeer());
    EXPECT_TRUE(SawEvent("client sent an oversized frame; link ended"));
}

TEST_F(GameRelayTest, NothingReachesAClientThatIsNotThere) {
    // With no client nothing is counted as passed, and EndGameLink forwards no 11105.
    relay_->PassToGameClient(11103, Bytes{1, 2, 3});
    relay_->EndGameLink();
    EXPECT_EQ(relay_->passed_to_client(), 0u);
    EXPECT_TRUE(server_.Sent().empty());
}

} // namespace
