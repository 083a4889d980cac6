#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <vector>

namespace cordex {

// Looks host names up on a thread of its own, so a slow name server never stalls the
// event thread. Callbacks run on the resolver's thread; they post on to the reactor.
class Resolver {
  public:
    struct Address {
        sockaddr_storage storage{};
        socklen_t length = 0;
    };
    // The addresses in the order to try them, or an empty list and the error code.
    using Callback = std::function<void(std::vector<Address>, int error)>;

    Resolver();
    ~Resolver();
    Resolver(const Resolver&) = delete;
    Resolver& operator=(const Resolver&) = delete;

    void Resolve(std::string host, std::uint16_t port, Callback callback);
    // Finishes the lookup that is running (if any) and drops the rest.
    void Stop();

    // Numeric IPv4 or IPv6 text without a lookup; false when `host` is a name.
    static bool ParseNumeric(const std::string& host, std::uint16_t port, Address& out);

  private:
    struct Job {
        std::string host;
        std::uint16_t port;
        Callback callback;
    };
    void Run();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace cordex
