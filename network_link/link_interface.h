#pragma once

// The network link library as the lobby, the login panel and the room use it. The library
// (Cordex.so) is loaded by path; each loading module calls KVXStartup once, makes its
// objects with KVXInterface, releases them, and calls KVXCleanup once.
//
// The tables of operations below are fixed: their order is the library's interface, so
// new operations only ever go at the end of a table.
//
// Events arrive on the library's own event thread. Callers guard their data with their
// own locks. A handler may call any operation of its own object, Release included.

#include <cstdint>

namespace network_link {

// Kinds for KVXInterface.
inline constexpr std::int32_t kKindPlainSocket = 0x10001;  // loopback listener, accepted links
inline constexpr std::int32_t kKindServerSocket = 0x10002; // server link, optionally proxied
inline constexpr std::int32_t kKindWebRequest = 0x20001;   // one HTTP(S) GET per Request

// SetProxy types.
inline constexpr std::int32_t kProxyNone = 0;
inline constexpr std::int32_t kProxySocks5 = 1;
inline constexpr std::int32_t kProxyHttp = 2;

// Error codes: errno values (ECONNREFUSED, ETIMEDOUT, ...) or one of these.
inline constexpr std::int32_t kErrorResolve = 1001;          // the host name has no address
inline constexpr std::int32_t kErrorProxyUnreachable = 1002; // no TCP link to the proxy
inline constexpr std::int32_t kErrorProxyTargetRefused =
    1003;                                                    // the proxy could not reach the target
inline constexpr std::int32_t kErrorProxyAuthRefused = 1004; // the proxy refused the credentials
inline constexpr std::int32_t kErrorProxyProtocol = 1005;    // the proxy's answer made no sense
inline constexpr std::int32_t kErrorSendQueueFull = 1006;    // too much unsent data queued

// Web request answers that failed below HTTP: this plus libcurl's CURLcode.
inline constexpr std::int32_t kRequestTransferError = 10000;

class LinkSocket;
class LinkRequest;

// Receives a socket's events, each with the socket and a code (0 = no error).
class LinkSocketSink {
  public:
    // Data can be read with Recv. With a non-zero code nothing is to be read. The event
    // repeats while unread data remains.
    virtual void OnSocketReceive(LinkSocket* socket, std::int32_t code) = 0;
    // Every queued byte of earlier Sends has gone to the kernel.
    virtual void OnSocketSend(LinkSocket* socket, std::int32_t code) = 0;
    // A listening socket has a connection to Accept. Repeats while one is waiting.
    virtual void OnAccept(LinkSocket* socket, std::int32_t code) = 0;
    // The outcome of Connect: 0 = connected (through the proxy, if one is set).
    virtual void OnConnect(LinkSocket* socket, std::int32_t code) = 0;
    // The link ended: 0 = the peer closed it, otherwise the error.
    virtual void OnClose(LinkSocket* socket, std::int32_t code) = 0;

  protected:
    ~LinkSocketSink() = default;
};

class LinkSocket {
  public:
    // Ends the object. No event is delivered after Release returns; called from another
    // thread it waits for a handler of this socket that is running, so never call it
    // while holding a lock that this socket's handlers take.
    virtual void Release() = 0;
    virtual void SetSink(LinkSocketSink* sink) = 0;
    // Writes the local IPv4 address of a connected link (as it sits in memory, network
    // byte order); leaves `value` unchanged otherwise.
    virtual void GetLocalValue(std::int32_t& value) = 0;
    // The local address text and port of a bound or connected socket.
    virtual bool GetLocalAddress(char (&address)[256], std::uint16_t& port) = 0;
    // The object holds an open socket (connecting, connected or listening).
    virtual bool IsValid() = 0;
    // A connected link, or a listening socket: a socket is usable while both answer true,
    // and the room's relay counts as up while its listener does.
    virtual bool IsConnected() = 0;
    // Starts connecting (a host name or a numeric address); the outcome arrives as
    // OnConnect. False when it cannot even start (then no event follows).
    virtual bool Connect(std::uint16_t port, const char* address) = 0;
    virtual bool Bind(std::uint16_t port, const char* address) = 0;
    virtual bool Listen(std::int32_t backlog) = 0;
    // Takes a waiting connection into `socket`, a fresh object of this library.
    virtual bool Accept(LinkSocket& socket) = 0;
    // Closes the link; the object can Connect again.
    virtual void Close() = 0;
    // Queues one whole frame. The bytes go out in order and are never cut; what the
    // kernel does not take now is sent as soon as it can. Returns `length`, or -1.
    virtual std::int32_t Send(const void* bytes, std::int32_t length, std::int32_t flags) = 0;
    // Reads up to `capacity` bytes; 0 or less is an error (GetLastError tells which;
    // EAGAIN means nothing is waiting).
    virtual std::int32_t Recv(void* buffer, std::int32_t capacity, std::int32_t flags) = 0;
    virtual std::int32_t GetLastError() = 0;
    // Applies to the next Connect. Texts are copied.
    virtual void SetProxy(std::int32_t type, std::uint16_t port, const char* host, const char* user,
                          const char* password) = 0;
    // Non-zero when the link ended with an error; GetErrorCode gives it.
    virtual std::int32_t HasError() = 0;
    virtual std::int32_t GetErrorCode() = 0;
    // The peer's address text and port of a connected or accepted socket. An
    // implementation that cannot tell answers false.
    virtual bool GetPeerAddress(char (&address)[256], std::uint16_t& port) { return false; }

  protected:
    ~LinkSocket() = default;
};

class LinkRequestSink {
  public:
    // One answer per Request: code 0 and the body (NUL-terminated, valid only during the
    // call), or an error code (an HTTP status of 300 or more, or kRequestTransferError + the
    // transfer library's error number) with the text of the failure.
    virtual void OnResponse(LinkRequest* request, std::int32_t code, const char* text) = 0;

  protected:
    ~LinkRequestSink() = default;
};

class LinkRequest {
  public:
    // Like LinkSocket::Release: no answer is delivered after it returns.
    virtual void Release() = 0;
    virtual void SetSink(LinkRequestSink* sink) = 0;
    // Drops any request still running and makes the object ready for the next one.
    virtual void Reset() = 0;
    // Starts a GET of `address` (http:// or https://). False when the object is busy
    // (Reset first) or the address is refused; then no answer follows.
    virtual bool Request(const char* address) = 0;

  protected:
    ~LinkRequest() = default;
};

// Exported functions (C linkage) and their names for dlsym.
using StartupFunction = std::int32_t (*)();
using CleanupFunction = std::int32_t (*)();
using InterfaceFunction = void* (*)(std::int32_t kind, std::int32_t reserved);
inline constexpr char kStartupName[] = "KVXStartup";
inline constexpr char kCleanupName[] = "KVXCleanup";
inline constexpr char kInterfaceName[] = "KVXInterface";

} // namespace network_link
