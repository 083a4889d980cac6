// Cordex links over loopback against plain blocking peers: no outside servers.

#include "cordex/tests/test_peers.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <dlfcn.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace cordex_test;
using network_link::LinkSocket;
using Bytes = std::vector<std::uint8_t>;

// Fills `size` bytes deterministically from `seed` with a linear congruential generator, keeping
// bits 16 to 23 of each new state, so the same size and seed always give the same bytes. For seed
// 0, x starts at 1, the first step gives 1103527590, shifted right by 16 that is 16838, and its
// low byte is 198.
Bytes Pattern(std::size_t size, unsigned seed) {
    Bytes bytes(size);
    std::uint32_t x = seed * 2654435761u + 1;
    for (auto& b : bytes) {
        x = x * 1103515245u + 12345u;
        b = static_cast<std::uint8_t>(x >> 16);
    }
    return bytes;
}

class LinkSocketTest : public ::testing::Test {
  protected:
    // Each test loads its own library instance, which TearDown resets again.
    void SetUp() override { library_ = LoadCordex(); }
    // Sockets are released before the library is reset, because the reset runs the library's
    // cleanup. Sockets made without Make are left to the test itself or to that cleanup.
    void TearDown() override {
        for (LinkSocket* s : sockets_) {
            s->Release();
        }
        library_.reset();
    }
    // Registers the socket for release in TearDown and sets the sink before any call that can
    // raise events; the default kind is kKindServerSocket.
    LinkSocket* Make(RecordingSink& sink, int kind = network_link::kKindServerSocket) {
        LinkSocket* s = library_->CreateSocket(kind);
        EXPECT_NE(s, nullptr);
        s->SetSink(&sink);
        sockets_.push_back(s);
        return s;
    }
    // A connected pair: our socket and the blocking peer's descriptor.
    int ConnectToPeer(LinkSocket* s, RecordingSink& sink, PlainListener& peer) {
        // Connect only starts the attempt and returns true at once. Success is learned from a
        // kConnect event with code 0, so the peer's accept can come before the wait for that
        // event.
        EXPECT_TRUE(s->Connect(static_cast<std::uint16_t>(peer.port()), "127.0.0.1"));
        const int fd = peer.AcceptOne();
        EXPECT_GE(fd, 0);
        EXPECT_TRUE(sink.WaitFor(RecordingSink::kConnect));
        EXPECT_EQ(sink.CodeOf(RecordingSink::kConnect), 0);
        EXPECT_TRUE(s->IsConnected());
        EXPECT_TRUE(s->IsValid());
        return fd;
    }

    // Sinks outlive the sockets, which TearDown releases.
    RecordingSink& Sink() { return sinks_.emplace_back(); }

    // A deque, because emplace_back on it keeps references to earlier elements valid, and tests
    // hold on to RecordingSink& across later Sink() calls.
    std::deque<RecordingSink> sinks_;
    std::unique_ptr<network_link::LinkLibrary> library_;
    std::vector<LinkSocket*> sockets_;
};

TEST_F(LinkSocketTest, ExchangesBytesBothWaysAndReportsThePeersClose) {
    RecordingSink& sink = Sink();
    LinkSocket* s = Make(sink);
    PlainListener peer;
    const int fd = ConnectToPeer(s, sink, peer);

    const Bytes up = Pattern(300, 1);
    // On a fresh connection a 300-byte Send is expected to be taken whole and to report 300.
    EXPECT_EQ(s->Send(up.data(), static_cast<int>(up.size()), 0), 300);
    Bytes got(300);
    ASSERT_TRUE(ReadExactly(fd, got.data(), got.size()));
    EXPECT_EQ(got, up);

    const Bytes down = Pattern(5000, 2);
    ASSERT_TRUE(WriteAll(fd, down.data(), down.size()));
    close(fd); // the data must still arrive before the close is reported
    ASSERT_TRUE(sink.WaitFor(RecordingSink::kClose));
    // All 5000 bytes written before the peer closed must already be in the sink by the time kClose
    // is seen.
    EXPECT_EQ(sink.Received(), down);
    EXPECT_EQ(sink.CodeOf(RecordingSink::kClose), 0);
    // An orderly close by the peer carries code 0 and sets no error flag.
    EXPECT_EQ(s->HasError(), 0);
    EXPECT_FALSE(s->IsConnected());
}

