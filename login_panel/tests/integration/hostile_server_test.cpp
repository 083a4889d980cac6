// The login and the proxy test over the real network link library against peers that
// misbehave: a server that goes silent, one that announces an oversize message, one that
// sends garbage and hangs up; and the proxy test through a real SOCKS5 proxy.

#include "login_panel/login_link.h"
#include "login_panel/proxy/proxy_test.h"
#include "network_link/link_library.h"
#include "platform/text/code_page.h"
#include "test_support/proxy_daemons.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

using namespace login_panel;
using namespace std::chrono_literals;

namespace {

// Accepts one client, reads its hello (4-byte header + 4-byte payload), then does what
// the test says with the socket.
class ScriptedServer {
  public:
    // Port 0 lets the kernel choose a free loopback port, which getsockname reads back into port_.
    // The thread accepts one client and reads up to the 8-byte hello, giving up early if the peer
    // closes or fails. It then runs the script and closes the client.
    explicit ScriptedServer(std::function<void(int)> script) : script_(std::move(script)) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(fd_, 1);
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] {
            int client = ::accept(fd_, nullptr, nullptr);
            if (client < 0) {
                return;
            }
            char hello[8];
            size_t got = 0;
            while (got < sizeof hello) {
                ssize_t n = ::recv(client, hello + got, sizeof hello - got, 0);
                if (n <= 0) {
                    break;
                }
                got += static_cast<size_t>(n);
            }
            script_(client);
            ::close(client);
        });
    }
    // shutdown on the listening socket makes a still-waiting accept fail, so the thread returns
    // when no client came. The script must end by itself before join can finish.
    ~ScriptedServer() {
        ::shutdown(fd_, SHUT_RDWR);
        ::close(fd_);
        thread_.join();
    }
    uint16_t port() const { return port_; }

  private:
    std::function<void(int)> script_;
    int fd_ = -1;
    uint16_t port_ = 0;
    std::thread thread_;
};

// Collects status texts under a mutex so the test thread can wait on them. A status in
// kErrorColour is taken as the end of the login.
class Waiter : public LoginLinkListener {
  public:
    void OnStatus(const platform::GbkText& text, uint32_t argb) override {
        std::lock_guard guard(mutex_);
        statuses.push_back(text.ToUtf8());
        if (argb == kErrorColour) {
            ended = true;
            changed_.notify_all();
        }
    }
    void OnBusy(bool) override {}
    void OnLoginAccepted(const panel::LoginResultRecord&) override {}
    void OnLoginComplete() override {}
    // Offers no further server, so a failed connect ends the login instead of trying another line.
    bool NextLineServer(uint16_t&, std::string&) override { return false; }
    void Log(const platform::GbkText&) override {}
    // Also returns true once the login has ended, even with fewer than count statuses.
    bool WaitForStatuses(size_t count, std::chrono::milliseconds limit = 5s) {
        std::unique_lock guard(mutex_);
        return changed_.wait_for(guard, limit, [&] { return statuses.size() >= count || ended; });
    }
    bool WaitForEnd(std::chrono::milliseconds limit = 5s) {
        std::unique_lock guard(mutex_);
        return changed_.wait_for(guard, limit, [&] { return ended; });
    }
    std::string Last() {
        std::lock_guard guard(mutex_);
        return statuses.empty() ? std::string() : statuses.back();
    }
    std::vector<std::string> statuses;
    bool ended = false;

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
};

class HostileServerTest : public ::testing::Test {
  protected:
    // The manual clock starts at 0 and moves only when a test advances it, so the watchdog fires
    // only on demand. The socket's events are sent to the link, which owns the login conversation.
    void SetUp() override {
        std::string error;
        library_ = network_link::LinkLibrary::Load(CORDEX_PATH, &error);
        ASSERT_TRUE(library_) << error;
        socket_ = library_->CreateSocket(network_link::kKindServerSocket);
        ASSERT_NE(socket_, nullptr);
        link_ =
            std::make_unique<LoginLink>(*socket_, waiter_, channel::DefaultChannelKeys(), clock_,
                                        std::filesystem::temp_directory_path().string());
        socket_->SetSink(link_.get());
        LoginRequestFields request;
        request.account = platform::GbkText::FromBytes("a");
        request.password = platform::GbkText::FromBytes("p");
        ASSERT_TRUE(link_->SetRequest(request, 0));
    }
    // The socket is released and the link dropped before the library, since the socket was made by
    // that library.
    void TearDown() override {
        if (socket_) {
            socket_->Release();
        }
        link_.reset();
        library_.reset();
    }

    platform::ManualClock clock_{0};
    Waiter waiter_;
    std::unique_ptr<network_link::LinkLibrary> library_;
    network_link::LinkSocket* socket_ = nullptr;
    std::unique_ptr<LoginLink> link_;
};

} // namespace

