/*
 * Tests the proxy test that tries a connection to the lobby server through the configured proxy
 * settings. The fixture gives it a fake socket and a manual clock, and collects every reported
 * text as UTF-8 so that results can be compared whole. Each test starts it, then drives it by
 * calling OnConnect or by advancing the clock and calling Tick.
 */
#include "login_panel/proxy/proxy_test.h"

#include "fake_link_socket.h"
#include "platform/text/code_page.h"

#include <gtest/gtest.h>

using namespace login_panel;

namespace {

struct ProxyTestFixture : ::testing::Test {
    ProxyRecord Socks(const char* port = "1080") {
        ProxyRecord proxy;
        proxy.type = kProxySocks5;
        SetProxyField(proxy.host, "127.0.0.1");
        SetProxyField(proxy.port, port);
        return proxy;
    }
    login_test::FakeLinkSocket socket;
    // Starting at 5000 rather than 0 shows that the timeout counts from Start, not from zero.
    platform::ManualClock clock{5000};
    std::vector<std::string> results;
    ProxyTest test{socket, clock, [this](const platform::GbkText& text, bool) {
                       results.push_back(text.ToUtf8());
                   }};
};

} // namespace

TEST_F(ProxyTestFixture, SettingsThatCannotBeTriedAreRefusedWithTheirTexts) {
    platform::GbkText refusal;
    EXPECT_FALSE(test.Start(ProxyRecord{}, 17001, "127.0.0.1", &refusal));
    EXPECT_EQ(refusal.ToUtf8(), "请先选择一种代理方式!");
    EXPECT_FALSE(test.Start(Socks("65536"), 17001, "127.0.0.1", &refusal));
    EXPECT_EQ(refusal.ToUtf8(), "请填写完整的代理信息!");
    // Refused settings never reach the socket.
    EXPECT_TRUE(socket.connects.empty());
}

TEST_F(ProxyTestFixture, ConnectsThroughTheProxyToTheLobbyServer) {
    ASSERT_TRUE(test.Start(Socks(), 17001, "lobby.host", nullptr));
    EXPECT_EQ(socket.proxy_type, kProxySocks5);
    EXPECT_EQ(socket.proxy_port, 1080);
    // The socket is given the proxy, while the connect names the lobby server and its port.
    EXPECT_EQ(socket.connects.back(), "lobby.host:17001");
    test.OnConnect(&socket, 0);
    EXPECT_EQ(results, std::vector<std::string>{"连接到代理服务器成功!"});
    EXPECT_FALSE(test.running());
}

TEST_F(ProxyTestFixture, AFailedConnectReportsItsCode) {
    ASSERT_TRUE(test.Start(Socks(), 17001, "h", nullptr));
    test.OnConnect(&socket, 1002);
    EXPECT_EQ(results, std::vector<std::string>{"不能连接到代理服务器!#0.1002"});
}

TEST_F(ProxyTestFixture, AProxyThatNeverAnswersTimesOutAfterTwentyWholeSeconds) {
    ASSERT_TRUE(test.Start(Socks(), 17001, "h", nullptr));
    // 20999 ms after Start gives nothing; the timeout text appears at exactly 21000 ms.
    clock.Advance(20999);
    test.Tick();
    EXPECT_TRUE(results.empty());
    clock.Advance(1);
    test.Tick();
    EXPECT_EQ(results, std::vector<std::string>{"连接到代理服务器超时!"});
    test.OnConnect(&socket, 0); // a late answer after the result says nothing more
    EXPECT_EQ(results.size(), 1u);
}
