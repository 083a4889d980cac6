/*
 * Sets up a loopback TCP connection of two blocking sockets and times batches of frames across it.
 * Open connects a writer to a listener on a kernel-chosen port, keeps the accepted end as the
 * reader, and starts a thread that drains it into the shared ByteCounter. Transfer arms that
 * counter, writes every frame and waits for it. The destructor half-closes the writer, so the
 * reader thread sees end of stream and can be joined before the descriptors close.
 */
#include "blocking_socket_pair.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr std::size_t kReadBuffer = 64 * 1024;

void SetNoDelay(int fd) {
    const int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

// A listening socket on a free loopback port; -1 on failure.
int ListenOnLoopback(sockaddr_in& address) {
    // The zeroed address has port zero, so bind takes any free port; getsockname then writes the
    // chosen port back into `address` for the caller to connect to.
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(fd, 1) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (fd >= 0) {
            close(fd);
        }
        return -1;
    }
    return fd;
}

} // namespace

std::unique_ptr<BlockingSocketPair> BlockingSocketPair::Open(std::string* error) {
    std::unique_ptr<BlockingSocketPair> pair(new BlockingSocketPair());
    sockaddr_in address;
    const int listener = ListenOnLoopback(address);
    if (listener < 0) {
        *error = "cannot listen on loopback";
        return nullptr;
    }
    pair->writer_fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (pair->writer_fd_ >= 0 &&
        connect(pair->writer_fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        pair->reader_fd_ = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    }
    close(listener);
    // A failed socket, connect or accept all leave reader_fd_ at -1, so this one test covers them;
    // dropping the pair runs the destructor, which closes any writer descriptor already made.
    if (pair->reader_fd_ < 0) {
        *error = "cannot connect on loopback";
        return nullptr;
    }
    SetNoDelay(pair->writer_fd_);
    SetNoDelay(pair->reader_fd_);
    // The thread starts only after both descriptors are set, and the destructor joins it before
    // the object goes away.
    pair->reader_ = std::thread([p = pair.get()] { p->ReadUntilClosed(); });
    return pair;
}

BlockingSocketPair::~BlockingSocketPair() {
    if (writer_fd_ >= 0) {
        shutdown(writer_fd_, SHUT_WR); // the reader sees the end and returns
    }
    if (reader_.joinable()) {
        reader_.join();
    }
    for (int fd : {writer_fd_, reader_fd_}) {
        if (fd >= 0) {
            close(fd);
        }
    }
}

void BlockingSocketPair::ReadUntilClosed() {
    std::vector<std::uint8_t> buffer(kReadBuffer);
    for (;;) {
        const ssize_t n = read(reader_fd_, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // Zero means the writer shut down its side, as the destructor does; any other read error
        // also ends the thread.
        if (n <= 0) {
            return;
        }
        counter_.Add(static_cast<std::size_t>(n));
    }
}

bool BlockingSocketPair::Transfer(const std::vector<std::uint8_t>& frame, long count) {
    // Armed before the first write, so bytes the reader counts before the wait begins still go
    // toward this batch.
    counter_.Arm(frame.size() * static_cast<std::size_t>(count));
    for (long i = 0; i < count; ++i) {
        std::size_t done = 0;
        while (done < frame.size()) {
            const ssize_t n = write(writer_fd_, frame.data() + done, frame.size() - done);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                return false;
            }
            done += static_cast<std::size_t>(n);
        }
    }
    return counter_.WaitForBatch();
}
