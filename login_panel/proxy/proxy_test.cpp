/*
 * Runs one connection test through a proxy on a socket whose events arrive through the sink
 * methods. Start checks the record, points the socket at the proxy and connects to the lobby
 * server. The test ends through an immediate Connect failure, OnConnect, OnClose with a socket
 * error, or the timeout in Tick. Each path goes through Finish, which clears running_ and calls
 * the result handler, and every callback returns early once running_ is false. All state is
 * guarded by a recursive mutex, so the handler, or a callback raised on the same thread while the
 * lock is held, can lock it again without deadlock.
 */
#include "login_panel/proxy/proxy_test.h"

#include "login_panel/login_texts.h"

#include <cerrno>

namespace login_panel {
namespace {

constexpr uint32_t kTestSeconds = 20;

// Appends the decimal code to the prefix: a prefix ending "#0." and code 10061 give a text ending
// "#0.10061".
platform::GbkText Numbered(std::string_view prefixUtf8, int code) {
    return platform::GbkText::FromUtf8(std::string(prefixUtf8) + std::to_string(code));
}

} // namespace

ProxyTest::ProxyTest(network_link::LinkSocket& socket, const platform::Clock& clock,
                     ResultHandler onResult)
    : socket_(socket), clock_(clock), on_result_(std::move(onResult)) {}

bool ProxyTest::Start(const ProxyRecord& proxy, uint16_t serverPort, const std::string& serverHost,
                      platform::GbkText* refusal) {
    if (proxy.type != kProxySocks5 && proxy.type != kProxyHttp11) {
        if (refusal) {
            *refusal = platform::GbkText::FromUtf8("请先选择一种代理方式!");
        }
        return false;
    }
    // The port is parsed here as well as inside IsProxyComplete, so the number is at hand for
    // SetProxy.
    auto proxy_port = ProxyPortNumber(proxy);
    if (!IsProxyComplete(proxy) || !proxy_port) {
        if (refusal) {
            *refusal = platform::GbkText::FromUtf8("请填写完整的代理信息!");
        }
        return false;
    }
    std::lock_guard guard(lock_);
    // Closes any earlier attempt before the socket is reconfigured.
    socket_.Close();
    socket_.SetProxy(proxy.type, *proxy_port, proxy.host, proxy.user, proxy.password);
    // running_ is set before Connect, so a connect callback delivered during Connect is accepted.
    start_tick_ = clock_.Now();
    running_ = true;
    // An immediate failure is reported through the handler; Start still returns true because the
    // settings were tried.
    if (!socket_.Connect(serverPort, serverHost.c_str())) {
        Finish(Numbered("不能连接到代理服务器!#0.", socket_.GetLastError()), false);
    }
    return true;
}

bool ProxyTest::running() const {
    std::lock_guard guard(lock_);
    return running_;
}

void ProxyTest::Tick() {
    std::lock_guard guard(lock_);
    // The division is integer: a difference of 20999 gives 20 and the test goes on, while 21000
    // gives 21 and the test ends.
    if (running_ && platform::TicksBetween(start_tick_, clock_.Now()) / 1000 > kTestSeconds) {
        socket_.Close();
        Finish(platform::GbkText::FromUtf8("连接到代理服务器超时!"), false);
    }
}

void ProxyTest::OnConnect(network_link::LinkSocket*, int32_t code) {
    std::lock_guard guard(lock_);
    if (!running_) {
        return;
    }
    // Code 0 means the connection succeeded; the socket is closed because the test needs nothing
    // more from it.
    if (code == 0) {
        socket_.Close();
        Finish(platform::GbkText::FromUtf8("连接到代理服务器成功!"), true);
        return;
    }
    // The socket's own error code is preferred, and the callback's code is used only when that is
    // 0.
    int32_t reported = socket_.GetErrorCode();
    Finish(Numbered("不能连接到代理服务器!#0.", reported ? reported : code), false);
}

void ProxyTest::OnClose(network_link::LinkSocket*, int32_t code) {
    std::lock_guard guard(lock_);
    if (!running_) {
        return;
    }
    // A close without a socket error reports nothing; the test then waits for OnConnect or the
    // timeout.
    if (socket_.HasError()) {
        int32_t reported = socket_.GetErrorCode();
        Finish(Numbered("不能连接到代理服务器!#1.", reported ? reported : code), false);
    }
    socket_.Close();
}

// running_ is cleared first, so later callbacks and Tick ignore the finished test.
void ProxyTest::Finish(const platform::GbkText& text, bool succeeded) {
    running_ = false;
    start_tick_ = 0;
    on_result_(text, succeeded);
}

} // namespace login_panel
