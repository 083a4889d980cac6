#pragma once

// Real proxies for tests: dante-server as a SOCKS5 proxy, open or asking for a user name
// and password, and tinyproxy as an HTTP proxy (CONNECT, optionally with Basic
// authentication), each started on a free port of 127.0.0.1 with a configuration of its
// own in a scratch folder and stopped (its process group, by id) when the object goes.
//
// dante checks SOCKS5 credentials against the system's accounts, so the daemon that asks
// for them runs in a mount namespace of its own over account files made for the test
// (see PrivateAccounts). That needs root; elsewhere the daemon reports unavailable() and
// the tests using it skip.

#include <string>
#include <sys/types.h>
#include <vector>

namespace test_support {

class ProxyDaemon {
  public:
    enum class Kind { kSocks5, kSocks5WithCredentials, kHttp };

    // Starts the daemon; check running() (false when the program is missing or never
    // listened; `error` tells why). kSocks5WithCredentials and kHttp ask for `user` and
    // `password` when `user` is given; kSocks5WithCredentials requires them.
    ProxyDaemon(Kind kind, std::string user = {}, std::string password = {});
    ~ProxyDaemon();
    ProxyDaemon(const ProxyDaemon&) = delete;
    ProxyDaemon& operator=(const ProxyDaemon&) = delete;

    bool running() const { return pid_ > 0; }
    // True when this machine cannot host the kind at all (error() says why): a reason to
    // skip, not a fault.
    bool unavailable() const { return unavailable_; }
    int port() const { return port_; }
    const std::string& error() const { return error_; }
    const std::string& folder() const { return folder_; }

  private:
    bool Start(Kind kind, const std::string& user, const std::string& password);
    std::vector<std::string> DanteCommand(const std::string& method);
    std::vector<std::string> DanteWithCredentialsCommand(const std::string& user,
                                                         const std::string& password);
    std::vector<std::string> TinyproxyCommand(const std::string& user, const std::string& password);

    pid_t pid_ = -1;
    bool unavailable_ = false;
    int port_ = 0;
    std::string folder_;
    std::string error_;
};

// A TCP port of 127.0.0.1 that was free a moment ago.
int FreeLoopbackPort();
// Waits up to `milliseconds` for something to accept connections on 127.0.0.1:port.
bool WaitForLoopbackPort(int port, int milliseconds);

} // namespace test_support
