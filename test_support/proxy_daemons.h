#pragma once

// Real proxies for tests: dante-server as a SOCKS5 proxy and tinyproxy as an HTTP proxy
// (CONNECT, optionally with Basic authentication), each started on a free port of
// 127.0.0.1 with a configuration of its own in a scratch folder and stopped (its process
// group, by id) when the object goes.

#include <string>
#include <sys/types.h>

namespace test_support {

class ProxyDaemon {
  public:
    enum class Kind { kSocks5, kHttp };

    // Starts the daemon; check running() (false when the program is missing or never
    // listened; `error` tells why).
    ProxyDaemon(Kind kind, std::string user = {}, std::string password = {});
    ~ProxyDaemon();
    ProxyDaemon(const ProxyDaemon&) = delete;
    ProxyDaemon& operator=(const ProxyDaemon&) = delete;

    bool running() const { return pid_ > 0; }
    int port() const { return port_; }
    const std::string& error() const { return error_; }
    const std::string& folder() const { return folder_; }

  private:
    bool Start(Kind kind, const std::string& user, const std::string& password);

    pid_t pid_ = -1;
    int port_ = 0;
    std::string folder_;
    std::string error_;
};

// A TCP port of 127.0.0.1 that was free a moment ago.
int FreeLoopbackPort();
// Waits up to `milliseconds` for something to accept connections on 127.0.0.1:port.
bool WaitForLoopbackPort(int port, int milliseconds);

} // namespace test_support
