/*
 * Serves every room server from one poll loop on loopback. Open loads the accounts, platform
 * settings, channel keys, prop prices and room plans, groups the rooms by port with one listener
 * per port (or all on options_.port), and builds a RoomWorld for each room. Run polls a wake pipe,
 * the listeners and the clients: it accepts links, assembles and deciphers frames for each
 * client's RoomSession, and queues the session's replies, enciphered and framed, in that client's
 * outbox. Every 100 ms it ticks all worlds and flushes the outboxes. Stop writes to the pipe so
 * Run returns; Run and Stop do nothing until Open has built the loop.
 */
#include "local_platform/rooms/room_servers.h"

#include "channel/channel_cipher.h"
#include "channel/frame.h"
#include "channel/frame_assembler.h"
#include "local_platform/data_file.h"
#include "local_platform/rooms/room_session.h"
#include "platform/tick.h"
#include "platform/unique_fd.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <list>
#include <set>

namespace local_platform {
namespace {

// Both the poll timeout and the spacing of world ticks, so worlds are ticked at most once per 100
// ms.
constexpr int kTickMilliseconds = 100;
// A client that stops reading is dropped before its queue grows without bound.
constexpr size_t kMostQueued = 64 * 1024 * 1024;

int ListenOn(int port, uint16_t& bound, std::string* error) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    int yes = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) ||
        ::listen(fd, 64)) {
        if (error) {
            *error =
                "cannot listen on 127.0.0.1:" + std::to_string(port) + ": " + std::strerror(errno);
        }
        if (fd >= 0) {
            ::close(fd);
        }
        return -1;
    }
    // getsockname reports the real port, which differs from the one asked for when 0 let the
    // system choose.
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    bound = ntohs(address.sin_port);
    return fd;
}

} // namespace

class RoomServers::Loop {
  public:
    // A listener and every room world served on it. The context points at RoomServers' shared
    // accounts, purses and prices, and at this port's own worlds, so sessions see only the rooms
    // of their port. Ports live in a std::list, so the Port pointers kept by clients and by Open
    // stay valid as more are added.
    struct Port {
        platform::UniqueFd listener;
        uint16_t number = 0;
        std::map<int32_t, std::unique_ptr<RoomWorld>> worlds;
        RoomServerContext context;
    };

    // The outbox a RoomSession writes to. outbound holds enciphered, framed bytes not yet sent,
    // and broken marks the client for removal at the end of the loop pass.
    struct Client : RoomOutbox {
        platform::UniqueFd fd;
        channel::FrameAssembler frames;
        std::unique_ptr<channel::ChannelCipher> cipher;
        std::unique_ptr<RoomSession> session;
        std::string outbound;
        bool broken = false;

