#pragma once

#include "cordex/reactor.h"
#include "cordex/runtime.h"
#include "network_link/link_interface.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace cordex {

class WebRequest;

// libcurl's multi interface driven by the event thread: curl tells which descriptors
// and time-outs to watch, the reactor tells curl when they are ready. Every curl call
// happens on the event thread.
class WebTransfers final : public EventHandler, public std::enable_shared_from_this<WebTransfers> {
  public:
    explicit WebTransfers(Reactor& reactor, std::chrono::milliseconds connect_timeout);
    ~WebTransfers() override;

    // Event thread only.
    void Start(const std::shared_ptr<WebRequest>& request, std::uint64_t generation,
               const std::string& address);
    void Cancel(WebRequest* request);
    // Drops every transfer; call after the event thread stopped.
    void Shutdown();

    void HandleEvents(std::uint64_t token, std::uint32_t events) override;

  private:
    struct Transfer {
        CURL* easy = nullptr;
        std::shared_ptr<WebRequest> request;
        std::uint64_t generation = 0;
        std::string body;
        bool body_too_large = false;
        char error[CURL_ERROR_SIZE] = {};
    };
    struct Watched {
        std::uint64_t token = 0;
    };

    static int OnSocket(CURL* easy, curl_socket_t fd, int what, void* self, void* socket_data);
    static int OnTimer(CURLM* multi, long timeout_ms, void* self);
    static std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* transfer);
    void Act(curl_socket_t fd, int flags);
    void CollectFinished();
    void Finish(std::unique_ptr<Transfer> transfer, CURLcode result);

    Reactor& reactor_;
    std::chrono::milliseconds connect_timeout_;
    CURLM* multi_ = nullptr;
    Reactor::TimerId timer_ = 0;
    std::unordered_map<curl_socket_t, Watched> watched_;
    std::unordered_map<std::uint64_t, curl_socket_t> token_fd_;
    std::unordered_map<CURL*, std::unique_ptr<Transfer>> transfers_;
};

// Kind 0x20001: one GET per Request, one answer per request.
class WebRequest final : public network_link::LinkRequest,
                         public LinkObject,
                         public std::enable_shared_from_this<WebRequest> {
  public:
    explicit WebRequest(Runtime& runtime) : runtime_(runtime) {}

    void Release() override;
    void SetSink(network_link::LinkRequestSink* sink) override;
    void Reset() override;
    bool Request(const char* address) override;

    void Shutdown() override;
    void* InterfacePointer() override { return static_cast<network_link::LinkRequest*>(this); }

    // From WebTransfers, on the event thread.
    void Answer(std::uint64_t generation, int code, const std::string& text);

  private:
    Runtime& runtime_;
    std::mutex dispatch_mutex_;
    std::mutex mutex_;
    network_link::LinkRequestSink* sink_ = nullptr;
    bool released_ = false;
    bool busy_ = false;
    std::uint64_t generation_ = 0;
};

} // namespace cordex
