/*
 * Runs HTTP and HTTPS GET requests for WebRequest objects through one libcurl multi handle that
 * the reactor drives on the event thread. A request reserves a generation number under its mutex
 * and posts Start to the event thread. Start builds an easy handle, keys it in transfers_ and adds
 * it to the multi handle. curl's socket callback registers descriptors with the reactor, with
 * watched_ and token_fd_ mapping both ways, and its timer callback keeps at most one reactor
 * timer. Each readiness event or timeout runs curl_multi_socket_action and then drains finished
 * transfers into Answer, which drops any result whose generation no longer matches.
 */
#include "cordex/web_request.h"

#include <cstring>
#include <sys/epoll.h>

namespace cordex {
namespace {

// An answer larger than this is refused instead of filling memory.
constexpr std::size_t kMaxBody = 8u << 20;
// Limit for the whole transfer in milliseconds, passed as CURLOPT_TIMEOUT_MS; it is separate from
// the connect timeout given to the constructor.
constexpr long kTransferTimeoutMs = 60000;
// Redirect hops curl follows before it fails the transfer; Start also limits redirect targets to
// http and https.
constexpr long kMaxRedirects = 5;

} // namespace

WebTransfers::WebTransfers(Reactor& reactor, std::chrono::milliseconds connect_timeout)
    : reactor_(reactor), connect_timeout_(connect_timeout) {
    // Both callbacks receive this object's address as their user data, so the multi handle is
    // cleaned up in the destructor, not later.
    multi_ = curl_multi_init();
    curl_multi_setopt(multi_, CURLMOPT_SOCKETFUNCTION, &WebTransfers::OnSocket);
    curl_multi_setopt(multi_, CURLMOPT_SOCKETDATA, this);
    curl_multi_setopt(multi_, CURLMOPT_TIMERFUNCTION, &WebTransfers::OnTimer);
    curl_multi_setopt(multi_, CURLMOPT_TIMERDATA, this);
}

WebTransfers::~WebTransfers() {
    // Easy handles are removed and freed by Shutdown before the multi handle itself is cleaned up.
    Shutdown();
    curl_multi_cleanup(multi_);
}

// Frees transfers without answering them, so no sink hears about them. It then drops the reactor
// registrations and the pending timer, so no later event or timeout is routed into curl.
void WebTransfers::Shutdown() {
    for (auto& [easy, transfer] : transfers_) {
        curl_multi_remove_handle(multi_, easy);
        curl_easy_cleanup(easy);
    }
    transfers_.clear();
    for (auto& [fd, watched] : watched_) {
        reactor_.Unregister(fd, watched.token);
    }
    watched_.clear();
    token_fd_.clear();
    if (timer_ != 0) {
        reactor_.CancelTimer(timer_);
        timer_ = 0;
    }
}

// Runs on the event thread from the task that Request posts. The generation travels with the
// transfer so that Answer can drop results a later Reset or Release made stale.
void WebTransfers::Start(const std::shared_ptr<WebRequest>& request, std::uint64_t generation,
                         const std::string& address) {
    auto transfer = std::make_unique<Transfer>();
    transfer->request = request;
    transfer->generation = generation;
    CURL* easy = curl_easy_init();
    // Without an easy handle, the request is answered at once with the transfer-error base plus
    // CURLE_OUT_OF_MEMORY, so the caller still gets an answer.
    if (easy == nullptr) {
        request->Answer(generation, network_link::kRequestTransferError + CURLE_OUT_OF_MEMORY,
                        "cannot start a transfer");
        return;
    }
    transfer->easy = easy;
    curl_easy_setopt(easy, CURLOPT_URL, address.c_str());
    // Only http and https are allowed, both for the first address and for every redirect target.
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects);
    // NOSIGNAL keeps curl from using signals for its timeouts, which other threads of the process
    // could otherwise receive.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(connect_timeout_.count()));
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, kTransferTimeoutMs);
    // An empty string makes curl offer every encoding it supports and decode the body before
    // OnBody sees it.
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "Cordex/1.0");
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &WebTransfers::OnBody);
    // OnBody and the error buffer point into the heap-held Transfer; moving the unique_ptr into
    // transfers_ keeps that address unchanged.
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get());
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->error);
    transfers_.emplace(easy, std::move(transfer));
    // If adding fails, the entry is taken back out and finished with CURLE_FAILED_INIT, which
    // frees the easy handle and answers the request.
    if (curl_multi_add_handle(multi_, easy) != CURLM_OK) {
        auto node = transfers_.extract(easy);
        Finish(std::move(node.mapped()), CURLE_FAILED_INIT);
    }
}

