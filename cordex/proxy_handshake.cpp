/*
 * Runs the client side of a SOCKS5 or HTTP CONNECT proxy handshake as a state machine that does no
 * I/O of its own. The caller calls Start once to get the opening request in `out`, then passes
 * received bytes to Feed. Feed consumes what it understands from `in`, may append a further
 * request to `out`, and returns kContinue, kDone or kFailed with a network_link error code. Bytes
 * after the proxy's final reply stay in `in`, so whatever the tunnel sends next is kept. The two
 * factories return either form behind ProxyHandshake.
 */
#include "cordex/proxy_handshake.h"

#include "cordex/resolver.h"
#include "network_link/link_interface.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cstring>
#include <netinet/in.h>
#include <string_view>

namespace cordex {
namespace {

using network_link::kErrorProxyAuthRefused;
using network_link::kErrorProxyProtocol;
using network_link::kErrorProxyTargetRefused;
using Step = ProxyHandshake::Step;
using Result = ProxyHandshake::Result;

Result Failed(int error) {
    return Result{Step::kFailed, error};
}
Result Continue() {
    return Result{Step::kContinue, 0};
}
Result Done() {
    return Result{Step::kDone, 0};
}

// Drops count bytes from the front. Every caller checks the buffered size first, so count never
// exceeds what is held.
void Consume(std::vector<std::uint8_t>& bytes, std::size_t count) {
    bytes.erase(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(count));
}

// A host text fit to be sent: no control bytes or blanks that could break a request.
bool IsPlainHost(const std::string& host) {
    // Any byte up to 0x20 (controls and space) or equal to 0x7F fails the check, as does empty
    // text. Bytes above 0x7F pass.
    return !host.empty() && std::none_of(host.begin(), host.end(), [](char c) {
        return static_cast<unsigned char>(c) <= 0x20 || c == 0x7F;
    });
}

class Socks5Handshake : public ProxyHandshake {
  public:
    Socks5Handshake(std::string host, std::uint16_t port, std::string user, std::string password)
        : host_(std::move(host)), port_(port), user_(std::move(user)),
          password_(std::move(password)) {}

    // Host, user and password must each fit a one-byte length later on, hence the 255 limit. The
    // greeting offers method 0x00 alone, or 0x00 and 0x02 when a user name is set.
    Result Start(std::vector<std::uint8_t>& out) override {
        if (!IsPlainHost(host_) || host_.size() > 255 || user_.size() > 255 ||
            password_.size() > 255) {
            return Failed(kErrorProxyProtocol);
        }
        if (user_.empty()) {
            out.insert(out.end(), {0x05, 0x01, 0x00});
        } else {
            out.insert(out.end(), {0x05, 0x02, 0x00, 0x02});
        }
        state_ = State::kMethod;
        return Continue();
    }

    // Each case returns, so one call handles at most one proxy reply. Feed before Start, or after
    // kDone, reaches the default case and fails with kErrorProxyProtocol.
    Result Feed(std::vector<std::uint8_t>& in, std::vector<std::uint8_t>& out) override {
        for (;;) {
            switch (state_) {
            case State::kMethod: {
                if (in.size() < 2) {
                    return Continue();
                }
                // The method reply is two bytes: the version, which must be 5, then the chosen
                // method.
                const std::uint8_t version = in[0], method = in[1];
                Consume(in, 2);
                if (version != 0x05) {
                    return Failed(kErrorProxyProtocol);
                }
                if (method == 0x00) {
                    SendConnect(out);
                } else if (method == 0x02 && !user_.empty()) {
                    SendCredentials(out);
                } else if (method == 0xFF || method == 0x02) {
                    return Failed(kErrorProxyAuthRefused);
                } else {
                    return Failed(kErrorProxyProtocol);
                }
                return Continue();
            }
            case State::kAuth: {
                if (in.size() < 2) {
                    return Continue();
                }
                // Only the status byte in[1] decides. Zero means the credentials were accepted,
                // and the connect request then goes out.
                const std::uint8_t status = in[1];
                Consume(in, 2);
                if (status != 0x00) {
                    return Failed(kErrorProxyAuthRefused);
                }
                SendConnect(out);
                return Continue();
            }
            case State::kReply: {
                // Five bytes are needed before the reply's length is known: version, reply code, a
                // third byte, the address type in[3] and, for a name, its length in in[4].
                if (in.size() < 5) {
                    return Continue();
                }
                if (in[0] != 0x05) {
                    return Failed(kErrorProxyProtocol);
                }
                if (in[1] != 0x00) {
                    return Failed(kErrorProxyTargetRefused);
                }
                std::size_t address_length;
                switch (in[3]) {
                case 0x01:
                    address_length = 4;
                    break;
                case 0x04:
                    address_length = 16;
                    break;
                case 0x03:
                    address_length = 1 + in[4];
                    break;
                default:
                    return Failed(kErrorProxyProtocol);
                }
                // The reply is four header bytes, the address and two port bytes. An IPv4 reply is
                // 4 + 4 + 2 = 10 bytes; a 9-character name gives 4 + 10 + 2 = 16.
                const std::size_t total = 4 + address_length + 2;
                if (in.size() < total) {
                    return Continue();
                }
                // Only the reply is consumed; anything after it already belongs to the tunnel.
                Consume(in, total);
                state_ = State::kDone;
                return Done();
            }
            default:
                return Failed(kErrorProxyProtocol);
            }
        }
    }

