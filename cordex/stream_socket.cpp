/*
 * Implements one TCP link that can connect, optionally through a SOCKS5 or HTTP CONNECT proxy, or
 * bind, listen and accept. Connect parses or resolves the first hop, ConnectNextAddressLocked
 * tries the addresses in order, HandleEvents sees the TCP result, and TcpConnectedLocked either
 * brings the link up or runs a ProxyHandshake until LinkUpLocked. Every state change happens under
 * mutex_ and only queues events in a PendingList; Fire delivers them to the sink after mutex_ is
 * released, holding dispatch_mutex_ so that Release from another thread can wait. generation_ is
 * raised by each connect, bind, adopt and close, so stale timers, look-ups and posted events are
 * discarded.
 */
#include "cordex/stream_socket.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace cordex {
namespace {

using network_link::kErrorProxyProtocol;
using network_link::kErrorProxyUnreachable;
using network_link::kErrorSendQueueFull;

// Unsent data above this is refused rather than queued without end.
constexpr std::size_t kMaxQueuedBytes = 64u << 20;
// A proxy answer longer than this is read over several events, since level-triggered epoll keeps
// reporting unread bytes.
constexpr std::size_t kReadChunk = 4096;

// Returns the socket's pending error, which SO_ERROR also clears, 0 when there is none, or errno
// when the query itself fails.
int SocketError(int fd) {
    int error = 0;
    socklen_t length = sizeof error;
    if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0) {
        return errno;
    }
    return error;
}

void SetNoDelay(int fd) {
    // Frames are small and each is one whole message: do not hold them back.
    const int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

} // namespace

StreamSocket::StreamSocket(Runtime& runtime, bool allow_proxy)
    : runtime_(runtime), allow_proxy_(allow_proxy) {}

// CloseLocked unregisters the descriptor and cancels the connect timer, so neither outlives the
// object.
StreamSocket::~StreamSocket() {
    std::lock_guard lock(mutex_);
    CloseLocked();
}

// ---- operations ----

void StreamSocket::Release() {
    {
        // From another thread wait for a running handler; on the event thread the
        // handler running is the caller itself (or belongs to another object).
        std::unique_lock<std::mutex> dispatch(dispatch_mutex_, std::defer_lock);
        // Waiting on dispatch_mutex_ means no sink callback is running when the sink is cleared.
        // On the event thread the wait is skipped, because a sink calling Release from inside its
        // callback would block on the non-recursive mutex that Fire holds.
        if (!runtime_.reactor().InLoopThread()) {
            dispatch.lock();
        }
        std::lock_guard lock(mutex_);
        released_ = true;
        sink_ = nullptr;
        // Raising the generation makes every posted event, timer and look-up result already in
        // flight for this socket drop itself.
        ++generation_;
        CloseLocked();
    }
    // Called after mutex_ is released because Forget may drop the last shared_ptr, and the
    // destructor locks mutex_; nothing may touch `this` afterwards.
    runtime_.Forget(this);
}

// Used by the runtime at cleanup, after it has already dropped its own map entry, so there is no
// Forget and no wait for dispatch.
void StreamSocket::Shutdown() {
    std::lock_guard lock(mutex_);
    released_ = true;
    sink_ = nullptr;
    ++generation_;
    CloseLocked();
}

void StreamSocket::SetSink(network_link::LinkSocketSink* sink) {
    std::lock_guard lock(mutex_);
    sink_ = sink;
}

// Only IPv4 is reported, copied in network byte order; in any other case `value` is left
// untouched.
void StreamSocket::GetLocalValue(std::int32_t& value) {
    std::lock_guard lock(mutex_);
    if (state_ != State::kConnected) {
        return;
    }
    sockaddr_storage local{};
    socklen_t length = sizeof local;
    if (getsockname(fd_, reinterpret_cast<sockaddr*>(&local), &length) == 0 &&
        local.ss_family == AF_INET) {
        const auto* v4 = reinterpret_cast<const sockaddr_in*>(&local);
        std::memcpy(&value, &v4->sin_addr, sizeof value);
    }
}

bool StreamSocket::GetLocalAddress(char (&address)[256], std::uint16_t& port) {
    return SocketAddress(address, port, false);
}

