// The proxy protocols byte for byte, from RFC 1928, RFC 1929 and RFC 7231's CONNECT.

#include "cordex/proxy_handshake.h"
#include "network_link/link_interface.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using cordex::ProxyHandshake;
using Step = ProxyHandshake::Step;
using Bytes = std::vector<std::uint8_t>;

// Each int is cut to its low eight bits, so protocol frames can be written as number lists such as
// B({0x05, 0x00}).
Bytes B(std::initializer_list<int> values) {
    Bytes out;
    for (int v : values) {
        out.push_back(static_cast<std::uint8_t>(v));
    }
    return out;
}
// Copies the characters as raw bytes with no terminating zero, so names and HTTP text compare
// directly with out.
Bytes Text(const std::string& s) {
    return Bytes(s.begin(), s.end());
}
// a is taken by value and extended in place, so Cat(B({1}), B({2})) yields {1, 2}.
Bytes Cat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Feeds `answer` one byte at a time, as a slow proxy would.
ProxyHandshake::Result FeedSlowly(ProxyHandshake& h, const Bytes& answer, Bytes& in, Bytes& out) {
    // If answer is empty, r stays default-constructed. Otherwise r holds the first result that is
    // not kContinue, or the kContinue after the final byte.
    ProxyHandshake::Result r;
    for (std::uint8_t byte : answer) {
        in.push_back(byte);
        // in keeps growing across calls and Feed always sees the whole buffer. The handshake must
        // therefore wait on partial messages and remove only the bytes it has parsed.
        r = h.Feed(in, out);
        if (r.step != Step::kContinue) {
            break;
        }
    }
    return r;
}

TEST(Socks5Handshake, WithCredentialsNamesTheTargetByDomain) {
    auto h = cordex::MakeSocks5Handshake("game.example", 0x1F90, "ann", "pw");
    Bytes out, in;
    ASSERT_EQ(h->Start(out).step, Step::kContinue);
    EXPECT_EQ(out, B({0x05, 0x02, 0x00, 0x02})); // offers "none" and user/password
    out.clear();

    // The proxy picks method 0x02, so the next output is the RFC 1929 sub-negotiation: version 1,
    // then user "ann" prefixed by its length 3, then "pw" prefixed by 2.
    ASSERT_EQ(FeedSlowly(*h, B({0x05, 0x02}), in, out).step, Step::kContinue);
    EXPECT_EQ(out, B({0x01, 3, 'a', 'n', 'n', 2, 'p', 'w'}));
    out.clear();

    ASSERT_EQ(FeedSlowly(*h, B({0x01, 0x00}), in, out).step, Step::kContinue);
    // The CONNECT request is version 5, command 1, reserved 0 and address type 3 (domain),
    // followed by length 12 for "game.example" and then the port.
    EXPECT_EQ(out,
              Cat(Cat(B({0x05, 0x01, 0x00, 0x03, 12}), Text("game.example")), B({0x1F, 0x90})));
    out.clear();

    // Reply with a domain-name bound address, then the target's first bytes.
    const Bytes reply = Cat(Cat(B({0x05, 0x00, 0x00, 0x03, 4}), Text("prox")), B({0x04, 0x38}));
    in = Cat(reply, Text("hello"));
    // Reply and target data arrive in one Feed. The reply is 5 header bytes, 4 name bytes and 2
    // port bytes, 11 in all, and only those may be removed, leaving "hello".
    const auto result = h->Feed(in, out);
    EXPECT_EQ(result.step, Step::kDone);
    EXPECT_EQ(in, Text("hello"));
}