  private:
    enum class State { kIdle, kMethod, kAuth, kReply, kDone };

    // The user name and password each follow a one-byte length, within the 255 limit Start
    // checked.
    void SendCredentials(std::vector<std::uint8_t>& out) {
        out.push_back(0x01);
        out.push_back(static_cast<std::uint8_t>(user_.size()));
        out.insert(out.end(), user_.begin(), user_.end());
        out.push_back(static_cast<std::uint8_t>(password_.size()));
        out.insert(out.end(), password_.begin(), password_.end());
        state_ = State::kAuth;
    }

    // A host that ParseNumeric reads as an address is sent as 4 or 16 raw bytes, with type 0x01 or
    // 0x04. Any other host is sent as a name with a one-byte length and type 0x03.
    void SendConnect(std::vector<std::uint8_t>& out) {
        out.insert(out.end(), {0x05, 0x01, 0x00});
        Resolver::Address numeric;
        if (Resolver::ParseNumeric(host_, port_, numeric)) {
            if (numeric.storage.ss_family == AF_INET) {
                const auto* v4 = reinterpret_cast<const sockaddr_in*>(&numeric.storage);
                // sin_addr already holds the address in network order, so its bytes are copied as
                // they are.
                const auto* bytes = reinterpret_cast<const std::uint8_t*>(&v4->sin_addr);
                out.push_back(0x01);
                out.insert(out.end(), bytes, bytes + 4);
            } else {
                const auto* v6 = reinterpret_cast<const sockaddr_in6*>(&numeric.storage);
                const auto* bytes = reinterpret_cast<const std::uint8_t*>(&v6->sin6_addr);
                out.push_back(0x04);
                out.insert(out.end(), bytes, bytes + 16);
            }
        } else {
            out.push_back(0x03);
            out.push_back(static_cast<std::uint8_t>(host_.size()));
            out.insert(out.end(), host_.begin(), host_.end());
        }
        // The port goes high byte first: 8080 (0x1F90) is sent as 0x1F, 0x90.
        out.push_back(static_cast<std::uint8_t>(port_ >> 8));
        out.push_back(static_cast<std::uint8_t>(port_));
        state_ = State::kReply;
    }