bool StreamSocket::GetPeerAddress(char (&address)[256], std::uint16_t& port) {
    return SocketAddress(address, port, true);
}

bool StreamSocket::SocketAddress(char (&address)[256], std::uint16_t& port, bool peer) {
    std::lock_guard lock(mutex_);
    if (fd_ < 0) {
        last_error_ = ENOTCONN;
        return false;
    }
    sockaddr_storage name{};
    socklen_t length = sizeof name;
    int got = peer ? getpeername(fd_, reinterpret_cast<sockaddr*>(&name), &length)
                   : getsockname(fd_, reinterpret_cast<sockaddr*>(&name), &length);
    if (got != 0) {
        last_error_ = errno;
        return false;
    }
    const void* raw;
    if (name.ss_family == AF_INET) {
        const auto* v4 = reinterpret_cast<const sockaddr_in*>(&name);
        raw = &v4->sin_addr;
        port = ntohs(v4->sin_port);
    } else {
        const auto* v6 = reinterpret_cast<const sockaddr_in6*>(&name);
        raw = &v6->sin6_addr;
        port = ntohs(v6->sin6_port);
    }
    return inet_ntop(name.ss_family, raw, address, sizeof address) != nullptr;
}

bool StreamSocket::IsValid() {
    std::lock_guard lock(mutex_);
    // While resolving there is no descriptor yet, but the connect is in progress, so the socket
    // still counts as valid.
    return fd_ >= 0 || state_ == State::kResolving;
}

bool StreamSocket::IsConnected() {
    std::lock_guard lock(mutex_);
    return state_ == State::kConnected || state_ == State::kListening;
}

void StreamSocket::SetProxy(std::int32_t type, std::uint16_t port, const char* host,
                            const char* user, const char* password) {
    std::lock_guard lock(mutex_);
    // Unknown proxy types become kProxyNone, and null strings become empty; the settings apply
    // from the next Connect.
    proxy_type_ = (type == network_link::kProxySocks5 || type == network_link::kProxyHttp)
                      ? type
                      : network_link::kProxyNone;
    proxy_port_ = port;
    proxy_host_ = host ? host : "";
    proxy_user_ = user ? user : "";
    proxy_password_ = password ? password : "";
}

bool StreamSocket::UsesProxy() const {
    return allow_proxy_ && proxy_type_ != network_link::kProxyNone;
}

bool StreamSocket::Connect(std::uint16_t port, const char* address) {
    PendingList pending;
    std::uint64_t generation;
    {
        std::lock_guard lock(mutex_);
        if (state_ != State::kIdle) {
            last_error_ = state_ == State::kConnected ? EISCONN : EALREADY;
            return false;
        }
        // With a proxy in use, an empty proxy host is rejected up front rather than failing later
        // in the look-up.
        if (address == nullptr || *address == '\0' || (UsesProxy() && proxy_host_.empty())) {
            last_error_ = EINVAL;
            return false;
        }
        generation = ++generation_;
        has_error_ = false;
        error_code_ = 0;
        target_host_ = address;
        target_port_ = port;
        // Through a proxy, the first hop dialed is the proxy; the target's name only reaches the
        // proxy in the handshake, so it is never resolved locally.
        const std::string& hop_host = UsesProxy() ? proxy_host_ : target_host_;
        const std::uint16_t hop_port = UsesProxy() ? proxy_port_ : target_port_;
        state_ = State::kResolving;
        std::weak_ptr<StreamSocket> weak = weak_from_this();
        // One timer covers look-up, TCP connect and proxy handshake together; LinkUpLocked or
        // CloseLocked cancels it.
        timer_ = runtime_.reactor().AddTimer(runtime_.connect_timeout(), [weak, generation] {
            if (auto self = weak.lock()) {
                self->OnConnectTimeout(generation);
            }
        });
        Resolver::Address numeric;
        // Numeric text skips the resolver and connects right away under the lock; an immediate
        // failure lands in `pending`.
        if (Resolver::ParseNumeric(hop_host, hop_port, numeric)) {
            addresses_ = {numeric};
            next_address_ = 0;
            ConnectNextAddressLocked(pending);
        } else {
            Reactor& reactor = runtime_.reactor();
            runtime_.resolver().Resolve(
                hop_host, hop_port,
                [weak, generation, &reactor](std::vector<Resolver::Address> found, int error) {
                    reactor.Post([weak, generation, found = std::move(found), error]() mutable {
                        if (auto self = weak.lock()) {
                            self->OnResolved(generation, std::move(found), error);
                        }
                    });
                });
        }
    }
    // An immediate failure still arrives as an event, from the event thread.
    for (const Pending& p : pending) {
        // Connect has already returned true to its caller by the time the sink hears of an
        // immediate failure, and it hears of it on the event thread.
        FireLater(p, generation);
    }
    return true;
}

