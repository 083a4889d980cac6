/*
 * Provides the shared helpers of the link tests: loading the library built at CORDEX_PATH, a sink
 * that records socket events, a loopback listener with blocking read and write loops for the far
 * end of a link, child processes started with posix_spawn, and scratch folders. The library calls
 * the sink on its event thread while test code polls it, so every access to the event list and
 * received bytes takes the sink's mutex, and each new event wakes waiters through the condition
 * variable. When a helper cannot produce a usable result, such as a port, a listener or the
 * library, it throws std::runtime_error.
 */
#include "cordex/tests/test_peers.h"

#include "test_support/proxy_daemons.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Declared here so posix_spawn can hand each child the test process's own environment.
extern char** environ;

namespace cordex_test {

std::unique_ptr<network_link::LinkLibrary> LoadCordex() {
    std::string error;
    // Load fills error on failure, and the throw turns a missing or broken build into a failure of
    // whichever test called LoadCordex.
    auto library = network_link::LinkLibrary::Load(CORDEX_PATH, &error);
    if (!library) {
        throw std::runtime_error("cannot load Cordex: " + error);
    }
    return library;
}

void RecordingSink::Record(network_link::LinkSocket* s, Kind kind, int code) {
    {
        std::lock_guard lock(mutex_);
        events_.push_back({kind, code});
        // Each receive event with code 0 moves at most 65536 bytes into received_, and the read
        // happens inside the lock. A receive event with a nonzero code reads nothing.
        if (kind == kReceive && code == 0 && read_on_receive) {
            std::uint8_t buffer[65536];
            const int n = s->Recv(buffer, sizeof buffer, 0);
            if (n > 0) {
                received_.insert(received_.end(), buffer, buffer + n);
            }
        }
    }
    // The notification and on_event both run after the lock is released, so the callback may call
    // back into the sink without deadlocking on the non-recursive mutex.
    changed_.notify_all();
    if (on_event) {
        on_event(s, kind, code);
    }
}

void RecordingSink::OnSocketReceive(network_link::LinkSocket* s, std::int32_t code) {
    Record(s, kReceive, code);
}
void RecordingSink::OnSocketSend(network_link::LinkSocket* s, std::int32_t code) {
    Record(s, kSend, code);
}
void RecordingSink::OnAccept(network_link::LinkSocket* s, std::int32_t code) {
    Record(s, kAccept, code);
}
void RecordingSink::OnConnect(network_link::LinkSocket* s, std::int32_t code) {
    Record(s, kConnect, code);
}
void RecordingSink::OnClose(network_link::LinkSocket* s, std::int32_t code) {
    Record(s, kClose, code);
}

bool RecordingSink::WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    // `done` may call back into the sink, so it is checked outside the lock.
    const auto end = std::chrono::steady_clock::now() + limit;
    // done is tested before each wait, and each wait lasts at most 10 ms. A condition that changes
    // without a notification is therefore still seen within about 10 ms. The limit is checked only
    // between tests, so the whole wait can overrun it by one slice.
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end) {
            return false;
        }
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, 10ms);
    }
    return true;
}

bool RecordingSink::WaitFor(Kind kind, std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    // The predicate scans every recorded event, so an event recorded before WaitFor was called
    // satisfies it at once.
    return changed_.wait_for(lock, limit, [&] {
        for (const Event& e : events_) {
            if (e.kind == kind) {
                return true;
            }
        }
        return false;
    });
}

int RecordingSink::CodeOf(Kind kind) {
    std::lock_guard lock(mutex_);
    // Only the first event of the kind decides the result, and later events of the same kind are
    // ignored.
    for (const Event& e : events_) {
        if (e.kind == kind) {
            return e.code;
        }
    }
    return -1;
}

int RecordingSink::Count(Kind kind) {
    std::lock_guard lock(mutex_);
    int count = 0;
    for (const Event& e : events_) {
        count += e.kind == kind;
    }
    return count;
}