    std::string host_;
    std::uint16_t port_;
    std::string user_;
    std::string password_;
    State state_ = State::kIdle;
};

// Encodes each three bytes as four alphabet characters. A final one or two bytes are padded with
// "==" or "=". For example, "ab" gives "YWI=", and empty text gives an empty string.
std::string Base64(std::string_view text) {
    static const char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::size_t i = 0;
    for (; i + 2 < text.size(); i += 3) {
        const std::uint32_t v = (static_cast<std::uint8_t>(text[i]) << 16) |
                                (static_cast<std::uint8_t>(text[i + 1]) << 8) |
                                static_cast<std::uint8_t>(text[i + 2]);
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    if (i + 1 == text.size()) {
        const std::uint32_t v = static_cast<std::uint8_t>(text[i]) << 16;
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += "==";
    } else if (i + 2 == text.size()) {
        const std::uint32_t v = (static_cast<std::uint8_t>(text[i]) << 16) |
                                (static_cast<std::uint8_t>(text[i + 1]) << 8);
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

class HttpConnectHandshake : public ProxyHandshake {
  public:
    HttpConnectHandshake(std::string host, std::uint16_t port, std::string user,
                         std::string password)
        : host_(std::move(host)), port_(port), user_(std::move(user)),
          password_(std::move(password)) {}

    Result Start(std::vector<std::uint8_t>& out) override {
        // A colon in the user name is refused because Basic credentials are split at the first
        // colon; the password may still hold colons.
        if (!IsPlainHost(host_) ||
            std::any_of(user_.begin(), user_.end(), [](char c) { return c == ':'; })) {
            return Failed(kErrorProxyProtocol);
        }
        // A host containing a colon is an IPv6 address and is bracketed: "::1" with port 443 gives
        // "[::1]:443".
        const std::string authority =
            (host_.find(':') != std::string::npos ? "[" + host_ + "]" : host_) + ":" +
            std::to_string(port_);
        // The same authority goes into both the request line and the Host header. The blank line
        // appended below ends the request.
        std::string request = "CONNECT " + authority + " HTTP/1.1\r\nHost: " + authority + "\r\n";
        if (!user_.empty()) {
            request += "Proxy-Authorization: Basic " + Base64(user_ + ":" + password_) + "\r\n";
        }
        request += "\r\n";
        out.insert(out.end(), request.begin(), request.end());
        return Continue();
    }

    Result Feed(std::vector<std::uint8_t>& in, std::vector<std::uint8_t>&) override {
        static constexpr std::string_view kEnd = "\r\n\r\n";
        // Waits for the blank line that ends the response head. Until it arrives, more than
        // kMaxHeader buffered bytes fail the handshake rather than letting the buffer grow without
        // limit.
        const auto end = std::search(in.begin(), in.end(), kEnd.begin(), kEnd.end());
        if (end == in.end()) {
            return in.size() > kMaxHeader ? Failed(kErrorProxyProtocol) : Continue();
        }
        // The head excludes the terminator. The terminator is consumed along with the head,
        // leaving later bytes in `in` for the tunnel.
        const std::string head(in.begin(), end);
        Consume(in, static_cast<std::size_t>(end - in.begin()) + kEnd.size());
        // "HTTP/1.x NNN reason"
        if (head.size() < 12 || head.compare(0, 7, "HTTP/1.") != 0 || head[8] != ' ') {
            return Failed(kErrorProxyProtocol);
        }
        // Characters 9 to 11 must be digits: "HTTP/1.1 407 Proxy Authentication Required" gives
        // status 407.
        int status = 0;
        for (int i = 9; i < 12; ++i) {
            if (head[i] < '0' || head[i] > '9') {
                return Failed(kErrorProxyProtocol);
            }
            status = status * 10 + (head[i] - '0');
        }
        // Any 2xx status completes the tunnel.
        if (status >= 200 && status < 300) {
            return Done();
        }
        // Before the tunnel exists only the proxy can ask for credentials; some proxies
        // (tinyproxy) answer wrong ones with 401 rather than 407.
        const bool credentials = status == 407 || status == 401;
        return Failed(credentials ? kErrorProxyAuthRefused : kErrorProxyTargetRefused);
    }

  private:
    // Caps the bytes buffered while Feed looks for the end of the response head.
    static constexpr std::size_t kMaxHeader = 16384;

    std::string host_;
    std::uint16_t port_;
    std::string user_;
    std::string password_;
};

} // namespace

// Each factory gives the caller sole ownership of a new handshake. The host and credentials are
// moved in and kept for Start and Feed.
std::unique_ptr<ProxyHandshake> MakeSocks5Handshake(std::string host, std::uint16_t port,
                                                    std::string user, std::string password) {
    return std::make_unique<Socks5Handshake>(std::move(host), port, std::move(user),
                                             std::move(password));
}

std::unique_ptr<ProxyHandshake> MakeHttpConnectHandshake(std::string host, std::uint16_t port,
                                                         std::string user, std::string password) {
    return std::make_unique<HttpConnectHandshake>(std::move(host), port, std::move(user),
                                                  std::move(password));
}

} // namespace cordex