bool StreamSocket::Bind(std::uint16_t port, const char* address) {
    std::lock_guard lock(mutex_);
    if (fd_ >= 0 || state_ != State::kIdle) {
        last_error_ = EINVAL;
        return false;
    }
    Resolver::Address local;
    // A null or empty address binds all IPv4 interfaces; names are refused because only numeric
    // text is parsed.
    const std::string host = (address && *address) ? address : "0.0.0.0";
    if (!Resolver::ParseNumeric(host, port, local)) {
        last_error_ = EINVAL;
        return false;
    }
    const int fd = socket(local.storage.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        last_error_ = errno;
        return false;
    }
    const int on = 1;
    // Allows the port to be bound again while older connections on it are still in TIME_WAIT.
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (bind(fd, reinterpret_cast<const sockaddr*>(&local.storage), local.length) != 0) {
        last_error_ = errno;
        close(fd);
        return false;
    }
    ++generation_;
    fd_ = fd;
    state_ = State::kBound;
    return true;
}

bool StreamSocket::Listen(std::int32_t backlog) {
    std::lock_guard lock(mutex_);
    if (state_ != State::kBound) {
        last_error_ = EINVAL;
        return false;
    }
    // A backlog of zero or less becomes 5.
    if (listen(fd_, backlog > 0 ? backlog : 5) != 0) {
        last_error_ = errno;
        return false;
    }
    state_ = State::kListening;
    token_ = runtime_.reactor().Register(fd_, EPOLLIN, weak_from_this());
    return token_ != 0;
}

bool StreamSocket::Accept(network_link::LinkSocket& socket) {
    int fd;
    {
        std::lock_guard lock(mutex_);
        if (state_ != State::kListening) {
            last_error_ = EINVAL;
            return false;
        }
        // Accepted under this socket's lock, which is released before the target's lock is taken,
        // so two socket mutexes are never held together.
        fd = accept4(fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            last_error_ = errno;
            return false;
        }
    }
    // Every LinkSocket of this library is a StreamSocket.
    auto& target = static_cast<StreamSocket&>(socket);
    // A socket cannot adopt into itself; if adoption fails the new descriptor is closed here,
    // since nothing else owns it.
    if (&target == this || !target.AdoptAccepted(fd)) {
        close(fd);
        std::lock_guard lock(mutex_);
        last_error_ = EINVAL;
        return false;
    }
    return true;
}

bool StreamSocket::AdoptAccepted(int fd) {
    std::lock_guard lock(mutex_);
    // The target must be idle with no descriptor, for example a freshly made socket or one that
    // has been closed.
    if (state_ != State::kIdle || fd_ >= 0) {
        return false;
    }
    ++generation_;
    SetNoDelay(fd);
    fd_ = fd;
    has_error_ = false;
    error_code_ = 0;
    state_ = State::kConnected;
    token_ = runtime_.reactor().Register(fd_, EPOLLIN | EPOLLRDHUP, weak_from_this());
    // On registration failure fd_ is reset but the descriptor is left open for Accept to close.
    if (token_ == 0) {
        fd_ = -1;
        state_ = State::kIdle;
        return false;
    }
    return true;
}

void StreamSocket::Close() {
    std::lock_guard lock(mutex_);
    ++generation_;
    CloseLocked();
}

