/*
 * Declares StreamSocket, a non-blocking TCP socket that serves callers as a
 * network_link::LinkSocket, gets readiness callbacks from the event thread as an EventHandler, and
 * can be torn down as a LinkObject. Work done under `mutex_` goes through the *Locked helpers,
 * which gather sink notifications into a PendingList. Fire and Deliver then hand those
 * notifications to the sink once the lock is released, and FireLater defers a single one. An
 * outgoing link passes through the State values and tries the resolved addresses in turn,
 * optionally through a proxy handshake.
 */
#pragma once

#include "cordex/proxy_handshake.h"
#include "cordex/reactor.h"
#include "cordex/resolver.h"
#include "cordex/runtime.h"
#include "cordex/send_buffer.h"
#include "network_link/link_interface.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace cordex {

// A TCP socket of kind 0x10001 or 0x10002: non-blocking, driven by the event thread.
// Operations may come from any thread; `mutex_` guards the state, and no lock of ours is
// held while a sink handler runs.
class StreamSocket final : public network_link::LinkSocket,
                           public EventHandler,
                           public LinkObject,
                           public std::enable_shared_from_this<StreamSocket> {
  public:
    // `allow_proxy` is copied into the const `allow_proxy_`, so it is fixed for the object's whole
    // life.
    StreamSocket(Runtime& runtime, bool allow_proxy);
    ~StreamSocket() override;

    // network_link::LinkSocket
    void Release() override;
    void SetSink(network_link::LinkSocketSink* sink) override;
    void GetLocalValue(std::int32_t& value) override;
    bool GetLocalAddress(char (&address)[256], std::uint16_t& port) override;
    bool GetPeerAddress(char (&address)[256], std::uint16_t& port) override;
    bool IsValid() override;
    bool IsConnected() override;
    bool Connect(std::uint16_t port, const char* address) override;
    bool Bind(std::uint16_t port, const char* address) override;
    bool Listen(std::int32_t backlog) override;
    bool Accept(network_link::LinkSocket& socket) override;
    void Close() override;
    std::int32_t Send(const void* bytes, std::int32_t length, std::int32_t flags) override;
    std::int32_t Recv(void* buffer, std::int32_t capacity, std::int32_t flags) override;
    std::int32_t GetLastError() override;
    void SetProxy(std::int32_t type, std::uint16_t port, const char* host, const char* user,
                  const char* password) override;
    std::int32_t HasError() override;
    std::int32_t GetErrorCode() override;

    // EventHandler
    void HandleEvents(std::uint64_t token, std::uint32_t events) override;

    // LinkObject
    void Shutdown() override;
    // Hands out the LinkSocket base subobject, so whoever holds this void pointer must cast it
    // back to network_link::LinkSocket*, not to StreamSocket* or to another base.
    void* InterfacePointer() override { return static_cast<network_link::LinkSocket*>(this); }

  private:
    // The local (getsockname) or peer (getpeername) address of the socket.
    bool SocketAddress(char (&address)[256], std::uint16_t& port, bool peer);
    enum class State { kIdle, kResolving, kConnecting, kHandshake, kConnected, kBound, kListening };
    enum class Event { kReceive, kSend, kAccept, kConnect, kClose };
    // One sink notification waiting to be delivered: the kind of event and the code handed to the
    // sink with it.
    struct Pending {
        Event event;
        int code;
    };
    using PendingList = std::vector<Pending>;

    bool AdoptAccepted(int fd);
    // Takes the list gathered under `mutex_` together with the generation it was gathered under;
    // it is not among the helpers that expect the lock, so no lock of ours is held while the
    // handlers run.
    void Fire(const PendingList& pending, std::uint64_t generation);
    void FireLater(Pending pending, std::uint64_t generation);
    void Deliver(network_link::LinkSocketSink* sink, Event event, int code);

    // These expect `mutex_` held.
    bool UsesProxy() const;
    void CloseLocked();
    void FailConnectLocked(int code, PendingList& pending);
    void ConnectNextAddressLocked(PendingList& pending);
    void TcpConnectedLocked(PendingList& pending);
    void LinkUpLocked(PendingList& pending);
    void HandshakeInputLocked(PendingList& pending);
    bool FlushLocked(PendingList& pending);
    void WatchLocked();
    void LinkEndedLocked(int code, PendingList& pending);
    // Resolver callback that gets back the generation of the Connect that started the lookup;
    // since every Connect changes `generation_`, a mismatch marks a lookup from a superseded
    // attempt.
    void OnResolved(std::uint64_t generation, std::vector<Resolver::Address> addresses, int error);
    // Timer callback that is stamped with a generation in the same way as OnResolved.
    void OnConnectTimeout(std::uint64_t generation);

    Runtime& runtime_;
    const bool allow_proxy_;

    std::mutex dispatch_mutex_; // held by the event thread while a handler runs
    std::mutex mutex_;
    bool released_ = false;
    network_link::LinkSocketSink* sink_ = nullptr;
    State state_ = State::kIdle;
    int fd_ = -1;
    std::uint64_t token_ = 0;
    std::uint64_t generation_ = 0; // changes with every Connect, Accept and Close
    Reactor::TimerId timer_ = 0;
    std::vector<Resolver::Address> addresses_;
    std::size_t next_address_ = 0;
    int last_error_ = 0;
    int error_code_ = 0;
    bool has_error_ = false;

    SendBuffer out_;
    std::vector<std::uint8_t> prefetched_; // bytes that came with the proxy's answer
    std::unique_ptr<ProxyHandshake> handshake_;
    std::vector<std::uint8_t> handshake_in_;

    // Starts at kProxyNone, so a socket uses no proxy until SetProxy sets a type.
    int proxy_type_ = network_link::kProxyNone;
    std::uint16_t proxy_port_ = 0;
    std::string proxy_host_;
    std::string proxy_user_;
    std::string proxy_password_;
    std::string target_host_;
    std::uint16_t target_port_ = 0;
};

} // namespace cordex
