#pragma once

// A small HTTP server of the tests that plays an update server gone wrong: each path gets
// a scripted answer, which can announce more bytes than it sends and close, send no
// length at all, or hold the body until the test releases it.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace update_test {

struct ScriptedAnswer {
    std::string body;
    // Bytes of the body actually sent before the connection is closed; npos: all.
    std::size_t send_only = std::string::npos;
    bool announce_length = true;
    // The body waits until Release() is called.
    bool hold = false;
    // With hold: bytes of the body that go out before the wait, so a download is seen under way.
    std::size_t send_before_hold = 0;
};

class ScriptedHttpServer {
  public:
    ScriptedHttpServer() {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int on = 1;
        ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener_, 16);
        socklen_t length = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    ~ScriptedHttpServer() {
        stopping_ = true;
        Release();
        thread_.join();
        for (std::thread& worker : workers_) {
            worker.join();
        }
        ::close(listener_);
    }
    ScriptedHttpServer(const ScriptedHttpServer&) = delete;
    ScriptedHttpServer& operator=(const ScriptedHttpServer&) = delete;

    int port() const { return port_; }
    std::string site() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

    void Answer(const std::string& path, ScriptedAnswer answer) {
        std::lock_guard lock(mutex_);
        answers_[path] = std::move(answer);
    }
    void Release() {
        {
            std::lock_guard lock(mutex_);
            released_ = true;
        }
        released_signal_.notify_all();
    }
    // Whether an answer went out up to its hold.
    bool Holding() const { return holding_.load(); }
    int Requests(const std::string& path) {
        std::lock_guard lock(mutex_);
        return requests_[path];
    }
    // Waits until `path` was asked for at least `count` times.
    bool WaitForRequests(const std::string& path, int count) {
        for (int i = 0; i < 500; ++i) {
            if (Requests(path) >= count) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

  private:
    void Serve() {
        while (!stopping_) {
            pollfd p{listener_, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) {
                continue;
            }
            int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client >= 0) {
                workers_.emplace_back([this, client] { Handle(client); });
            }
        }
    }

    void Handle(int client) {
        std::string head;
        char c;
        while (head.find("\r\n\r\n") == std::string::npos && ::read(client, &c, 1) == 1) {
            head += c;
        }
        std::size_t start = head.find(' ') + 1;
        std::string path = head.substr(start, head.find(' ', start) - start);
        ScriptedAnswer answer;
        bool known = false;
        {
            std::lock_guard lock(mutex_);
            ++requests_[path];
            auto it = answers_.find(path);
            if (it != answers_.end()) {
                answer = it->second;
                known = true;
            }
        }
        std::string reply;
        if (!known) {
            reply = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
            Send(client, reply);
            ::close(client);
            return;
        }
        reply = "HTTP/1.1 200 OK\r\nConnection: close\r\n";
        if (answer.announce_length) {
            reply += "Content-Length: " + std::to_string(answer.body.size()) + "\r\n";
        }
        reply += "\r\n";
        Send(client, reply);
        const std::string body = answer.body.substr(0, answer.send_only);
        std::size_t sent = 0;
        if (answer.hold) {
            sent = std::min(answer.send_before_hold, body.size());
            Send(client, body.substr(0, sent));
            holding_ = true;
            std::unique_lock lock(mutex_);
            released_signal_.wait(lock, [this] { return released_; });
        }
        Send(client, body.substr(sent));
        ::shutdown(client, SHUT_RDWR);
        ::close(client);
    }

    static void Send(int fd, const std::string& data) {
        std::size_t sent = 0;
        while (sent < data.size()) {
            ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) {
                return;
            }
            sent += static_cast<std::size_t>(n);
        }
    }

    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> holding_{false};
    std::thread thread_;
    std::vector<std::thread> workers_;
    std::mutex mutex_;
    std::condition_variable released_signal_;
    bool released_ = false;
    std::map<std::string, ScriptedAnswer> answers_;
    std::map<std::string, int> requests_;
};

} // namespace update_test