std::int32_t StreamSocket::Send(const void* bytes, std::int32_t length, std::int32_t) {
    if (length < 0 || (length > 0 && bytes == nullptr)) {
        std::lock_guard lock(mutex_);
        last_error_ = EINVAL;
        return -1;
    }
    std::lock_guard lock(mutex_);
    if (state_ != State::kConnected) {
        last_error_ = ENOTCONN;
        return -1;
    }
    const auto* data = static_cast<const std::uint8_t*>(bytes);
    std::size_t sent = 0;
    // A direct send is tried only when nothing is queued; otherwise the new bytes go behind the
    // queue to keep the stream in order.
    if (out_.Empty()) {
        // MSG_NOSIGNAL turns a broken connection into an EPIPE error instead of a SIGPIPE.
        const ssize_t n = send(fd_, data, static_cast<std::size_t>(length), MSG_NOSIGNAL);
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
            // The end of the link itself is reported by the event thread.
            last_error_ = errno;
            return -1;
        }
        sent = n > 0 ? static_cast<std::size_t>(n) : 0;
    }
    const std::size_t rest = static_cast<std::size_t>(length) - sent;
    if (rest == 0) {
        return length;
    }
    // For example, with 63 MiB unsent and a 2 MiB frame of which nothing went out, the frame is
    // refused with kErrorSendQueueFull.
    if (out_.Unsent() + rest > kMaxQueuedBytes) {
        if (sent == 0) {
            last_error_ = kErrorSendQueueFull;
            return -1;
        }
        // Part of the frame is already out: the rest must follow or the stream is
        // corrupt, so it is queued over the limit.
    }
    const bool was_empty = out_.Empty();
    out_.Append(data + sent, rest);
    // A queue that already held data already has EPOLLOUT in its watch set.
    if (was_empty) {
        WatchLocked();
    }
    // The whole length is reported as taken once the rest is queued; FlushLocked sends it later.
    return length;
}

std::int32_t StreamSocket::Recv(void* buffer, std::int32_t capacity, std::int32_t) {
    std::lock_guard lock(mutex_);
    if (capacity <= 0 || buffer == nullptr) {
        last_error_ = EINVAL;
        return -1;
    }
    // Bytes that came with the proxy's answer are served first, before the kernel buffer, and even
    // after the link has left kConnected.
    if (!prefetched_.empty()) {
        const std::size_t n = std::min(prefetched_.size(), static_cast<std::size_t>(capacity));
        std::memcpy(buffer, prefetched_.data(), n);
        prefetched_.erase(prefetched_.begin(),
                          prefetched_.begin() + static_cast<std::ptrdiff_t>(n));
        return static_cast<std::int32_t>(n);
    }
    if (state_ != State::kConnected) {
        last_error_ = ENOTCONN;
        return -1;
    }
    // A return of 0 means the peer closed the link.
    const ssize_t n = recv(fd_, buffer, static_cast<std::size_t>(capacity), MSG_DONTWAIT);
    if (n < 0) {
        last_error_ = errno;
        return -1;
    }
    if (n == 0) {
        last_error_ = 0; // the peer closed; OnClose follows
    }
    return static_cast<std::int32_t>(n);
}

std::int32_t StreamSocket::GetLastError() {
    std::lock_guard lock(mutex_);
    return last_error_;
}

std::int32_t StreamSocket::HasError() {
    std::lock_guard lock(mutex_);
    return has_error_ ? 1 : 0;
}

std::int32_t StreamSocket::GetErrorCode() {
    std::lock_guard lock(mutex_);
    return error_code_;
}

// ---- state changes (mutex_ held) ----

void StreamSocket::CloseLocked() {
    // Unregistered before close, as the reactor requires. The generation, has_error_ and
    // error_code_ are left for the caller to set.
    if (fd_ >= 0) {
        if (token_ != 0) {
            runtime_.reactor().Unregister(fd_, token_);
        }
        close(fd_);
    }
    fd_ = -1;
    token_ = 0;
    if (timer_ != 0) {
        runtime_.reactor().CancelTimer(timer_);
        timer_ = 0;
    }
    state_ = State::kIdle;
    out_.Clear();
    prefetched_.clear();
    handshake_.reset();
    handshake_in_.clear();
    addresses_.clear();
    next_address_ = 0;
}

// Reported to the sink as OnConnect with the error code, never as OnClose.
void StreamSocket::FailConnectLocked(int code, PendingList& pending) {
    CloseLocked();
    has_error_ = true;
    error_code_ = code;
    last_error_ = code;
    pending.push_back({Event::kConnect, code});
}