        // The limit is checked before appending, so a queue can pass kMostQueued by one message.
        // After that, every later message is dropped and the client is marked broken.
        void Send(uint16_t id, const std::string& payload) override {
            if (outbound.size() > kMostQueued) {
                broken = true;
                return;
            }
            // The payload is copied so it can be enciphered in place, and the header carries the
            // enciphered body's length and the message id.
            std::string body = payload;
            std::span<uint8_t> bytes(reinterpret_cast<uint8_t*>(body.data()), body.size());
            cipher->Encipher(bytes);
            uint8_t header[channel::kFrameHeaderSize];
            channel::EncodeFrameHeader({static_cast<uint16_t>(body.size()), id}, header);
            outbound.append(reinterpret_cast<char*>(header), sizeof header);
            outbound.append(body);
        }
        // Later Send and Decipher calls on this client use the new key.
        void SetKey(const std::string& key) override {
            cipher->SetKey(
                std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(key.data()), key.size()));
        }
    };

    // The pipe's read end is the first fd polled in Run; Stop's byte on the write end wakes and
    // ends it.
    explicit Loop(RoomServers& owner) : owner_(owner) {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
            wake_read_.Reset(fds[0]);
            wake_write_.Reset(fds[1]);
        }
    }

    std::list<Port> ports;

    // Any readiness on the pipe ends Run, so the write's result is not needed.
    void Stop() {
        char byte = 1;
        [[maybe_unused]] ssize_t ignored = ::write(wake_write_.get(), &byte, 1);
    }

    // The pollfd list is rebuilt each pass: index 0 is the wake pipe, then one entry per port in
    // list order, then one per client. portOrder and clientOrder keep that order to map revents
    // back. POLLOUT is asked for only while a client has queued bytes.
    void Run() {
        uint64_t nextTick = 0;
        while (true) {
            std::vector<pollfd> polled;
            polled.push_back({wake_read_.get(), POLLIN, 0});
            std::vector<Port*> portOrder;
            for (Port& port : ports) {
                polled.push_back({port.listener.get(), POLLIN, 0});
                portOrder.push_back(&port);
            }
            std::vector<Client*> clientOrder;
            for (auto& [client, port] : clients_) {
                short events = POLLIN;
                if (!client->outbound.empty()) {
                    events |= POLLOUT;
                }
                polled.push_back({client->fd.get(), events, 0});
                clientOrder.push_back(client.get());
            }
            // A poll error other than EINTR ends Run; on EINTR every revents stays 0 and the pass
            // only ticks and sweeps.
            if (::poll(polled.data(), polled.size(), kTickMilliseconds) < 0 && errno != EINTR) {
                return;
            }
            // A pipe event, whether data or an error, stops the loop before any listener or client
            // is handled.
            if (polled[0].revents) {
                return;
            }
            for (size_t i = 0; i < portOrder.size(); ++i) {
                if (polled[1 + i].revents & POLLIN) {
                    Accept(*portOrder[i]);
                }
            }
            const size_t first = 1 + portOrder.size();
            for (size_t i = 0; i < clientOrder.size(); ++i) {
                Client& client = *clientOrder[i];
                const short revents = polled[first + i].revents;
                // POLLHUP and POLLERR also go through Read, whose recv then returns 0 or fails and
                // marks the client broken.
                if (revents & (POLLIN | POLLHUP | POLLERR)) {
                    Read(client);
                }
                // A client that Read just marked broken is not written to.
                if (!client.broken && (revents & POLLOUT)) {
                    Write(client);
                }
            }
            // nextTick starts at 0, so the first pass always ticks.
            const uint64_t now = platform::MonotonicNanoseconds() / 1000000;
            if (now >= nextTick) {
                nextTick = now + kTickMilliseconds;
                for (Port& port : ports) {
                    for (auto& [id, world] : port.worlds) {
                        world->Tick(now);
                    }
                }
                // After the tick, every client with queued bytes is flushed, so messages queued
                // since the poll go out without waiting for a POLLOUT round.
                for (auto& [client, port] : clients_) {
                    if (!client->outbound.empty()) {
                        Write(*client);
                    }
                }
            }
            // Broken clients are removed only here, after every step that uses the clientOrder
            // pointers. Destroying a Client closes its fd and drops its session.
            clients_.remove_if([](const auto& entry) { return entry.first->broken; });
        }
    }

  private:
    // Accepts until accept4 fails, which on the non-blocking listener includes having no more
    // pending links. Each client gets its own cipher made from the owner's keys and a session
    // bound to the port's context, with the client itself as outbox.
    void Accept(Port& port) {
        while (true) {
            int fd = ::accept4(port.listener.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (fd < 0) {
                return;
            }
            int yes = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
            auto client = std::make_unique<Client>();
            client->fd.Reset(fd);
            client->cipher = std::make_unique<channel::ChannelCipher>(owner_.keys_);
            // The session holds a reference to *client; moving the unique_ptr into clients_ keeps
            // the object's address, so that reference stays valid.
            client->session = std::make_unique<RoomSession>(port.context, *client);
            clients_.emplace_back(std::move(client), &port);
        }
    }

    // One recv of up to 16 KiB per ready event. EAGAIN and EINTR change nothing; 0 (the peer
    // closed) or any other error marks the client broken.
    void Read(Client& client) {
        uint8_t buffer[16384];
        ssize_t got = ::recv(client.fd.get(), buffer, sizeof buffer, 0);
        if (got < 0 && (errno == EAGAIN || errno == EINTR)) {
            return;
        }
        if (got <= 0) {
            client.broken = true;
            return;
        }
        client.frames.Append(std::span<const uint8_t>(buffer, static_cast<size_t>(got)));
        channel::FrameView frame;
        // Frames are taken until more bytes are needed; once the client is broken, no further
        // frame is handled.
        while (!client.broken) {
            auto status = client.frames.Next(frame);
            if (status == channel::FrameAssembler::Status::kNeedMore) {
                break;
            }
            if (status == channel::FrameAssembler::Status::kOversize) {
                owner_.options_.log("room: a client announced an oversize message; link closed");
                client.broken = true;
                break;
            }
            // Each payload is deciphered in place before it is copied for the session, so the
            // cipher state follows frame order.
            client.cipher->Decipher(frame.payload);
            std::string payload(reinterpret_cast<const char*>(frame.payload.data()),
                                frame.payload.size());
            // When the session refuses a message, whatever it queued before refusing is flushed
            // first, then the client is dropped.
            if (!client.session->OnMessage(frame.message_id, payload)) {
                owner_.options_.log("room: a client broke the conversation at message " +
                                    std::to_string(frame.message_id));
                Write(client);
                client.broken = true;
            }
        }
    }

    // Sends until the queue is empty or the socket would block, erasing each sent prefix.
    // MSG_NOSIGNAL turns a closed peer into an error that marks the client broken instead of a
    // SIGPIPE.
    void Write(Client& client) {
        while (!client.outbound.empty()) {
            ssize_t sent = ::send(client.fd.get(), client.outbound.data(), client.outbound.size(),
                                  MSG_NOSIGNAL);
            if (sent < 0 && (errno == EAGAIN || errno == EINTR)) {
                return;
            }
            if (sent <= 0) {
                client.broken = true;
                return;
            }
            client.outbound.erase(0, static_cast<size_t>(sent));
        }
    }

    RoomServers& owner_;
    platform::UniqueFd wake_read_;
    platform::UniqueFd wake_write_;
    std::list<std::pair<std::unique_ptr<Client>, Port*>> clients_;
};

