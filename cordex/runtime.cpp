#include "cordex/runtime.h"

#include "cordex/stream_socket.h"
#include "cordex/web_request.h"
#include "network_link/link_interface.h"

#include <cstdlib>
#include <curl/curl.h>
#include <vector>

namespace cordex {
namespace {

// Connecting (name look-up, TCP and the proxy's answer) gives up after this long.
// CORDEX_CONNECT_TIMEOUT_MS overrides it, so tests need not wait that long.
std::chrono::milliseconds ConnectTimeout() {
    long ms = 20000;
    if (const char* text = std::getenv("CORDEX_CONNECT_TIMEOUT_MS")) {
        char* end = nullptr;
        const long parsed = std::strtol(text, &end, 10);
        if (end != text && *end == '\0' && parsed > 0 && parsed <= 600000) {
            ms = parsed;
        }
    }
    return std::chrono::milliseconds(ms);
}

} // namespace

Runtime::Runtime() : connect_timeout_(ConnectTimeout()) {
    // Never paired with curl_global_cleanup: other code of the process may use libcurl.
    curl_global_init(CURL_GLOBAL_DEFAULT);
    web_ = std::make_shared<WebTransfers>(reactor_, connect_timeout_);
    reactor_.Start();
}

Runtime::~Runtime() {
    reactor_.Stop();
    resolver_.Stop();
    web_->Shutdown();
    std::vector<std::shared_ptr<LinkObject>> left;
    {
        std::lock_guard lock(objects_mutex_);
        for (auto& [raw, object] : objects_) {
            left.push_back(object);
        }
        objects_.clear();
    }
    for (auto& object : left) {
        object->Shutdown();
    }
    left.clear();
    // Tasks posted while stopping may still hold objects.
    reactor_.Stop();
}

void* Runtime::MakeObject(int kind) {
    std::shared_ptr<LinkObject> object;
    switch (kind) {
    case network_link::kKindPlainSocket:
        object = std::make_shared<StreamSocket>(*this, false);
        break;
    case network_link::kKindServerSocket:
        object = std::make_shared<StreamSocket>(*this, true);
        break;
    case network_link::kKindWebRequest:
        object = std::make_shared<WebRequest>(*this);
        break;
    default:
        return nullptr;
    }
    void* pointer = object->InterfacePointer();
    std::lock_guard lock(objects_mutex_);
    objects_.emplace(object.get(), std::move(object));
    return pointer;
}

void Runtime::Forget(LinkObject* object) {
    std::shared_ptr<LinkObject> dropped;
    std::lock_guard lock(objects_mutex_);
    auto found = objects_.find(object);
    if (found != objects_.end()) {
        dropped = std::move(found->second);
        objects_.erase(found);
    }
}

} // namespace cordex