void StreamSocket::LinkEndedLocked(int code, PendingList& pending) {
    CloseLocked();
    // Code 0 is an orderly end and leaves last_error_ as it was.
    has_error_ = code != 0;
    error_code_ = code;
    if (code != 0) {
        last_error_ = code;
    }
    pending.push_back({Event::kClose, code});
}

void StreamSocket::ConnectNextAddressLocked(PendingList& pending) {
    // Reported if the list is empty; otherwise the error of the last address tried is reported.
    // Through a proxy, every failure becomes kErrorProxyUnreachable.
    int error = ECONNREFUSED;
    while (next_address_ < addresses_.size()) {
        const Resolver::Address& address = addresses_[next_address_++];
        const int fd =
            socket(address.storage.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0) {
            error = errno;
            continue;
        }
        SetNoDelay(fd);
        // Even a connect that succeeds at once goes through kConnecting; EPOLLOUT then reports it
        // on the next pass.
        if (connect(fd, reinterpret_cast<const sockaddr*>(&address.storage), address.length) != 0 &&
            errno != EINPROGRESS) {
            error = errno;
            close(fd);
            continue;
        }
        fd_ = fd;
        state_ = State::kConnecting;
        token_ = runtime_.reactor().Register(fd_, EPOLLOUT, weak_from_this());
        return;
    }
    FailConnectLocked(UsesProxy() ? kErrorProxyUnreachable : error, pending);
}

void StreamSocket::TcpConnectedLocked(PendingList& pending) {
    if (!UsesProxy()) {
        LinkUpLocked(pending);
        return;
    }
    handshake_ =
        proxy_type_ == network_link::kProxySocks5
            ? MakeSocks5Handshake(target_host_, target_port_, proxy_user_, proxy_password_)
            : MakeHttpConnectHandshake(target_host_, target_port_, proxy_user_, proxy_password_);
    // Nothing can have been queued before the link is up, because Send refuses until kConnected,
    // so the request is the only content of out_.
    const ProxyHandshake::Result started = handshake_->Start(out_.Bytes());
    if (started.step == ProxyHandshake::Step::kFailed) {
        FailConnectLocked(started.error, pending);
        return;
    }
    state_ = State::kHandshake;
    // If the kernel takes the whole request, WatchLocked leaves only EPOLLIN and EPOLLRDHUP; the
    // connect timer keeps running through the handshake.
    if (FlushLocked(pending)) {
        WatchLocked();
    }
}

void StreamSocket::LinkUpLocked(PendingList& pending) {
    state_ = State::kConnected;
    if (timer_ != 0) {
        runtime_.reactor().CancelTimer(timer_);
        timer_ = 0;
    }
    addresses_.clear();
    WatchLocked();
    pending.push_back({Event::kConnect, 0});
    // Epoll never reports bytes that are already in prefetched_, so the sink is told about them
    // here.
    if (!prefetched_.empty()) {
        pending.push_back({Event::kReceive, 0});
    }
}

void StreamSocket::WatchLocked() {
    if (fd_ < 0 || token_ == 0) {
        return;
    }
    std::uint32_t events = 0;
    switch (state_) {
    case State::kConnecting:
        events = EPOLLOUT;
        break;
    case State::kHandshake:
    case State::kConnected:
        events = EPOLLIN | EPOLLRDHUP;
        // EPOLLOUT is asked for only while bytes are queued; otherwise level-triggered epoll would
        // report writable on every pass.
        if (!out_.Empty()) {
            events |= EPOLLOUT;
        }
        break;
    case State::kListening:
        events = EPOLLIN;
        break;
    default:
        return;
    }
    runtime_.reactor().Modify(fd_, token_, events);
}

// Sends what the kernel takes. False when the link broke (already reported).
bool StreamSocket::FlushLocked(PendingList& pending) {
    while (!out_.Empty()) {
        const ssize_t n = send(fd_, out_.UnsentData(), out_.Unsent(), MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                return true;
            }
            const int error = errno;
            // A send error during the handshake ends it as a failed connect rather than as a
            // closed link.
            if (state_ == State::kHandshake) {
                FailConnectLocked(kErrorProxyProtocol, pending);
            } else {
                LinkEndedLocked(error, pending);
            }
            return false;
        }
        out_.MarkSent(static_cast<std::size_t>(n));
    }
    return true;
}

