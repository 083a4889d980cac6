#pragma once

// The client side of the two proxy protocols, as byte-in/byte-out state machines with
// no socket of their own: SOCKS5 (RFC 1928, the target named by domain name, RFC 1929
// user/password) and HTTP/1.1 CONNECT with Basic credentials.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace cordex {

class ProxyHandshake {
  public:
    enum class Step { kContinue, kDone, kFailed };
    struct Result {
        Step step = Step::kContinue;
        int error = 0; // a network_link error code when kFailed
    };

    virtual ~ProxyHandshake() = default;
    // The first bytes to send.
    virtual Result Start(std::vector<std::uint8_t>& outbound) = 0;
    // Consumes what it can of `inbound` and may append bytes to send. After kDone,
    // whatever is left in `inbound` is the start of the target's stream.
    virtual Result Feed(std::vector<std::uint8_t>& inbound,
                        std::vector<std::uint8_t>& outbound) = 0;
};

std::unique_ptr<ProxyHandshake> MakeSocks5Handshake(std::string host, std::uint16_t port,
                                                    std::string user, std::string password);
std::unique_ptr<ProxyHandshake> MakeHttpConnectHandshake(std::string host, std::uint16_t port,
                                                         std::string user, std::string password);

} // namespace cordex
