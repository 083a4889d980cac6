// Links through real proxies started on loopback: Dante (SOCKS5, open and asking for a
// user name and password) and tinyproxy (HTTP CONNECT with and without Basic credentials).

#include "cordex/tests/test_peers.h"
#include "test_support/proxy_daemons.h"

#include <gtest/gtest.h>

#include <memory>

#include <deque>
#include <fstream>
#include <functional>
#include <thread>
#include <unistd.h>

namespace {

using namespace cordex_test;
using network_link::LinkSocket;
using Bytes = std::vector<std::uint8_t>;

using test_support::ProxyDaemon;
using Kind = test_support::ProxyDaemon::Kind;

// The proxy daemons are shared by the whole suite. Each test loads the library anew and owns the
// sockets and sinks it makes.
class ProxyLinkTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // access with X_OK fails the suite setup, with a hint, when either daemon binary is
        // missing or not executable.
        for (const char* program : {"/usr/sbin/danted", "/usr/bin/tinyproxy"}) {
            ASSERT_EQ(access(program, X_OK), 0)
                << program << " is missing: scripts/install-deps.sh";
        }
        dante_ = std::make_unique<ProxyDaemon>(Kind::kSocks5);
        http_ = std::make_unique<ProxyDaemon>(Kind::kHttp);
        http_auth_ = std::make_unique<ProxyDaemon>(Kind::kHttp, "lobby", "s3cret");
        dante_auth_ =
            std::make_unique<ProxyDaemon>(Kind::kSocks5WithCredentials, "lobby", "s3cret");
        // dante_auth_ is left out here because the tests that use it skip or fail on their own, so
        // its start-up does not block the others.
        for (ProxyDaemon* d : {dante_.get(), http_.get(), http_auth_.get()}) {
            ASSERT_TRUE(d->running()) << "proxy did not start: " << d->error();
        }
    }
    // Resetting the pointers stops each daemon after the suite's last test.
    static void TearDownTestSuite() {
        dante_.reset();
        http_.reset();
        http_auth_.reset();
        dante_auth_.reset();
    }

    void SetUp() override { library_ = LoadCordex(); }
    // Every socket is released before library_ is reset, since library_ created them.
    void TearDown() override {
        for (LinkSocket* s : sockets_) {
            s->Release();
        }
        library_.reset();
    }

    LinkSocket* Through(int type, const ProxyDaemon& proxy, RecordingSink& sink,
                        const char* user = "", const char* password = "") {
        return ThroughPort(type, proxy.port(), sink, user, password);
    }

    LinkSocket* ThroughPort(int type, int port, RecordingSink& sink, const char* user,
                            const char* password) {
        LinkSocket* s = library_->CreateSocket(network_link::kKindServerSocket);
        s->SetSink(&sink);
        s->SetProxy(type, static_cast<std::uint16_t>(port), "127.0.0.1", user, password);
        sockets_.push_back(s);
        return s;
    }

    // The Dante that checks a user name and password (against account files made for the
    // test, in a mount namespace of its own; without root the cases using it skip).
    LinkSocket* ThroughDanteWithCredentials(RecordingSink& sink, const char* user = "",
                                            const char* password = "") {
        return ThroughPort(network_link::kProxySocks5, dante_auth_->port(), sink, user, password);
    }

    // Connects through the proxy to a plain peer named "localhost" and checks that bytes
    // pass both ways unchanged, including a send far larger than any socket buffer.
    void ExpectWorkingLink(LinkSocket* s, RecordingSink& sink) {
        // target is the peer behind the proxy, and Connect passes it the name "localhost" rather
        // than an address.
        PlainListener target;
        ASSERT_TRUE(s->Connect(static_cast<std::uint16_t>(target.port()), "localhost"));
        // The descriptor accepted here is the proxy's onward connection to the target, not the
        // link's own socket.
        const int fd = target.AcceptOne(10s);
        ASSERT_GE(fd, 0);
        ASSERT_TRUE(sink.WaitFor(RecordingSink::kConnect, 10s));
        // Code 0 on the connect event means the proxy handshake finished.
        ASSERT_EQ(sink.CodeOf(RecordingSink::kConnect), 0);
        ASSERT_TRUE(s->IsConnected());

        // The peer speaks first: its bytes may arrive together with the proxy's answer.
        const std::string greeting = "welcome";
        WriteAll(fd, reinterpret_cast<const std::uint8_t*>(greeting.data()), greeting.size());
        // Waits for all seven bytes, which the sink reads on each receive event because
        // read_on_receive defaults to true.
        ASSERT_TRUE(sink.WaitUntil([&] { return sink.Received().size() == greeting.size(); }));
        const Bytes received = sink.Received();
        EXPECT_EQ(std::string(received.begin(), received.end()), greeting);

        // 3 << 20 is 3 MiB. The pattern shifts every 4096 bytes: byte 0 is 0, while byte 4096 is
        // (126976 + 1) mod 256 = 1, so a misplaced 4 KiB chunk breaks the comparison.
        Bytes big(3 << 20);
        for (std::size_t i = 0; i < big.size(); ++i) {
            big[i] = static_cast<std::uint8_t>(i * 31 + (i >> 12));
        }
        // The full size is expected back from one call, so the link has to keep whatever the
        // socket cannot take yet and write it later.
        EXPECT_EQ(s->Send(big.data(), static_cast<int>(big.size()), 0),
                  static_cast<int>(big.size()));
        Bytes got(big.size());
        ASSERT_TRUE(ReadExactly(fd, got.data(), got.size(), 20s));
        EXPECT_TRUE(got == big);
        // Closing the target end has to reach the sink as a close event through the proxy.
        close(fd);
        EXPECT_TRUE(sink.WaitFor(RecordingSink::kClose, 10s));
    }

    // Nothing listens on a fresh FreePort, so the proxy's own connection there is refused. The
    // connect event and GetErrorCode must then report the same code.
    int RefusedCode(LinkSocket* s, RecordingSink& sink) {
        const int closed_port = FreePort();
        EXPECT_TRUE(s->Connect(static_cast<std::uint16_t>(closed_port), "127.0.0.1"));
        EXPECT_TRUE(sink.WaitFor(RecordingSink::kConnect, 15s));
        EXPECT_FALSE(s->IsConnected());
        EXPECT_EQ(s->GetErrorCode(), sink.CodeOf(RecordingSink::kConnect));
        return sink.CodeOf(RecordingSink::kConnect);
    }

    // The target here does listen, so a nonzero code reflects how the proxy judged the
    // credentials.
    int CredentialsCode(LinkSocket* s, RecordingSink& sink) {
        PlainListener target;
        EXPECT_TRUE(s->Connect(static_cast<std::uint16_t>(target.port()), "127.0.0.1"));
        EXPECT_TRUE(sink.WaitFor(RecordingSink::kConnect, 10s));
        return sink.CodeOf(RecordingSink::kConnect);
    }

    // A deque keeps earlier references valid as sinks are added, which each socket needs because
    // it holds a pointer to its sink.
    RecordingSink& Sink() { return sinks_.emplace_back(); }

    // Static inline members let SetUpTestSuite start each daemon once for the whole suite.
    static inline std::unique_ptr<ProxyDaemon> dante_;
    static inline std::unique_ptr<ProxyDaemon> http_;
    static inline std::unique_ptr<ProxyDaemon> http_auth_;
    static inline std::unique_ptr<ProxyDaemon> dante_auth_;
    std::deque<RecordingSink> sinks_;
    std::unique_ptr<network_link::LinkLibrary> library_;
    std::vector<LinkSocket*> sockets_;
};