void StreamSocket::HandshakeInputLocked(PendingList& pending) {
    std::uint8_t chunk[kReadChunk];
    const ssize_t n = recv(fd_, chunk, sizeof chunk, MSG_DONTWAIT);
    if (n < 0) {
        if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
            FailConnectLocked(kErrorProxyProtocol, pending);
        }
        return;
    }
    // End of file before the proxy has answered is a protocol failure.
    if (n == 0) {
        FailConnectLocked(kErrorProxyProtocol, pending);
        return;
    }
    handshake_in_.insert(handshake_in_.end(), chunk, chunk + n);
    // Feed consumes what it parses from handshake_in_ and may append a further request to out_; a
    // partial answer stays in handshake_in_ for the next read.
    const ProxyHandshake::Result result = handshake_->Feed(handshake_in_, out_.Bytes());
    switch (result.step) {
    case ProxyHandshake::Step::kFailed:
        FailConnectLocked(result.error, pending);
        return;
    case ProxyHandshake::Step::kDone:
        // Whatever Feed left over is the target's first bytes. The clear afterwards makes the
        // moved-from vector certainly empty.
        prefetched_ = std::move(handshake_in_);
        handshake_in_.clear();
        handshake_.reset();
        LinkUpLocked(pending);
        return;
    case ProxyHandshake::Step::kContinue:
        if (FlushLocked(pending)) {
            WatchLocked();
        }
        return;
    }
}

void StreamSocket::OnResolved(std::uint64_t generation, std::vector<Resolver::Address> found,
                              int error) {
    PendingList pending;
    {
        std::lock_guard lock(mutex_);
        // A result for an earlier connect, or one that arrives after the socket was closed or its
        // connect already failed, is ignored.
        if (generation != generation_ || state_ != State::kResolving) {
            return;
        }
        if (error != 0) {
            FailConnectLocked(UsesProxy() ? kErrorProxyUnreachable : error, pending);
        } else {
            addresses_ = std::move(found);
            next_address_ = 0;
            ConnectNextAddressLocked(pending);
        }
    }
    Fire(pending, generation);
}

void StreamSocket::OnConnectTimeout(std::uint64_t generation) {
    PendingList pending;
    {
        std::lock_guard lock(mutex_);
        // The timer has fired, so there is nothing left to cancel.
        timer_ = 0;
        if (generation != generation_) {
            return;
        }
        const bool reaching_proxy =
            UsesProxy() && (state_ == State::kResolving || state_ == State::kConnecting);
        if (state_ == State::kResolving || state_ == State::kConnecting ||
            state_ == State::kHandshake) {
            // Through a proxy: stuck resolving or connecting gives kErrorProxyUnreachable, stuck
            // in the handshake gives ETIMEDOUT. A connected link is left alone.
            FailConnectLocked(reaching_proxy ? kErrorProxyUnreachable : ETIMEDOUT, pending);
        }
    }
    Fire(pending, generation);
}

// ---- events ----