TEST_F(LinkSocketTest, AReaderTakingOneByteAtATimeIsToldAgainUntilAllIsRead) {
    RecordingSink& sink = Sink();
    Bytes got;
    // The handler runs on the library's event thread while the test thread polls `got`, hence the
    // mutex.
    std::mutex got_mutex;
    // With automatic draining off, the handler reads one byte per kReceive. All 777 bytes only
    // arrive if the library raises kReceive again while unread bytes remain.
    sink.read_on_receive = false;
    sink.on_event = [&](LinkSocket* s, RecordingSink::Kind kind, int) {
        if (kind == RecordingSink::kReceive) {
            std::uint8_t byte;
            if (s->Recv(&byte, 1, 0) == 1) {
                std::lock_guard lock(got_mutex);
                got.push_back(byte);
            }
        }
    };
    LinkSocket* s = Make(sink);
    PlainListener peer;
    const int fd = ConnectToPeer(s, sink, peer);
    const Bytes down = Pattern(777, 3);
    ASSERT_TRUE(WriteAll(fd, down.data(), down.size()));
    EXPECT_TRUE(sink.WaitUntil([&] {
        std::lock_guard lock(got_mutex);
        return got.size() == down.size();
    }));
    std::lock_guard lock(got_mutex);
    EXPECT_EQ(got, down);
    close(fd);
}

TEST_F(LinkSocketTest, SendsLargerThanTheSocketBufferArriveWholeAndInOrder) {
    RecordingSink& sink = Sink();
    LinkSocket* s = Make(sink);
    PlainListener peer;
    const int fd = ConnectToPeer(s, sink, peer);

    // The peer does not read yet, so most of these are queued by the library.
    Bytes expected;
    for (unsigned i = 0; i < 24; ++i) {
        // Odd i gives 1 MiB frames and even i gives 1000 + i bytes. That is 12 × 1048576 plus 12 ×
        // 1000 plus (0 + 2 + … + 22 = 132), 12595044 bytes in all, and most of them must wait in
        // the library's queue.
        const Bytes frame = Pattern(i % 2 ? 1u << 20 : 1000 + i, i);
        EXPECT_EQ(s->Send(frame.data(), static_cast<int>(frame.size()), 0),
                  static_cast<int>(frame.size()));
        expected.insert(expected.end(), frame.begin(), frame.end());
    }
    Bytes got(expected.size());
    // The long timeout allows for reading about 12 MB through one blocking descriptor.
    ASSERT_TRUE(ReadExactly(fd, got.data(), got.size(), 20s));
    EXPECT_TRUE(got == expected);
    EXPECT_TRUE(sink.WaitFor(RecordingSink::kSend)); // the queue ran dry
    close(fd);
}

