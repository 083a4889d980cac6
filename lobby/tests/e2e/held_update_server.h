#pragma once

// An update server of the end-to-end tests: answers GETs from a folder, except that one
// file goes out in two halves with a pause between them that lasts until the test
// releases it, so a download can be seen under way.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace lobby_test {

class HeldUpdateServer {
  public:
    HeldUpdateServer(std::string folder, std::string held_path)
        : folder_(std::move(folder)), held_path_(std::move(held_path)) {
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
    ~HeldUpdateServer() {
        stopping_ = true;
        Release();
        thread_.join();
        for (std::thread& worker : workers_) {
            worker.join();
        }
        ::close(listener_);
    }
    HeldUpdateServer(const HeldUpdateServer&) = delete;
    HeldUpdateServer& operator=(const HeldUpdateServer&) = delete;

    std::string site() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
    void Release() {
        {
            std::lock_guard lock(mutex_);
            released_ = true;
        }
        released_signal_.notify_all();
    }
    // Whether the first half of the held file went out.
    bool HalfSent() const { return half_sent_.load(); }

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
        const std::size_t start = head.find(' ') + 1;
        const std::string path = head.substr(start, head.find(' ', start) - start);
        std::string body;
        const bool found = path.find("..") == std::string::npos &&
                           std::filesystem::is_regular_file(folder_ + path);
        if (found) {
            std::ifstream in(folder_ + path, std::ios::binary);
            body.assign(std::istreambuf_iterator<char>(in), {});
        }
        Send(client, std::string(found ? "HTTP/1.1 200 OK" : "HTTP/1.1 404 Not Found") +
                         "\r\nConnection: close\r\nContent-Length: " + std::to_string(body.size()) +
                         "\r\n\r\n");
        if (path == held_path_) {
            Send(client, body.substr(0, body.size() / 2));
            half_sent_ = true;
            std::unique_lock lock(mutex_);
            released_signal_.wait(lock, [this] { return released_; });
            lock.unlock();
            Send(client, body.substr(body.size() / 2));
        } else {
            Send(client, body);
        }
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

    std::string folder_;
    std::string held_path_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> half_sent_{false};
    std::mutex mutex_;
    std::condition_variable released_signal_;
    bool released_ = false;
    std::thread thread_;
    std::vector<std::thread> workers_;
};

} // namespace lobby_test
