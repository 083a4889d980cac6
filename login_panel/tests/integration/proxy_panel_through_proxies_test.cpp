// The proxy sub-panel's test through the real network link library and real proxies:
// tinyproxy asking for Basic credentials, right and wrong, and a port where nothing listens.

#include "login_panel/proxy/proxy_panel.h"
#include "network_link/link_library.h"
#include "platform/text/code_page.h"
#include "test_support/proxy_daemons.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>

using namespace login_panel;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// Keeps only test outcomes. Results are appended under a mutex and a condition variable wakes
// waiters, so TestFinished can arrive on another thread while the test thread waits.
class WaitingView : public ProxyPanelView {
  public:
    void ShowMessage(const platform::GbkText&, const platform::GbkText&) override {}
    void PanelClosed() override {}
    void TestStarted() override {}
    void TestFinished(const platform::GbkText& text, bool ok) override {
        std::lock_guard guard(mutex_);
        // The GBK text is turned into UTF-8 so expectations can be written as UTF-8 literals.
        results_.push_back((ok ? "ok: " : "failed: ") + text.ToUtf8());
        changed_.notify_all();
    }
    // Waits up to 10 seconds for at least count results and returns the count-th, counting from 1;
    // on timeout it returns "no result", which matches no expected text.
    std::string WaitForResult(size_t count) {
        std::unique_lock guard(mutex_);
        if (!changed_.wait_for(guard, 10s, [&] { return results_.size() >= count; })) {
            return "no result";
        }
        return results_[count - 1];
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> results_;
};

} // namespace

// One panel runs three tests in turn: the right password through an HTTP proxy demanding Basic
// credentials, a wrong password, and a port with nothing listening.
TEST(ProxyPanelThroughProxies, TestsAnHttpProxyWithItsCredentials) {
    std::string error;
    auto library = network_link::LinkLibrary::Load(CORDEX_PATH, &error);
    ASSERT_TRUE(library) << error;
    test_support::ProxyDaemon http(test_support::ProxyDaemon::Kind::kHttp, "carol", "s3cret");
    // Skips rather than fails when the proxy daemon cannot be run on this machine.
    if (http.unavailable()) {
        GTEST_SKIP() << http.error();
    }
    ASSERT_TRUE(http.running()) << http.error();
    // The lobby server the test connects to through the proxy: any listener will do.
    test_support::ProxyDaemon lobby(test_support::ProxyDaemon::Kind::kSocks5);
    ASSERT_TRUE(lobby.running()) << lobby.error();

    fs::path folder = fs::temp_directory_path() / ("proxy_panel_it_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    // The socket is created here and released by the Releaser below, not by the panel.
    network_link::LinkSocket* socket = library->CreateSocket(network_link::kKindServerSocket);
    ASSERT_NE(socket, nullptr);
    WaitingView view;
    {
        ProxyPanel panel((folder / "lobby.pxy").string(), *socket,
                         platform::SystemClock::Instance(), view);
        // No event arrives after the release, so the panel may go after it.
        struct Releaser {
            network_link::LinkSocket* socket;
            ~Releaser() { socket->Release(); }
        } releaser{socket};
        // Builds the panel's box values: an HTTP/1.1 proxy on loopback with user carol and the
        // given password and port.
        auto boxes = [&](const char* password, int port) {
            return ProxyBoxes{kProxyHttp11, "127.0.0.1", std::to_string(port), "carol", password};
        };
        // Test returning true only means the test started; its outcome arrives later through
        // WaitingView.
        ASSERT_TRUE(panel.Test(boxes("s3cret", http.port()), lobby.port(), "127.0.0.1"));
        EXPECT_EQ(view.WaitForResult(1), "ok: 连接到代理服务器成功!");
        ASSERT_TRUE(panel.Test(boxes("wrong", http.port()), lobby.port(), "127.0.0.1"));
        // rfind with position 0 is a prefix check, because the text after '#' varies.
        EXPECT_EQ(view.WaitForResult(2).rfind("failed: 不能连接到代理服务器!#", 0), 0u)
            << view.WaitForResult(2);
        // A fresh loopback port where nothing listens; the expected prefix here runs past the '#'.
        ASSERT_TRUE(panel.Test(boxes("s3cret", test_support::FreeLoopbackPort()), lobby.port(),
                               "127.0.0.1"));
        EXPECT_EQ(view.WaitForResult(3).rfind("failed: 不能连接到代理服务器!#0.", 0), 0u)
            << view.WaitForResult(3);
    }
    // Runs after the block, so the panel and socket are already gone when the folder is removed.
    fs::remove_all(folder);
}