TEST_F(LinkSocketTest, AFullSendQueueRefusesWholeFramesAndKeepsTheStreamIntact) {
    RecordingSink& sink = Sink();
    LinkSocket* s = Make(sink);
    PlainListener peer;
    const int fd = ConnectToPeer(s, sink, peer);

    // The peer reads nothing until the library refuses a frame.
    Bytes expected;
    int refused_at = -1;
    // Sends 1 MiB frames until the first refusal, at most 200 of them; only accepted frames go
    // into `expected`.
    for (unsigned i = 0; i < 200 && refused_at < 0; ++i) {
        const Bytes frame = Pattern(1u << 20, 100 + i);
        if (s->Send(frame.data(), static_cast<int>(frame.size()), 0) < 0) {
            refused_at = static_cast<int>(i);
            EXPECT_EQ(s->GetLastError(), network_link::kErrorSendQueueFull);
        } else {
            expected.insert(expected.end(), frame.begin(), frame.end());
        }
    }
    // A value above 0 means the first frame was accepted and some frame within the 200 was
    // refused.
    ASSERT_GT(refused_at, 0) << "no frame was refused";
    Bytes got(expected.size());
    ASSERT_TRUE(ReadExactly(fd, got.data(), got.size(), 20s));
    EXPECT_TRUE(got == expected);
    // Not one byte of the refused frame went out, and the link still works.
    std::uint8_t extra;
    EXPECT_FALSE(ReadExactly(fd, &extra, 1, 200ms));
    const Bytes after = Pattern(100, 999);
    // After a refusal the socket still takes a small frame whole, and those bytes follow the
    // earlier stream directly.
    ASSERT_EQ(s->Send(after.data(), 100, 0), 100);
    Bytes got_after(100);
    ASSERT_TRUE(ReadExactly(fd, got_after.data(), got_after.size()));
    EXPECT_EQ(got_after, after);
    close(fd);
}

TEST_F(LinkSocketTest, ListenerAcceptsIntoAFreshSocket) {
    RecordingSink& listen_sink = Sink();
    RecordingSink& accepted_sink = Sink();
    RecordingSink& client_sink = Sink();
    // Both use the plain kind; `accepted` is made up front as an empty socket that Accept fills
    // with the incoming connection.
    LinkSocket* listener = Make(listen_sink, network_link::kKindPlainSocket);
    LinkSocket* accepted = Make(accepted_sink, network_link::kKindPlainSocket);
    // Port 0 lets the system pick a port; GetLocalAddress then reports the real one, which is
    // checked to be non-zero.
    ASSERT_TRUE(listener->Bind(0, "127.0.0.1"));
    ASSERT_TRUE(listener->Listen(5));
    char address[256] = {};
    std::uint16_t port = 0;
    ASSERT_TRUE(listener->GetLocalAddress(address, port));
    EXPECT_STREQ(address, "127.0.0.1");
    EXPECT_NE(port, 0);
    EXPECT_TRUE(listener->IsValid());
    EXPECT_TRUE(listener->IsConnected()) << "a listener is usable";

    std::atomic<bool> accepted_ok{false};
    listen_sink.on_event = [&](LinkSocket* s, RecordingSink::Kind kind, int) {
        // Only the first kAccept is acted on; the atomic also carries the result to the test
        // thread, which waits on it.
        if (kind == RecordingSink::kAccept && !accepted_ok) {
            accepted_ok = s->Accept(*accepted);
        }
    };
    LinkSocket* client = Make(client_sink, network_link::kKindPlainSocket);
    ASSERT_TRUE(client->Connect(port, "127.0.0.1"));
    ASSERT_TRUE(client_sink.WaitFor(RecordingSink::kConnect));
    ASSERT_TRUE(listen_sink.WaitUntil([&] { return accepted_ok.load(); }));
    EXPECT_TRUE(accepted->IsConnected());

    const Bytes hello = Pattern(64, 4);
    client->Send(hello.data(), 64, 0);
    EXPECT_TRUE(accepted_sink.WaitUntil([&] { return accepted_sink.Received().size() == 64; }));
    EXPECT_EQ(accepted_sink.Received(), hello);

    std::int32_t value = 0;
    client->GetLocalValue(value);
    EXPECT_EQ(static_cast<std::uint32_t>(value), 0x0100007Fu); // 127.0.0.1 as in memory

    // Each end names the other: the accepted socket's peer is the client's own address.
    char client_address[256] = {};
    std::uint16_t client_port = 0;
    ASSERT_TRUE(client->GetLocalAddress(client_address, client_port));
    char peer_address[256] = {};
    std::uint16_t peer_port = 0;
    ASSERT_TRUE(accepted->GetPeerAddress(peer_address, peer_port));
    EXPECT_STREQ(peer_address, "127.0.0.1");
    EXPECT_EQ(peer_port, client_port);
    ASSERT_TRUE(client->GetPeerAddress(peer_address, peer_port));
    // The client's peer, in turn, is the listener's bound port.
    EXPECT_EQ(peer_port, port);
    EXPECT_FALSE(listener->GetPeerAddress(peer_address, peer_port)) << "a listener has no peer";
}