RoomServers::RoomServers(RoomServerOptions options) : options_(std::move(options)) {
    // Without a log function, lines go to standard error.
    if (!options_.log) {
        options_.log = [](const std::string& line) { std::cerr << line << std::endl; };
    }
}

RoomServers::~RoomServers() = default;

// Only accounts.ini is required; a missing platform.ini or props.ini reads as an empty file,
// giving area 1, the default keys and no props for sale. No rooms also fails Open, with whatever
// error LoadRoomSpecs set.
bool RoomServers::Open(std::string* error) {
    const std::string& data = options_.data_folder;
    auto accountsFile = DataFile::Load(data + "/accounts.ini");
    if (!accountsFile) {
        if (error) {
            *error = "no accounts.ini in " + data;
        }
        return false;
    }
    accounts_ = Accounts::FromFile(*accountsFile);
    DataFile settings = DataFile::Load(data + "/platform.ini").value_or(DataFile());
    // AREAID defaults to 1, and a configured 0 is turned into 1 as well.
    area_ = static_cast<int32_t>(settings.GetNumber("PLATFORM", "AREAID", 1));
    if (area_ == 0) {
        area_ = 1;
    }
    keys_ = channel::DefaultChannelKeys();
    std::string keyHex = settings.Get("CHANNEL", "KEY");
    std::string ivHex = settings.Get("CHANNEL", "IV");
    // The default keys stay unless KEY or IV is given; then both must parse as hex keys or Open
    // fails.
    if (!keyHex.empty() || !ivHex.empty()) {
        auto parsed = channel::ParseChannelKeys(keyHex, ivHex);
        if (!parsed) {
            if (error) {
                *error = "platform.ini [CHANNEL] KEY/IV are not valid hex keys";
            }
            return false;
        }
        keys_ = *parsed;
    }
    prices_ = PropPrices::FromFile(DataFile::Load(data + "/props.ini").value_or(DataFile()));
    std::vector<RoomPlan> rooms = LoadRoomSpecs(data, error);
    if (rooms.empty()) {
        return false;
    }
    // A fresh Loop replaces any earlier one, closing its listeners and clients.
    unserved_.clear();
    loop_ = std::make_unique<Loop>(*this);
    std::map<int, Loop::Port*> byPort;
    std::set<int> unavailable;
    for (RoomPlan& room : rooms) {
        // A non-negative options_.port puts every room on that one listener; otherwise rooms
        // sharing a plan port share its listener through byPort.
        const int wanted = options_.port >= 0 ? options_.port : room.port;
        // Once a port has failed, later rooms on it are recorded as unserved without trying to
        // bind again.
        if (unavailable.count(wanted)) {
            unserved_[room.id] = static_cast<uint16_t>(wanted);
            continue;
        }
        // A reference into byPort's entry, null the first time a port is seen, so setting it below
        // records the new Port.
        Loop::Port*& port = byPort[wanted];
        if (!port) {
            std::string why;
            uint16_t bound = 0;
            int fd = ListenOn(wanted, bound, &why);
            if (fd < 0) {
                // Another platform (or a test's) may hold the fixed demo ports: the rest of
                // the platform still serves, and the log says which rooms are missing.
                options_.log("room servers: " + why + "; its rooms are not served");
                unavailable.insert(wanted);
                unserved_[room.id] = static_cast<uint16_t>(wanted);
                // The null entry is erased so byPort keeps only ports that were bound.
                byPort.erase(wanted);
                continue;
            }
            Loop::Port& made = loop_->ports.emplace_back();
            made.number = bound;
            made.listener.Reset(fd);
            made.context.accounts = &accounts_;
            made.context.purses = &purses_;
            made.context.prices = &prices_;
            made.context.worlds = &made.worlds;
            made.context.area = area_;
            made.context.log = options_.log;
            port = &made;
        }
        // The room's port is rewritten to the bound number before the plan is moved, so a plan
        // asking for port 0 reports the port really used.
        room.port = port->number;
        const int32_t id = room.id;
        port->worlds[id] =
            std::make_unique<RoomWorld>(std::move(room), area_, purses_, options_.log);
    }
    return true;
}

// Lists only served rooms with their bound ports; empty before Open.
std::map<int32_t, uint16_t> RoomServers::RoomPorts() const {
    std::map<int32_t, uint16_t> out;
    if (loop_) {
        for (const auto& port : loop_->ports) {
            for (const auto& [id, world] : port.worlds) {
                out[id] = port.number;
            }
        }
    }
    return out;
}

// Blocks until Stop is called or poll fails.
void RoomServers::Run() {
    if (loop_) {
        loop_->Run();
    }
}

void RoomServers::Stop() {
    if (loop_) {
        loop_->Stop();
    }
}

} // namespace local_platform