TEST(Socks5Handshake, WithoutCredentialsAndAnIpv4Target) {
    // Empty credentials offer only method 0x00. An IPv4 literal goes out as address type 1 with
    // four raw bytes instead of a domain.
    auto h = cordex::MakeSocks5Handshake("10.1.2.3", 443, "", "");
    Bytes out, in;
    h->Start(out);
    EXPECT_EQ(out, B({0x05, 0x01, 0x00}));
    out.clear();
    ASSERT_EQ(FeedSlowly(*h, B({0x05, 0x00}), in, out).step, Step::kContinue);
    // 443 is 0x01BB, which gives the trailing 0x01, 0xBB.
    EXPECT_EQ(out, B({0x05, 0x01, 0x00, 0x01, 10, 1, 2, 3, 0x01, 0xBB}));
    out.clear();
    // The bound address has type 1, so exactly 10 bytes complete the reply and in ends empty.
    EXPECT_EQ(FeedSlowly(*h, B({0x05, 0x00, 0x00, 0x01, 127, 0, 0, 1, 0x30, 0x39}), in, out).step,
              Step::kDone);
    EXPECT_TRUE(in.empty());
}

TEST(Socks5Handshake, RefusalsHaveDistinctCodes) {
    struct Case {
        const char* name;
        std::string user;
        std::vector<Bytes> answers;
        int error;
    };
    // With an empty user only method 0x00 is offered, so a proxy choosing 0x02 counts as an auth
    // refusal. Reply codes 0x05 and 0x04 both map to target refused, while version 4 or address
    // type 9 is a protocol error.
    const Case cases[] = {
        {"no acceptable method", "", {B({0x05, 0xFF})}, network_link::kErrorProxyAuthRefused},
        {"wants a password we lack", "", {B({0x05, 0x02})}, network_link::kErrorProxyAuthRefused},
        {"wrong password",
         "ann",
         {B({0x05, 0x02}), B({0x01, 0x01})},
         network_link::kErrorProxyAuthRefused},
        {"target refused",
         "",
         {B({0x05, 0x00}), B({0x05, 0x05, 0x00, 0x01, 0, 0, 0, 0, 0, 0})},
         network_link::kErrorProxyTargetRefused},
        {"host unreachable",
         "",
         {B({0x05, 0x00}), B({0x05, 0x04, 0x00, 0x01, 0, 0, 0, 0, 0, 0})},
         network_link::kErrorProxyTargetRefused},
        {"not SOCKS5", "", {B({0x04, 0x00})}, network_link::kErrorProxyProtocol},
        {"bad address type",
         "",
         {B({0x05, 0x00}), B({0x05, 0x00, 0x00, 0x09, 0})},
         network_link::kErrorProxyProtocol},
    };
    // Answers accumulate in in, and only the result of the final Feed is checked against the case.
    for (const Case& c : cases) {
        auto h = cordex::MakeSocks5Handshake("game.example", 80, c.user, "pw");
        Bytes out, in;
        h->Start(out);
        ProxyHandshake::Result r;
        for (const Bytes& answer : c.answers) {
            in.insert(in.end(), answer.begin(), answer.end());
            r = h->Feed(in, out);
        }
        EXPECT_EQ(r.step, Step::kFailed) << c.name;
        EXPECT_EQ(r.error, c.error) << c.name;
    }
}

// Each SOCKS5 length field is one byte and holds at most 255, so a 256-character host, user or
// password makes Start itself return kFailed.
TEST(Socks5Handshake, OverlongNamesAreRefusedBeforeSending) {
    Bytes out;
    EXPECT_EQ(cordex::MakeSocks5Handshake(std::string(256, 'h'), 80, "", "")->Start(out).step,
              Step::kFailed);
    EXPECT_EQ(cordex::MakeSocks5Handshake("h", 80, std::string(256, 'u'), "")->Start(out).step,
              Step::kFailed);
    EXPECT_EQ(cordex::MakeSocks5Handshake("h", 80, "u", std::string(256, 'p'))->Start(out).step,
              Step::kFailed);
}