TEST_F(LinkSocketTest, RefusedConnectionIsAnErrorEventAndTheSocketCanTryAgain) {
    RecordingSink& sink = Sink();
    LinkSocket* s = Make(sink);
    // The port from FreePort serves as one with no listener, so the connection attempt is refused.
    const int closed_port = FreePort();
    // Connect still returns true; the refusal arrives later as the kConnect code ECONNREFUSED, and
    // HasError and GetErrorCode keep reporting it afterwards.
    ASSERT_TRUE(s->Connect(static_cast<std::uint16_t>(closed_port), "127.0.0.1"));
    ASSERT_TRUE(sink.WaitFor(RecordingSink::kConnect));
    EXPECT_EQ(sink.CodeOf(RecordingSink::kConnect), ECONNREFUSED);
    EXPECT_NE(s->HasError(), 0);
    EXPECT_EQ(s->GetErrorCode(), ECONNREFUSED);
    EXPECT_FALSE(s->IsConnected());

    RecordingSink& second = Sink();
    // The same object, now with a new sink, must connect normally after the failed attempt.
    s->SetSink(&second);
    PlainListener peer;
    const int fd = ConnectToPeer(s, second, peer);
    close(fd);
}

TEST_F(LinkSocketTest, HostNamesAreResolved) {
    RecordingSink& sink = Sink();
    LinkSocket* s = Make(sink);
    PlainListener peer;
    // A name rather than a literal address, so the connect has to go through resolution first.
    ASSERT_TRUE(s->Connect(static_cast<std::uint16_t>(peer.port()), "localhost"));
    const int fd = peer.AcceptOne();
    ASSERT_TRUE(sink.WaitFor(RecordingSink::kConnect));
    EXPECT_EQ(sink.CodeOf(RecordingSink::kConnect), 0);
    close(fd);

    RecordingSink& bad = Sink();
    LinkSocket* unknown = Make(bad);
    // A name under .invalid does not resolve; Connect still returns true, and the failure arrives
    // as kConnect with kErrorResolve within up to 15 s.
    ASSERT_TRUE(unknown->Connect(80, "no-such-host.invalid"));
    ASSERT_TRUE(bad.WaitFor(RecordingSink::kConnect, 15s));
    EXPECT_EQ(bad.CodeOf(RecordingSink::kConnect), network_link::kErrorResolve);
}

TEST_F(LinkSocketTest, CloseStopsEventsAndAllowsANewConnect) {
    RecordingSink& sink = Sink();
    LinkSocket* s = Make(sink);
    PlainListener peer;
    const int first = ConnectToPeer(s, sink, peer);
    // After Close the socket is no longer valid, and Send fails with -1 and last error ENOTCONN.
    s->Close();
    EXPECT_FALSE(s->IsValid());
    EXPECT_EQ(s->Send("x", 1, 0), -1);
    EXPECT_EQ(s->GetLastError(), ENOTCONN);
    const Bytes late = Pattern(10, 5);
    // Bytes sent on the old connection after Close must never reach the old sink; the 100 ms pause
    // below gives stray events time to show up.
    WriteAll(first, late.data(), late.size());
    close(first);

    RecordingSink& again = Sink();
    s->SetSink(&again);
    // A new Connect on the closed socket must work, and its sink must not get the old connection's
    // close.
    const int second = ConnectToPeer(s, again, peer);
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(sink.Count(RecordingSink::kReceive), 0);
    EXPECT_EQ(again.Count(RecordingSink::kClose), 0);
    close(second);
}

