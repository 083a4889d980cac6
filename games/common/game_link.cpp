/*
 * Runs a client's side of a framed, enciphered TCP link. Connect opens the socket and does the
 * two-step handshake synchronously through ReadFrame. Start then hands the same socket and
 * FrameAssembler to a receiving thread that deciphers each frame and passes it to the message
 * handler. Send may be called from any thread: send_mutex_ serializes writers, and cipher_mutex_
 * guards the cipher's state against the handshake and the receiving thread. Close raises closing_,
 * wakes the receiving thread through a pipe, joins or detaches it, and only then shuts down and
 * releases the socket under send_mutex_.
 */
#include "games/common/game_link.h"

#include "channel/frame_assembler.h"
#include "channel/payload_reader.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace games {
namespace {

// Stores the message only when the caller passed somewhere to put it, and returns false so callers
// can write `return Fail(...)` in one step.
bool Fail(std::string* error, const std::string& what) {
    if (error != nullptr) {
        *error = what;
    }
    return false;
}

} // namespace

GameLink::GameLink(const channel::ChannelKeys& keys) : cipher_(keys) {}

GameLink::~GameLink() {
    Close();
}

bool GameLink::Connect(const std::string& address, std::uint16_t port, int timeout_ms,
                       std::string* error) {
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(port);
    if (inet_pton(AF_INET, address.c_str(), &peer.sin_addr) != 1) {
        return Fail(error, "not a numeric address: " + address);
    }
    // SOCK_CLOEXEC keeps the descriptor out of programs started with exec. The connect below is a
    // plain blocking call; timeout_ms bounds only the two handshake reads.
    socket_.Reset(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!socket_.valid()) {
        return Fail(error, std::string("socket: ") + std::strerror(errno));
    }
    if (::connect(socket_.get(), reinterpret_cast<sockaddr*>(&peer), sizeof peer) != 0) {
        return Fail(error, std::string("connect: ") + std::strerror(errno));
    }
    // TCP_NODELAY makes small frames go out at once instead of waiting to be coalesced; its result
    // is not checked.
    int one = 1;
    ::setsockopt(socket_.get(), IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);

    // Only the id of the answer is checked, not its payload.
    std::uint8_t version[4] = {1, 0, 0, 0};
    std::uint16_t id = 0;
    std::vector<std::uint8_t> payload;
    if (!Send(kCipherVersionId, version) || !ReadFrame(id, payload, timeout_ms) ||
        id != kCipherVersionId) {
        return Fail(error, "the room did not answer the cipher version");
    }
    // The key answer is deciphered with the cipher in force before the exchange, because SetKey
    // runs only after it has been read.
    if (!Send(kKeyRequestId, {}) || !ReadFrame(id, payload, timeout_ms) || id != kKeyAnswerId) {
        return Fail(error, "the room did not answer the key request");
    }
    try {
        channel::PayloadReader reader(payload);
        // The answer is one length byte followed by that many key bytes. A zero length, or a key
        // SetKey refuses, keeps the default key and leaves uses_room_key_ false.
        std::uint8_t length = reader.ReadU8();
        if (length > 32) {
            return Fail(error, "the room's key is too long");
        }
        auto key = reader.TakeBytes(length);
        std::lock_guard lock(cipher_mutex_);
        uses_room_key_ = length > 0 && cipher_.SetKey(key);
    } catch (const channel::PayloadError&) {
        return Fail(error, "the room's key answer is cut short");
    }
    return true;
}

bool GameLink::ReadFrame(std::uint16_t& id, std::vector<std::uint8_t>& payload, int timeout_ms) {
    // The deadline is fixed once, so partial reads share one budget: with 3000 ms and a first recv
    // after 1200 ms, poll gets at most 1800 ms more.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        channel::FrameView frame;
        // Frames already buffered are taken before any recv. Bytes that arrived after the frame
        // stay in assembler_ for ReceiveLoop to use.
        auto status = assembler_.Next(frame);
        if (status == channel::FrameAssembler::Status::kOversize) {
            return false;
        }
        if (status == channel::FrameAssembler::Status::kFrame) {
            std::lock_guard lock(cipher_mutex_);
            cipher_.Decipher(frame.payload);
            id = frame.message_id;
            payload.assign(frame.payload.begin(), frame.payload.end());
            return true;
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                        deadline - std::chrono::steady_clock::now())
                        .count();
        if (left <= 0) {
            return false;
        }
        pollfd wait{socket_.get(), POLLIN, 0};
        // A poll timeout or error loops back to recheck buffered frames and the deadline.
        if (::poll(&wait, 1, static_cast<int>(left)) <= 0) {
            continue;
        }
        std::uint8_t buffer[4096];
        ssize_t got = ::recv(socket_.get(), buffer, sizeof buffer, 0);
        // Zero means the peer closed the stream; a negative value is an error.
        if (got <= 0) {
            return false;
        }
        assembler_.Append(std::span<const std::uint8_t>(buffer, static_cast<std::size_t>(got)));
    }
}