TEST_F(ProxyLinkTest, Socks5ThroughDante) {
    RecordingSink& sink = Sink();
    ExpectWorkingLink(Through(network_link::kProxySocks5, *dante_, sink), sink);
}

TEST_F(ProxyLinkTest, Socks5TargetRefusedByDante) {
    RecordingSink& sink = Sink();
    EXPECT_EQ(RefusedCode(Through(network_link::kProxySocks5, *dante_, sink), sink),
              network_link::kErrorProxyTargetRefused);
}

TEST_F(ProxyLinkTest, Socks5WithCredentials) {
    // unavailable() covers the expected lack of root for the namespace and skips the test. A
    // daemon that is available but not running still fails it.
    if (dante_auth_->unavailable()) {
        GTEST_SKIP() << dante_auth_->error();
    }
    ASSERT_TRUE(dante_auth_->running()) << dante_auth_->error();
    RecordingSink& sink = Sink();
    ExpectWorkingLink(ThroughDanteWithCredentials(sink, "lobby", "s3cret"), sink);
}

TEST_F(ProxyLinkTest, Socks5WrongOrMissingCredentialsAreRefused) {
    if (dante_auth_->unavailable()) {
        GTEST_SKIP() << dante_auth_->error();
    }
    ASSERT_TRUE(dante_auth_->running()) << dante_auth_->error();
    struct Case {
        const char* what;
        const char* user;
        const char* password;
    };
    // Wrong passwords of the same and of a different length, an unknown user and no credentials at
    // all must each end in an auth refusal.
    const Case cases[] = {
        {"wrong password", "lobby", "s3cre"},
        {"password of another length", "lobby", "s3cret-and-more"},
        {"unknown user", "lobbyx", "s3cret"},
        {"no credentials", "", ""},
    };
    for (const Case& c : cases) {
        RecordingSink& sink = Sink();
        EXPECT_EQ(CredentialsCode(ThroughDanteWithCredentials(sink, c.user, c.password), sink),
                  network_link::kErrorProxyAuthRefused)
            << c.what;
    }
}

