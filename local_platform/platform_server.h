#pragma once

#include "local_platform/accounts.h"
#include "local_platform/auth_session.h"
#include "local_platform/http_site.h"
#include "local_platform/pushed_files.h"

#include "channel/channel_keys.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace local_platform {

struct ServerOptions {
    std::string data_folder;
    int auth_port = -1; // -1: the data folder's setting; 0: any free port
    int http_port = -1;
    // Where the room servers listen, by room id: the catalogue pushed at login names these
    // ports instead of its own.
    std::map<int32_t, uint16_t> room_ports;
    std::function<void(const std::string&)> log; // defaults to stderr
};

// The local platform's servers on loopback: authentication and the web side, run by one
// poll loop until Stop.
class PlatformServer {
  public:
    explicit PlatformServer(ServerOptions options);
    ~PlatformServer();
    PlatformServer(const PlatformServer&) = delete;
    PlatformServer& operator=(const PlatformServer&) = delete;

    // Reads the data folder and opens the listeners; false with `error` set on failure.
    bool Open(std::string* error);
    uint16_t authPort() const { return auth_port_; }
    uint16_t httpPort() const { return http_port_; }
    const channel::ChannelKeys& keys() const { return keys_; }

    // Serves until Stop is called (from any thread or a signal handler).
    void Run();
    void Stop();

  private:
    class Loop;
    ServerOptions options_;
    Accounts accounts_;
    PushedFiles pushed_;
    AuthSettings auth_settings_;
    channel::ChannelKeys keys_;
    uint16_t auth_port_ = 0;
    uint16_t http_port_ = 0;
    std::unique_ptr<Loop> loop_;
};

} // namespace local_platform
