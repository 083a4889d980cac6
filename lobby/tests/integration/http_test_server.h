/*
 * Serves canned HTTP replies on a kernel-chosen loopback port. The constructor binds and listens
 * before starting the accept thread, so Address works at once. Each accepted connection gets its
 * own worker thread, which reads up to the blank line, records the request path, asks the Answer
 * callback, sleeps the reply's delay and writes one response with Connection: close. The
 * destructor ends the accept loop by shutting the listening socket, then joins the accept thread
 * and every worker, so a long delay holds up destruction until that reply is sent. The mutex
 * guards the path list.
 */
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace lobby_test {

// A small HTTP server on loopback that answers each GET with what `answer` gives for its
// path, after `delay`: the faults a real service can have, on demand. Records the paths.
class HttpTestServer {
  public:
    struct Reply {
        int status = 200;
        std::string body;
        std::chrono::milliseconds delay{0};
    };
    using Answer = std::function<Reply(const std::string& path)>;

    explicit HttpTestServer(Answer answer) : answer_(std::move(answer)) {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        int yes = 1;
        ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener_, 16);
        // sin_port is still 0 from the zeroed address, so the kernel picked a free port;
        // getsockname reads that port back.
        socklen_t length = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    ~HttpTestServer() {
        // shutdown makes the blocked accept fail, so Serve returns; stopping_ ends the loop if
        // accept had just returned a client.
        stopping_ = true;
        ::shutdown(listener_, SHUT_RDWR);
        ::close(listener_);
        thread_.join();
        for (auto& worker : workers_) {
            worker.join();
        }
    }
    HttpTestServer(const HttpTestServer&) = delete;
    HttpTestServer& operator=(const HttpTestServer&) = delete;

    std::string Address(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    std::vector<std::string> paths() {
        std::lock_guard guard(lock_);
        return paths_;
    }

  private:
    void Serve() {
        while (!stopping_) {
            int client = ::accept(listener_, nullptr, nullptr);
            // Any accept failure ends the loop, including the one the destructor causes.
            if (client < 0) {
                return;
            }
            workers_.emplace_back([this, client] { Handle(client); });
        }
    }
    void Handle(int client) {
        std::string request;
        char buffer[4096];
        while (request.find("\r\n\r\n") == std::string::npos) {
            ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
            if (got <= 0) {
                ::close(client);
                return;
            }
            request.append(buffer, static_cast<std::size_t>(got));
        }
        // The path is the text between the first and second spaces of the request line, query
        // included: "GET /good?roomid=1,2, HTTP/1.1" gives "/good?roomid=1,2,".
        const std::size_t start = request.find(' ') + 1;
        const std::string path = request.substr(start, request.find(' ', start) - start);
        {
            std::lock_guard guard(lock_);
            paths_.push_back(path);
        }
        Reply reply = answer_(path);
        std::this_thread::sleep_for(reply.delay);
        // The reason phrase is always X. MSG_NOSIGNAL keeps a client that has already closed from
        // raising SIGPIPE in the test process.
        const std::string response = "HTTP/1.1 " + std::to_string(reply.status) +
                                     " X\r\nContent-Length: " + std::to_string(reply.body.size()) +
                                     "\r\nConnection: close\r\n\r\n" + reply.body;
        ::send(client, response.data(), response.size(), MSG_NOSIGNAL);
        ::close(client);
    }

    Answer answer_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
    std::vector<std::thread> workers_;
    std::mutex lock_;
    std::vector<std::string> paths_;
};

} // namespace lobby_test