TEST_F(LinkSocketTest, ReleaseFromInsideAHandlerIsSafe) {
    RecordingSink& sink = Sink();
    sink.read_on_receive = false;
    std::atomic<int> after_release{0};
    std::atomic<bool> released{false};
    sink.on_event = [&](LinkSocket* s, RecordingSink::Kind kind, int) {
        // Any event that arrives after Release is counted as a failure.
        if (released) {
            ++after_release;
            return;
        }
        if (kind == RecordingSink::kReceive) {
            released = true;
            s->Release();
        }
    };
    // Created without Make so that TearDown does not release it a second time; the handler
    // releases it.
    LinkSocket* s = library_->CreateSocket(network_link::kKindServerSocket);
    s->SetSink(&sink);
    PlainListener peer;
    ASSERT_TRUE(s->Connect(static_cast<std::uint16_t>(peer.port()), "127.0.0.1"));
    const int fd = peer.AcceptOne();
    const Bytes data = Pattern(100, 6);
    WriteAll(fd, data.data(), data.size());
    ASSERT_TRUE(sink.WaitUntil([&] { return released.load(); }));
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(after_release, 0);
    // The library closed its end.
    std::uint8_t byte;
    // The peer gets end of stream or an error instead of a byte within 2 s, which shows the
    // library closed its descriptor.
    EXPECT_FALSE(ReadExactly(fd, &byte, 1, 2s));
    close(fd);
}

TEST_F(LinkSocketTest, ReleaseFromAnotherThreadWaitsForARunningHandler) {
    RecordingSink& sink = Sink();
    sink.read_on_receive = false;
    std::atomic<bool> in_handler{false}, handler_done{false};
    sink.on_event = [&](LinkSocket* s, RecordingSink::Kind kind, int) {
        // exchange makes only the first kReceive sleep; later events pass straight through.
        if (kind == RecordingSink::kReceive && !in_handler.exchange(true)) {
            std::this_thread::sleep_for(200ms);
            handler_done = true;
        }
    };
    LinkSocket* s = library_->CreateSocket(network_link::kKindServerSocket);
    s->SetSink(&sink);
    PlainListener peer;
    ASSERT_TRUE(s->Connect(static_cast<std::uint16_t>(peer.port()), "127.0.0.1"));
    const int fd = peer.AcceptOne();
    WriteAll(fd, reinterpret_cast<const std::uint8_t*>("ping"), 4);
    ASSERT_TRUE(sink.WaitUntil([&] { return in_handler.load(); }));
    // Called while the handler sleeps; Release has to block until the handler returns, which
    // `handler_done` checks right after.
    s->Release();
    EXPECT_TRUE(handler_done); // Release returned only after the handler had
    close(fd);
}

TEST_F(LinkSocketTest, CleanupFreesObjectsThatWereNeverReleased) {
    RecordingSink& sink = Sink();
    LinkSocket* s = library_->CreateSocket(network_link::kKindServerSocket);
    s->SetSink(&sink);
    PlainListener peer;
    ASSERT_TRUE(s->Connect(static_cast<std::uint16_t>(peer.port()), "127.0.0.1"));
    const int fd = peer.AcceptOne();
    ASSERT_TRUE(sink.WaitFor(RecordingSink::kConnect));
    // Creates a request and leaves it unreleased, next to the unreleased socket, for the reset to
    // clean up.
    library_->CreateRequest();
    library_.reset(); // KVXCleanup: the leak checker sees anything left behind
    std::uint8_t byte;
    EXPECT_FALSE(ReadExactly(fd, &byte, 1, 2s)); // our end is closed
    close(fd);
    library_ = LoadCordex(); // and the library starts again
    RecordingSink& again = Sink();
    EXPECT_NE(Make(again), nullptr);
}

TEST_F(LinkSocketTest, ObjectsNeedAStartedLibraryAndAKnownKind) {
    // A kind the library does not know yields nullptr rather than an object.
    EXPECT_EQ(library_->CreateSocket(0x30001), nullptr);
    // A second handle to the same library, used to reach the exported entry point directly.
    void* handle = dlopen(CORDEX_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr);
    auto make = reinterpret_cast<network_link::InterfaceFunction>(dlsym(handle, "KVXInterface"));
    ASSERT_NE(make, nullptr);
    // An entry point call with these arguments must yield nullptr rather than an object.
    EXPECT_EQ(make(0x12345, 0), nullptr);
    // Nothing but the three entry points is exported.
    EXPECT_EQ(dlsym(handle, "_ZN6cordex7Runtime10MakeObjectEi"), nullptr);
    dlclose(handle);
}