// The server takes the hello and then never answers. Advancing the clock by 31000 ms before
// WatchdogTick is what makes the watchdog see the timeout. release is declared before server, so
// it outlives it, and setting it lets the script return and the destructor's join finish.
TEST_F(HostileServerTest, ASilentServerEndsInTheWatchdogText) {
    std::atomic<bool> release{false};
    ScriptedServer server([&](int) {
        while (!release) {
            std::this_thread::sleep_for(10ms);
        }
    });
    link_->Start(server.port(), "127.0.0.1");
    ASSERT_TRUE(waiter_.WaitForStatuses(1));
    EXPECT_EQ(waiter_.Last(), "连接服务器成功,准备登录...");
    clock_.Advance(31000);
    link_->WatchdogTick();
    EXPECT_TRUE(waiter_.WaitForEnd());
    EXPECT_EQ(waiter_.Last(), "登录服务器超时，请检查你的网络是否正常！");
    EXPECT_EQ(link_->state(), LoginState::Idle);
    release = true;
}

TEST_F(HostileServerTest, AnOversizeAnnouncementEndsTheLoginWithAClearText) {
    ScriptedServer server([](int client) {
        // The first two bytes are the payload length, low byte first, and the next two the message
        // id.
        const unsigned char header[] = {0x01, 0x40, 0x01, 0x00}; // 16385 bytes announced
        ::send(client, header, sizeof header, 0);
        std::this_thread::sleep_for(200ms);
    });
    link_->Start(server.port(), "127.0.0.1");
    ASSERT_TRUE(waiter_.WaitForEnd());
    // rfind at position 0 checks only the prefix, because a code in parentheses follows the text.
    EXPECT_EQ(waiter_.Last().rfind("与服务器的连接断开，请检查你的网络是否正常！(", 0), 0u)
        << waiter_.Last();
}

TEST_F(HostileServerTest, GarbageThenHangingUpEndsTheLoginWithTheCloseText) {
    // Three frames in the 4-byte header form: length 2 with id 1, length 3 with id 0x0C, length 2
    // with id 0x2711. The server then closes after 100 ms.
    ScriptedServer server([](int client) {
        std::string garbage = std::string("\x02\x00\x01\x00", 4) + "zz" +  // short hello
                              std::string("\x03\x00\x0c\x00", 4) + "abc" + // bad key
                              std::string("\x02\x00\x11\x27", 4) + "xy";   // stray result
        ::send(client, garbage.data(), garbage.size(), 0);
        std::this_thread::sleep_for(100ms);
    });
    link_->Start(server.port(), "127.0.0.1");
    ASSERT_TRUE(waiter_.WaitForEnd());
    EXPECT_EQ(waiter_.Last().rfind("与服务器的连接断开，请检查你的网络是否正常！(", 0), 0u)
        << waiter_.Last();
    EXPECT_EQ(link_->state(), LoginState::Idle);
}

// One ProxyTest and one socket serve both runs: first through a running SOCKS5 daemon, then
// through a loopback port with no proxy on it. The lobby server is the target the proxy connects
// to; it just waits and closes.
TEST(ProxyTestThroughCordex, ReportsSuccessThroughARealSocks5ProxyAndFailureOnADeadOne) {
    std::string error;
    auto library = network_link::LinkLibrary::Load(CORDEX_PATH, &error);
    ASSERT_TRUE(library) << error;
    test_support::ProxyDaemon socks(test_support::ProxyDaemon::Kind::kSocks5);
    ASSERT_TRUE(socks.running()) << socks.error();
    ScriptedServer lobby([](int) { std::this_thread::sleep_for(100ms); });

    std::mutex mutex;
    std::condition_variable done;
    std::vector<std::string> results;
    network_link::LinkSocket* socket = library->CreateSocket(network_link::kKindServerSocket);
    ProxyTest test(*socket, platform::SystemClock::Instance(),
                   [&](const platform::GbkText& text, bool) {
                       std::lock_guard guard(mutex);
                       results.push_back(text.ToUtf8());
                       done.notify_all();
                   });
    socket->SetSink(&test);
    // Remembers how many results existed before Start, so the wait ends only on a result from this
    // run, up to 5 seconds.
    auto run = [&](int proxy_port) {
        ProxyRecord proxy;
        proxy.type = kProxySocks5;
        SetProxyField(proxy.host, "127.0.0.1");
        SetProxyField(proxy.port, std::to_string(proxy_port));
        size_t before = results.size();
        EXPECT_TRUE(test.Start(proxy, lobby.port(), "127.0.0.1", nullptr));
        std::unique_lock guard(mutex);
        EXPECT_TRUE(done.wait_for(guard, 5s, [&] { return results.size() > before; }));
        return results.back();
    };
    EXPECT_EQ(run(socks.port()), "连接到代理服务器成功!");
    std::string dead = run(test_support::FreeLoopbackPort());
    EXPECT_EQ(dead.rfind("不能连接到代理服务器!#0.", 0), 0u) << dead;
    socket->Release();
}