void StreamSocket::HandleEvents(std::uint64_t token, std::uint32_t events) {
    PendingList pending;
    std::uint64_t generation;
    {
        std::lock_guard lock(mutex_);
        // Events for a descriptor that was replaced or closed carry an old token and are dropped.
        if (token != token_ || fd_ < 0) {
            return;
        }
        generation = generation_;
        switch (state_) {
        case State::kConnecting: {
            // SO_ERROR holds the outcome of the non-blocking connect; EPOLLERR or EPOLLHUP with no
            // error is treated as ECONNREFUSED.
            int error = SocketError(fd_);
            if (error == 0 && (events & (EPOLLERR | EPOLLHUP))) {
                error = ECONNREFUSED;
            }
            if (error == 0) {
                TcpConnectedLocked(pending);
            } else if (next_address_ < addresses_.size()) {
                // The failed descriptor is dropped and the next resolved address is tried, in the
                // same pass.
                runtime_.reactor().Unregister(fd_, token_);
                close(fd_);
                fd_ = -1;
                token_ = 0;
                ConnectNextAddressLocked(pending);
            } else {
                FailConnectLocked(UsesProxy() ? kErrorProxyUnreachable : error, pending);
            }
            break;
        }
        case State::kHandshake:
            // The queued request is flushed first; if that broke the link, it has already been
            // reported.
            if ((events & EPOLLOUT) && !FlushLocked(pending)) {
                break;
            }
            if (events & (EPOLLIN | EPOLLRDHUP | EPOLLHUP | EPOLLERR)) {
                HandshakeInputLocked(pending);
            }
            // LinkUpLocked and FailConnectLocked have already set the watch or closed the socket,
            // so the watch is refreshed only while the handshake goes on.
            if (state_ == State::kHandshake) {
                WatchLocked();
            }
            break;
        case State::kConnected:
            if (events & EPOLLERR) {
                LinkEndedLocked(SocketError(fd_), pending);
                break;
            }
            if (events & EPOLLOUT) {
                if (!FlushLocked(pending)) {
                    break;
                }
                // Once the queue has drained, EPOLLOUT is dropped and the sink learns it may send
                // again.
                if (out_.Empty()) {
                    WatchLocked();
                    pending.push_back({Event::kSend, 0});
                }
            }
            if (events & (EPOLLRDHUP | EPOLLHUP)) {
                // Unread data comes first; the end is reported once it is all taken.
                std::uint8_t probe;
                // Peeking one byte tells unread data (report receive) from end of file (report
                // close) without consuming anything.
                const ssize_t n = recv(fd_, &probe, 1, MSG_PEEK | MSG_DONTWAIT);
                if (n > 0) {
                    pending.push_back({Event::kReceive, 0});
                } else if (n == 0) {
                    LinkEndedLocked(0, pending);
                } else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
                    LinkEndedLocked(errno, pending);
                }
            } else if (events & EPOLLIN) {
                pending.push_back({Event::kReceive, 0});
            }
            break;
        case State::kListening:
            // Only the event is reported; the sink calls Accept to take the connection.
            if (events & EPOLLIN) {
                pending.push_back({Event::kAccept, 0});
            }
            break;
        default:
            break;
        }
    }
    Fire(pending, generation);
}

void StreamSocket::FireLater(Pending pending, std::uint64_t generation) {
    std::weak_ptr<StreamSocket> weak = weak_from_this();
    // Held weakly, so a socket destroyed before the task runs gets nothing.
    runtime_.reactor().Post([weak, pending, generation] {
        if (auto self = weak.lock()) {
            self->Fire({pending}, generation);
        }
    });
}

void StreamSocket::Fire(const PendingList& pending, std::uint64_t generation) {
    for (const Pending& p : pending) {
        // The sink runs with mutex_ released, so it may call Recv, Send or Close. A release or a
        // new generation between events drops the rest of the list.
        std::lock_guard dispatch(dispatch_mutex_);
        network_link::LinkSocketSink* sink;
        {
            std::lock_guard lock(mutex_);
            if (released_ || generation != generation_) {
                return;
            }
            sink = sink_;
        }
        if (sink != nullptr) {
            Deliver(sink, p.event, p.code);
        }
    }
    // Bytes that arrived with the proxy's answer are not seen by epoll: keep telling the
    // reader while some are left, as the kernel does for its own.
    std::lock_guard lock(mutex_);
    // This repeats through posted tasks until Recv has emptied prefetched_, or until the link
    // closes or changes generation.
    if (!released_ && generation == generation_ && !prefetched_.empty() &&
        state_ == State::kConnected) {
        FireLater({Event::kReceive, 0}, generation);
    }
}

void StreamSocket::Deliver(network_link::LinkSocketSink* sink, Event event, int code) {
    switch (event) {
    case Event::kReceive:
        sink->OnSocketReceive(this, code);
        break;
    case Event::kSend:
        sink->OnSocketSend(this, code);
        break;
    case Event::kAccept:
        sink->OnAccept(this, code);
        break;
    case Event::kConnect:
        sink->OnConnect(this, code);
        break;
    case Event::kClose:
        sink->OnClose(this, code);
        break;
    }
}

} // namespace cordex