std::vector<std::uint8_t> RecordingSink::Received() {
    std::lock_guard lock(mutex_);
    // Returns a copy, so callers can inspect the bytes while the event thread keeps appending
    // under the lock.
    return received_;
}

int FreePort() {
    const int port = test_support::FreeLoopbackPort();
    // A port of 0 from test_support means no free port was found.
    if (port == 0) {
        throw std::runtime_error("no free port");
    }
    return port;
}

bool WaitForPort(int port, std::chrono::milliseconds limit) {
    return test_support::WaitForLoopbackPort(port, static_cast<int>(limit.count()));
}

PlainListener::PlainListener(int backlog) {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The zeroed address leaves port 0, so the kernel picks a free port. getsockname then reads
    // that chosen port back into address.
    if (bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(fd_, backlog) != 0 ||
        getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        throw std::runtime_error("cannot listen");
    }
    port_ = ntohs(address.sin_port);
}

PlainListener::~PlainListener() {
    close(fd_);
}

int PlainListener::AcceptOne(std::chrono::milliseconds limit) {
    pollfd p{fd_, POLLIN, 0};
    // A time-out or an error from poll returns -1 without blocking in accept4.
    if (poll(&p, 1, static_cast<int>(limit.count())) != 1) {
        return -1;
    }
    return accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
}

bool ReadExactly(int fd, std::uint8_t* out, std::size_t count, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    std::size_t got = 0;
    while (got < count) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        pollfd p{fd, POLLIN, 0};
        // The remaining time is recomputed on every pass, so limit bounds the whole read, not each
        // chunk.
        if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) != 1) {
            return false;
        }
        const ssize_t n = read(fd, out + got, count - got);
        // A read that returns 0 means the peer closed before count bytes arrived.
        if (n <= 0) {
            return false;
        }
        got += static_cast<std::size_t>(n);
    }
    return true;
}

bool WriteAll(int fd, const std::uint8_t* data, std::size_t count) {
    while (count > 0) {
        // MSG_NOSIGNAL makes a write to a closed peer return an error instead of raising SIGPIPE,
        // which would end the test process.
        const ssize_t n = send(fd, data, count, MSG_NOSIGNAL);
        if (n <= 0) {
            return false;
        }
        data += n;
        count -= static_cast<std::size_t>(n);
    }
    return true;
}

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const std::string& log_path) {
    std::vector<char*> args;
    for (const std::string& a : argv) {
        // posix_spawn takes char* arguments. args only borrows the strings in argv, which outlive
        // the call.
        args.push_back(const_cast<char*>(a.c_str()));
    }
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string log = log_path.empty() ? "/dev/null" : log_path;
    // Descriptor 1 is opened on the log, or on /dev/null when no log is given, in append mode.
    // Descriptor 2 is then duplicated from it, so both outputs of the child land in one file.
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid;
    // When the spawn fails, pid_ stays -1, so running() is false and the destructor does nothing.
    if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ) == 0) {
        pid_ = pid;
    }
    posix_spawn_file_actions_destroy(&actions);
}

ChildProcess::~ChildProcess() {
    if (pid_ <= 0) {
        return;
    }
    kill(pid_, SIGTERM);
    // The child gets 100 checks 20 ms apart, about 2 s, to exit after SIGTERM before SIGKILL.
    // waitpid also reaps it.
    for (int i = 0; i < 100; ++i) {
        if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
            return;
        }
        std::this_thread::sleep_for(20ms);
    }
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
}

std::string ScratchFolder(const std::string& name) {
    // The pid in the name keeps concurrent test processes apart, and remove_all clears whatever an
    // earlier run with the same name left behind.
    const std::string path =
        ::testing::TempDir() + "cordex_" + name + "_" + std::to_string(getpid());
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
    return path + "/";
}

std::string ReadFile(const std::string& path) {
    // A missing or unreadable file yields an empty string rather than an error.
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace cordex_test