void GameLink::Start(MessageHandler on_message, ClosedHandler on_closed) {
    int pipe_ends[2];
    if (::pipe2(pipe_ends, O_CLOEXEC) != 0) {
        return;
    }
    wake_read_.Reset(pipe_ends[0]);
    wake_write_.Reset(pipe_ends[1]);
    receiver_ =
        std::thread(&GameLink::ReceiveLoop, this, std::move(on_message), std::move(on_closed));
}

// Runs on the receiving thread. Any break (oversize frame, poll error, end of stream) reaches
// on_closed unless Close has begun; a wake byte on the pipe returns without calling it. on_message
// runs outside cipher_mutex_, so the handler may call Send.
void GameLink::ReceiveLoop(MessageHandler on_message, ClosedHandler on_closed) {
    std::uint8_t buffer[4096];
    for (;;) {
        channel::FrameView frame;
        auto status = assembler_.Next(frame);
        if (status == channel::FrameAssembler::Status::kFrame) {
            {
                std::lock_guard lock(cipher_mutex_);
                cipher_.Decipher(frame.payload);
            }
            on_message(frame.message_id, frame.payload);
            continue;
        }
        if (status == channel::FrameAssembler::Status::kOversize) {
            break;
        }
        pollfd waits[2] = {{socket_.get(), POLLIN, 0}, {wake_read_.get(), POLLIN, 0}};
        // An infinite wait: only socket data, a pipe byte or a signal ends it, and EINTR just
        // retries.
        if (::poll(waits, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        if (waits[1].revents != 0 || closing_) {
            return;
        }
        ssize_t got = ::recv(socket_.get(), buffer, sizeof buffer, 0);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        assembler_.Append(std::span<const std::uint8_t>(buffer, static_cast<std::size_t>(got)));
    }
    if (!closing_ && on_closed) {
        on_closed();
    }
}

// The lock order is send_mutex_ then cipher_mutex_, and the read paths take only cipher_mutex_.
// SendAll runs while send_mutex_ is still held, so frames from different threads never interleave
// on the stream.
bool GameLink::Send(std::uint16_t id, std::span<const std::uint8_t> payload) {
    std::lock_guard lock(send_mutex_);
    if (!socket_.valid() || closing_) {
        return false;
    }
    try {
        writer_.Reset();
        writer_.WriteBytes(payload);
        std::span<const std::uint8_t> frame;
        {
            std::lock_guard cipher_lock(cipher_mutex_);
            frame = writer_.SealFrame(id, &cipher_);
        }
        return SendAll(frame);
    } catch (const channel::PayloadError&) {
        return false;
    }
}

bool GameLink::SendAll(std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        // MSG_NOSIGNAL turns a closed peer into an error return instead of a SIGPIPE. A partial
        // send advances the span and loops.
        ssize_t sent = ::send(socket_.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) {
            continue;
        }
        if (sent <= 0) {
            return false;
        }
        bytes = bytes.subspan(static_cast<std::size_t>(sent));
    }
    return true;
}

// closing_ is set first so Send refuses and ReceiveLoop skips on_closed. Joining from the
// receiving thread itself, as when on_closed calls Close, would never return, so that thread is
// detached instead. The socket is shut down under send_mutex_ so no Send is mid-write when it
// goes.
void GameLink::Close() {
    closing_ = true;
    if (wake_write_.valid()) {
        char wake = 1;
        [[maybe_unused]] ssize_t ignored = ::write(wake_write_.get(), &wake, 1);
    }
    if (receiver_.joinable() && receiver_.get_id() != std::this_thread::get_id()) {
        receiver_.join();
    } else if (receiver_.joinable()) {
        receiver_.detach();
    }
    std::lock_guard lock(send_mutex_);
    if (socket_.valid()) {
        ::shutdown(socket_.get(), SHUT_RDWR);
    }
    socket_.Reset();
}

} // namespace games