TEST_F(ProxyLinkTest, HttpConnectThroughTinyproxy) {
    RecordingSink& sink = Sink();
    ExpectWorkingLink(Through(network_link::kProxyHttp, *http_, sink), sink);
}

TEST_F(ProxyLinkTest, HttpConnectWithBasicCredentials) {
    RecordingSink& sink = Sink();
    ExpectWorkingLink(Through(network_link::kProxyHttp, *http_auth_, sink, "lobby", "s3cret"),
                      sink);
}

TEST_F(ProxyLinkTest, HttpConnectWrongOrMissingCredentialsAreRefused) {
    RecordingSink& wrong = Sink();
    EXPECT_EQ(CredentialsCode(
                  Through(network_link::kProxyHttp, *http_auth_, wrong, "lobby", "guess"), wrong),
              network_link::kErrorProxyAuthRefused);
    RecordingSink& none = Sink();
    // Default empty credentials against the proxy that demands them must also be refused as auth.
    EXPECT_EQ(CredentialsCode(Through(network_link::kProxyHttp, *http_auth_, none), none),
              network_link::kErrorProxyAuthRefused);
}

TEST_F(ProxyLinkTest, HttpConnectTargetRefusedByTinyproxy) {
    RecordingSink& sink = Sink();
    EXPECT_EQ(RefusedCode(Through(network_link::kProxyHttp, *http_, sink), sink),
              network_link::kErrorProxyTargetRefused);
}

// A plain socket whose proxy points at an unused port still reaches the target directly with code
// 0, so this kind does not use the proxy settings.
TEST_F(ProxyLinkTest, PlainSocketsIgnoreProxySettings) {
    RecordingSink& sink = Sink();
    LinkSocket* s = library_->CreateSocket(network_link::kKindPlainSocket);
    sockets_.push_back(s);
    s->SetSink(&sink);
    s->SetProxy(network_link::kProxySocks5, static_cast<std::uint16_t>(FreePort()), "127.0.0.1", "",
                "");
    PlainListener target;
    ASSERT_TRUE(s->Connect(static_cast<std::uint16_t>(target.port()), "127.0.0.1"));
    const int fd = target.AcceptOne();
    ASSERT_TRUE(sink.WaitFor(RecordingSink::kConnect));
    EXPECT_EQ(sink.CodeOf(RecordingSink::kConnect), 0);
    close(fd);
}

} // namespace