// Drops every transfer of the request without answering it. erase returns the next iterator, so
// the loop keeps walking the map while it removes entries.
void WebTransfers::Cancel(WebRequest* request) {
    for (auto it = transfers_.begin(); it != transfers_.end();) {
        if (it->second->request.get() == request) {
            curl_multi_remove_handle(multi_, it->first);
            curl_easy_cleanup(it->first);
            it = transfers_.erase(it);
        } else {
            ++it;
        }
    }
}

// size times count is the chunk length. Example: with 100 bytes less than 8 MiB already held, a
// 200-byte chunk is refused. body_too_large then lets Finish report "answer too large" instead of
// curl's write-error text.
std::size_t WebTransfers::OnBody(char* data, std::size_t size, std::size_t count, void* raw) {
    auto* transfer = static_cast<Transfer*>(raw);
    const std::size_t bytes = size * count;
    if (transfer->body.size() + bytes > kMaxBody) {
        transfer->body_too_large = true;
        return 0; // ends the transfer with a write error
    }
    transfer->body.append(data, bytes);
    return bytes;
}

// curl calls this whenever it wants a descriptor watched differently. A removal unregisters the
// descriptor and erases both map entries. Otherwise the wanted directions become epoll flags, and
// a new descriptor is registered while a known one is modified. If Register returns token 0
// nothing is recorded, so HandleEvents ignores that descriptor.
int WebTransfers::OnSocket(CURL*, curl_socket_t fd, int what, void* raw, void*) {
    auto* self = static_cast<WebTransfers*>(raw);
    auto found = self->watched_.find(fd);
    if (what == CURL_POLL_REMOVE) {
        if (found != self->watched_.end()) {
            self->reactor_.Unregister(fd, found->second.token);
            self->token_fd_.erase(found->second.token);
            self->watched_.erase(found);
        }
        return 0;
    }
    std::uint32_t events = 0;
    if (what == CURL_POLL_IN || what == CURL_POLL_INOUT) {
        events |= EPOLLIN;
    }
    if (what == CURL_POLL_OUT || what == CURL_POLL_INOUT) {
        events |= EPOLLOUT;
    }
    if (found == self->watched_.end()) {
        const std::uint64_t token = self->reactor_.Register(fd, events, self->weak_from_this());
        if (token != 0) {
            self->watched_[fd] = Watched{token};
            self->token_fd_[token] = fd;
        }
    } else {
        self->reactor_.Modify(fd, found->second.token, events);
    }
    return 0;
}

// curl keeps one pending timeout at a time, so any earlier reactor timer is cancelled first. A
// negative timeout_ms asks for no timer, while 0 schedules an immediate action.
int WebTransfers::OnTimer(CURLM*, long timeout_ms, void* raw) {
    auto* self = static_cast<WebTransfers*>(raw);
    if (self->timer_ != 0) {
        self->reactor_.CancelTimer(self->timer_);
        self->timer_ = 0;
    }
    if (timeout_ms >= 0) {
        std::weak_ptr<WebTransfers> weak = self->weak_from_this();
        // A weak pointer is captured, so a timer that fires after this object is gone does
        // nothing. timer_ is cleared before Act because curl may set a new timer during that call.
        self->timer_ = self->reactor_.AddTimer(std::chrono::milliseconds(timeout_ms), [weak] {
            if (auto transfers = weak.lock()) {
                transfers->timer_ = 0;
                transfers->Act(CURL_SOCKET_TIMEOUT, 0);
            }
        });
    }
    return 0;
}

// Maps the reactor token back to its descriptor and turns epoll readiness into curl's select
// flags; error and hang-up both become CURL_CSELECT_ERR. Unknown tokens, such as one for a
// descriptor curl has already removed, are ignored.
void WebTransfers::HandleEvents(std::uint64_t token, std::uint32_t events) {
    auto found = token_fd_.find(token);
    if (found == token_fd_.end()) {
        return;
    }
    int flags = 0;
    if (events & EPOLLIN) {
        flags |= CURL_CSELECT_IN;
    }
    if (events & EPOLLOUT) {
        flags |= CURL_CSELECT_OUT;
    }
    if (events & (EPOLLERR | EPOLLHUP)) {
        flags |= CURL_CSELECT_ERR;
    }
    Act(found->second, flags);
}

// Finished transfers are collected after every socket action, so their answers go out in the same
// event-loop turn.
void WebTransfers::Act(curl_socket_t fd, int flags) {
    int running = 0;
    curl_multi_socket_action(multi_, fd, flags, &running);
    CollectFinished();
}

// Drains curl's message queue and acts only on DONE messages. The map entry is extracted before
// the handle leaves the multi handle. A handle with no entry is only freed.
void WebTransfers::CollectFinished() {
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
        if (message->msg != CURLMSG_DONE) {
            continue;
        }
        CURL* easy = message->easy_handle;
        const CURLcode result = message->data.result;
        auto node = transfers_.extract(easy);
        curl_multi_remove_handle(multi_, easy);
        if (!node.empty()) {
            Finish(std::move(node.mapped()), result);
        } else {
            curl_easy_cleanup(easy);
        }
    }
}

