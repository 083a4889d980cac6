/*
 * Joins two sockets of the loaded network library over loopback and times batched sends through
 * them. Connect makes a listener, a socket for the accept to fill and a writer, hands listener and
 * writer to the Waiter and the accepted socket to the Reader, then blocks until the connect
 * outcome is known. Transfer arms the Reader's ByteCounter with the batch size, sends one frame
 * per call, and waits while the Reader, called from the library's receive events, counts the
 * bytes.
 */
#include "cordex_link_pair.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {

constexpr int kReadBuffer = 64 * 1024;

} // namespace

// Reads everything waiting on each receive event and counts it.
class CordexLinkPair::Reader : public network_link::LinkSocketSink {
  public:
    ByteCounter counter;

    void OnSocketReceive(network_link::LinkSocket* socket, std::int32_t code) override {
        if (code != 0) {
            return;
        }
        // Loops until Recv returns zero or less, so one receive event drains everything queued,
        // not just one 64 KiB piece.
        for (;;) {
            const std::int32_t n = socket->Recv(buffer_.data(), kReadBuffer, 0);
            if (n <= 0) {
                return;
            }
            counter.Add(static_cast<std::size_t>(n));
        }
    }
    void OnSocketSend(network_link::LinkSocket*, std::int32_t) override {}
    void OnAccept(network_link::LinkSocket*, std::int32_t) override {}
    void OnConnect(network_link::LinkSocket*, std::int32_t) override {}
    void OnClose(network_link::LinkSocket*, std::int32_t) override {}

  private:
    std::vector<std::uint8_t> buffer_ = std::vector<std::uint8_t>(kReadBuffer);
};

// Accepts the one connection and reports the writer's connect outcome.
class CordexLinkPair::Waiter : public network_link::LinkSocketSink {
  public:
    network_link::LinkSocket* accept_into = nullptr;

    void OnSocketReceive(network_link::LinkSocket*, std::int32_t) override {}
    void OnSocketSend(network_link::LinkSocket*, std::int32_t) override {}
    void OnAccept(network_link::LinkSocket* listener, std::int32_t code) override {
        std::lock_guard lock(mutex_);
        // accepted_ lets only the first successful accept fill accept_into; later accept events
        // change nothing.
        if (code == 0 && !accepted_ && accept_into != nullptr) {
            accepted_ = listener->Accept(*accept_into);
            changed_.notify_all();
        }
    }
    void OnConnect(network_link::LinkSocket*, std::int32_t code) override {
        std::lock_guard lock(mutex_);
        connect_code_ = code;
        connected_ = true;
        changed_.notify_all();
    }
    void OnClose(network_link::LinkSocket*, std::int32_t) override {}

    // The connect code once both ends are up, or -1 on time-out.
    int WaitForBothEnds() {
        std::unique_lock lock(mutex_);
        const bool done = changed_.wait_for(lock, std::chrono::seconds(10), [this] {
            // A non-zero connect code ends the wait without an accept, so a refused connect is
            // reported at once rather than after the ten-second limit.
            return connected_ && (accepted_ || connect_code_ != 0);
        });
        return done ? connect_code_ : -1;
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool accepted_ = false;
    bool connected_ = false;
    int connect_code_ = 0;
};

CordexLinkPair::CordexLinkPair()
    : reader_(std::make_unique<Reader>()), waiter_(std::make_unique<Waiter>()) {}

CordexLinkPair::~CordexLinkPair() {
    // The sockets are released here, before library_ is destroyed, since members are destroyed
    // only after this body runs.
    for (network_link::LinkSocket* socket : {writer_, accepted_, listener_}) {
        if (socket != nullptr) {
            socket->Release();
        }
    }
}

std::unique_ptr<CordexLinkPair> CordexLinkPair::Open(const std::string& library_path,
                                                     std::string* error) {
    std::unique_ptr<CordexLinkPair> pair(new CordexLinkPair());
    pair->library_ = network_link::LinkLibrary::Load(library_path, error);
    if (!pair->library_ || !pair->Connect(error)) {
        return nullptr;
    }
    return pair;
}

bool CordexLinkPair::Connect(std::string* error) {
    listener_ = library_->CreateSocket(network_link::kKindPlainSocket);
    accepted_ = library_->CreateSocket(network_link::kKindPlainSocket);
    writer_ = library_->CreateSocket(network_link::kKindServerSocket);
    if (listener_ == nullptr || accepted_ == nullptr || writer_ == nullptr) {
        *error = "cannot make the sockets";
        return false;
    }
    // Sinks and the accept target are set before Bind, Listen and Connect are called, so the first
    // accept and connect events find them in place.
    accepted_->SetSink(reader_.get());
    waiter_->accept_into = accepted_;
    listener_->SetSink(waiter_.get());
    writer_->SetSink(waiter_.get());
    char address[256] = {};
    std::uint16_t port = 0;
    // Port zero lets the system choose; GetLocalAddress reports the port it chose, which the
    // writer then connects to.
    if (!listener_->Bind(0, "127.0.0.1") || !listener_->Listen(1) ||
        !listener_->GetLocalAddress(address, port) || !writer_->Connect(port, "127.0.0.1")) {
        *error = "cannot listen or connect on loopback";
        return false;
    }
    const int code = waiter_->WaitForBothEnds();
    if (code != 0) {
        *error = "connect failed with code " + std::to_string(code);
        return false;
    }
    return true;
}

bool CordexLinkPair::Transfer(const std::vector<std::uint8_t>& frame, long count) {
    const auto length = static_cast<std::int32_t>(frame.size());
    reader_->counter.Arm(frame.size() * static_cast<std::size_t>(count));
    for (long i = 0; i < count; ++i) {
        // A Send that takes fewer bytes than the whole frame counts as failure; nothing is
        // retried.
        if (writer_->Send(frame.data(), length, 0) != length) {
            return false;
        }
    }
    return reader_->counter.WaitForBatch();
}