class ProxyTimeoutTest : public LinkSocketTest {
  protected:
    // The variable is set before the base SetUp loads the library, so the 500 ms limit applies;
    // TearDown removes it only after the library has been reset.
    void SetUp() override {
        setenv("CORDEX_CONNECT_TIMEOUT_MS", "500", 1);
        LinkSocketTest::SetUp();
    }
    void TearDown() override {
        LinkSocketTest::TearDown();
        unsetenv("CORDEX_CONNECT_TIMEOUT_MS");
    }
};

TEST_F(ProxyTimeoutTest, AProxyThatNeverAnswersTimesOut) {
    // Runs the same scenario once with a SOCKS5 proxy and once with an HTTP proxy.
    for (int type : {network_link::kProxySocks5, network_link::kProxyHttp}) {
        RecordingSink& sink = Sink();
        LinkSocket* s = Make(sink);
        // The TCP connection to the proxy succeeds but the handshake never gets an answer, so the
        // failure can only come from the timeout.
        PlainListener silent_proxy; // accepts, then says nothing
        s->SetProxy(type, static_cast<std::uint16_t>(silent_proxy.port()), "127.0.0.1", "", "");
        const auto start = std::chrono::steady_clock::now();
        ASSERT_TRUE(s->Connect(4000, "game.example"));
        const int fd = silent_proxy.AcceptOne();
        ASSERT_TRUE(sink.WaitFor(RecordingSink::kConnect));
        EXPECT_EQ(sink.CodeOf(RecordingSink::kConnect), ETIMEDOUT) << type;
        EXPECT_EQ(s->GetErrorCode(), ETIMEDOUT);
        // 450 ms rather than 500 leaves 50 ms of slack for timer and clock granularity.
        EXPECT_GE(std::chrono::steady_clock::now() - start, 450ms);
        close(fd);
    }
}

TEST_F(ProxyTimeoutTest, AConnectNobodyAnswersTimesOut) {
    PlainListener full(0);
    // One connection nobody accepts fills the queue; the library's request goes unanswered.
    const int filler = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(full.port()));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // This connect succeeds even though nobody ever accepts it.
    ASSERT_EQ(connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

    RecordingSink& sink = Sink();
    LinkSocket* s = Make(sink);
    const auto start = std::chrono::steady_clock::now();
    // The library's attempt gets no answer, so it must end by the 500 ms timeout with ETIMEDOUT.
    ASSERT_TRUE(s->Connect(static_cast<std::uint16_t>(full.port()), "127.0.0.1"));
    ASSERT_TRUE(sink.WaitFor(RecordingSink::kConnect));
    EXPECT_EQ(sink.CodeOf(RecordingSink::kConnect), ETIMEDOUT);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 450ms);
    EXPECT_FALSE(s->IsConnected());
    EXPECT_EQ(s->GetErrorCode(), ETIMEDOUT);
    close(filler);
}

TEST_F(ProxyTimeoutTest, AnUnreachableProxyIsNamedAsSuch) {
    RecordingSink& sink = Sink();
    LinkSocket* s = Make(sink);
    // A proxy port with no listener must be reported as kErrorProxyUnreachable, not as the plain
    // ECONNREFUSED seen without a proxy.
    s->SetProxy(network_link::kProxySocks5, static_cast<std::uint16_t>(FreePort()), "127.0.0.1", "",
                "");
    ASSERT_TRUE(s->Connect(4000, "game.example"));
    ASSERT_TRUE(sink.WaitFor(RecordingSink::kConnect));
    EXPECT_EQ(sink.CodeOf(RecordingSink::kConnect), network_link::kErrorProxyUnreachable);
}

} // namespace