// The response code is read before the easy handle is freed. A curl failure gives the
// transfer-error base plus the curl code and the best text available. An HTTP status outside
// 200..299 becomes the code, with the body as text. Success gives code 0 and the body. Example: a
// 404 page answers 404 with its body.
void WebTransfers::Finish(std::unique_ptr<Transfer> transfer, CURLcode result) {
    long status = 0;
    curl_easy_getinfo(transfer->easy, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(transfer->easy);
    transfer->easy = nullptr;
    int code = 0;
    std::string text;
    if (result != CURLE_OK) {
        code = network_link::kRequestTransferError + static_cast<int>(result);
        // The text comes from the body limit first. If that was not hit, it comes from the error
        // buffer when curl wrote into it, and otherwise from the generic text for the code.
        text = transfer->body_too_large ? "answer too large"
               : transfer->error[0]     ? transfer->error
                                        : curl_easy_strerror(result);
    } else if (status < 200 || status >= 300) {
        code = static_cast<int>(status);
        text = std::move(transfer->body);
    } else {
        text = std::move(transfer->body);
    }
    transfer->request->Answer(transfer->generation, code, text);
}

// ---- WebRequest ----

void WebRequest::Release() {
    {
        // dispatch_mutex_ is taken only off the event thread. Answer holds it while calling the
        // sink, so once it is held no callback is running. On the event thread, locking it would
        // deadlock when Release is called from inside OnResponse.
        std::unique_lock<std::mutex> dispatch(dispatch_mutex_, std::defer_lock);
        if (!runtime_.reactor().InLoopThread()) {
            dispatch.lock();
        }
        std::lock_guard lock(mutex_);
        released_ = true;
        sink_ = nullptr;
        // Bumping the generation makes any answer still on its way stale.
        ++generation_;
        busy_ = false;
    }
    // The transfer holds this object until the event thread has dropped it.
    std::shared_ptr<WebRequest> self = shared_from_this();
    // Cancel runs on the event thread, where all curl calls happen; the captured shared pointer
    // keeps this object alive until that task has run.
    runtime_.reactor().Post([self] { self->runtime_.web().Cancel(self.get()); });
    runtime_.Forget(this);
}

// Unlike Release, this posts nothing and leaves busy_ as it is; it only drops the sink and makes
// later answers stale.
void WebRequest::Shutdown() {
    std::lock_guard lock(mutex_);
    released_ = true;
    sink_ = nullptr;
    ++generation_;
}

void WebRequest::SetSink(network_link::LinkRequestSink* sink) {
    std::lock_guard lock(mutex_);
    sink_ = sink;
}

// Does nothing when no request is in flight. Otherwise it frees the object for a new Request at
// once and cancels the transfer on the event thread. Example: with generation 4 in flight, Reset
// makes it 5, so an answer for 4 is dropped even if it arrives before Cancel runs.
void WebRequest::Reset() {
    {
        std::lock_guard lock(mutex_);
        if (!busy_) {
            return;
        }
        ++generation_;
        busy_ = false;
    }
    std::shared_ptr<WebRequest> self = shared_from_this();
    runtime_.reactor().Post([self] { self->runtime_.web().Cancel(self.get()); });
}

// Returns false for a null or empty address, while a request is in flight, or after release.
// Otherwise it takes the next generation and returns before any network work starts.
bool WebRequest::Request(const char* address) {
    if (address == nullptr || *address == '\0') {
        return false;
    }
    std::uint64_t generation;
    {
        std::lock_guard lock(mutex_);
        if (busy_ || released_) {
            return false;
        }
        busy_ = true;
        generation = ++generation_;
    }
    std::shared_ptr<WebRequest> self = shared_from_this();
    std::string copy = address;
    // The address is copied because the caller's pointer need not outlive this call. The posted
    // task checks the generation again, so a Reset or Release between posting and running skips
    // Start.
    runtime_.reactor().Post([self, generation, copy = std::move(copy)] {
        {
            std::lock_guard lock(self->mutex_);
            if (generation != self->generation_) {
                return;
            }
        }
        self->runtime_.web().Start(self, generation, copy);
    });
    return true;
}

// Holds dispatch_mutex_ across the sink call so that Release off the event thread waits for it.
// mutex_ is released before calling out, so the sink can call Request or Reset from OnResponse
// without deadlocking.
void WebRequest::Answer(std::uint64_t generation, int code, const std::string& text) {
    std::lock_guard dispatch(dispatch_mutex_);
    network_link::LinkRequestSink* sink;
    {
        std::lock_guard lock(mutex_);
        if (released_ || generation != generation_) {
            return;
        }
        sink = sink_;
    }
    if (sink != nullptr) {
        sink->OnResponse(this, code, text.c_str());
    }
}

} // namespace cordex