TEST(HttpConnectHandshake, SendsConnectWithBasicCredentials) {
    auto h = cordex::MakeHttpConnectHandshake("game.example", 4000, "user", "pass");
    Bytes out, in;
    h->Start(out);
    EXPECT_EQ(std::string(out.begin(), out.end()), "CONNECT game.example:4000 HTTP/1.1\r\n"
                                                   "Host: game.example:4000\r\n"
                                                   "Proxy-Authorization: Basic dXNlcjpwYXNz\r\n"
                                                   "\r\n");
    out.clear();
    const Bytes answer = Text("HTTP/1.1 200 Connection established\r\nProxy-agent: x\r\n\r\n");
    EXPECT_EQ(FeedSlowly(*h, answer, in, out).step, Step::kDone);
    EXPECT_TRUE(in.empty());

    // The target's first bytes may come in the same read as the answer.
    auto again = cordex::MakeHttpConnectHandshake("game.example", 4000, "", "");
    again->Start(out);
    in = Cat(answer, Text("AB"));
    EXPECT_EQ(again->Feed(in, out).step, Step::kDone);
    EXPECT_EQ(in, Text("AB"));
}

TEST(HttpConnectHandshake, WithoutCredentialsAndAnIpv6Target) {
    // The IPv6 literal is bracketed in both the request target and Host, so its colons are not
    // read as the port separator.
    auto h = cordex::MakeHttpConnectHandshake("::1", 443, "", "");
    Bytes out;
    h->Start(out);
    EXPECT_EQ(std::string(out.begin(), out.end()),
              "CONNECT [::1]:443 HTTP/1.1\r\nHost: [::1]:443\r\n\r\n");
}

TEST(HttpConnectHandshake, StatusDecidesTheOutcome) {
    struct Case {
        std::string answer;
        Step step;
        int error;
    };
    // Both HTTP/1.0 and HTTP/1.1 are accepted. 401 and 407 mean auth refused, other failures such
    // as 403 or 502 mean target refused, and a non-HTTP line or a non-numeric status is a protocol
    // error.
    const Case cases[] = {
        {"HTTP/1.0 200 OK\r\n\r\n", Step::kDone, 0},
        {"HTTP/1.1 407 Proxy Authentication Required\r\n\r\n", Step::kFailed,
         network_link::kErrorProxyAuthRefused},
        {"HTTP/1.0 401 Unauthorized\r\n\r\n", Step::kFailed, network_link::kErrorProxyAuthRefused},
        {"HTTP/1.1 403 Forbidden\r\n\r\n", Step::kFailed, network_link::kErrorProxyTargetRefused},
        {"HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n", Step::kFailed,
         network_link::kErrorProxyTargetRefused},
        {"SSH-2.0-OpenSSH\r\n\r\n", Step::kFailed, network_link::kErrorProxyProtocol},
        {"HTTP/1.1 2x0 OK\r\n\r\n", Step::kFailed, network_link::kErrorProxyProtocol},
    };
    for (const Case& c : cases) {
        auto h = cordex::MakeHttpConnectHandshake("h", 1, "", "");
        Bytes out, in = Text(c.answer);
        h->Start(out);
        const auto r = h->Feed(in, out);
        EXPECT_EQ(r.step, c.step) << c.answer;
        EXPECT_EQ(r.error, c.error) << c.answer;
    }
}

TEST(HttpConnectHandshake, EndlessHeaderAndInjectedLinesAreRefused) {
    auto h = cordex::MakeHttpConnectHandshake("h", 1, "", "");
    // 20000 bytes with no line end must end in a protocol error instead of an ever-growing header
    // buffer.
    Bytes out, in(20000, 'a');
    h->Start(out);
    EXPECT_EQ(h->Feed(in, out).error, network_link::kErrorProxyProtocol);

    Bytes start;
    // A CR LF in the host would add a header line to the request, and a colon in the user cannot
    // be carried in Basic's user:password pair. Both therefore fail in Start.
    EXPECT_EQ(cordex::MakeHttpConnectHandshake("h\r\nX: y", 1, "", "")->Start(start).step,
              Step::kFailed);
    EXPECT_EQ(cordex::MakeHttpConnectHandshake("h", 1, "a:b", "c")->Start(start).step,
              Step::kFailed);
}

} // namespace
