/*
 * Runs two loopback TCP listeners from one poll loop on the calling thread: one speaks a framed,
 * enciphered authentication protocol, the other answers one HTTP request per connection. Open
 * reads platform.ini, accounts.ini and pushed.ini from the data folder, binds both listeners and
 * builds the Loop. Run then blocks until Stop writes a byte to the loop's wake pipe. Each accepted
 * connection becomes a Client: Read passes its bytes either to the frame assembler, cipher and
 * AuthSession or to the HTTP head buffer. Queued replies leave through Write, and clients whose
 * descriptor was reset are dropped at the end of each pass.
 */
#include "local_platform/platform_server.h"

#include "channel/channel_cipher.h"
#include "channel/frame.h"
#include "channel/frame_assembler.h"
#include "local_platform/data_file.h"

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
#include <vector>

namespace local_platform {
namespace {

// Owns one descriptor and closes it on destruction or Reset; it is move-only so each descriptor
// has a single owner, and -1 means empty.
class Fd {
  public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() { Reset(); }
    Fd(Fd&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    Fd& operator=(Fd&& other) noexcept {
        if (this != &other) {
            Reset();
            fd_ = other.fd_;
            other.fd_ = -1;
        }
        return *this;
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    void Reset() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        fd_ = -1;
    }

  private:
    int fd_;
};

bool SetNonBlocking(int fd) {
    int flags = ::fcntl(fd, F_GETFL, 0);
    // Adds O_NONBLOCK to the existing flags instead of replacing them.
    return flags >= 0 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

Fd Listen(int port, uint16_t& boundPort, std::string* error) {
    Fd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    int yes = 1;
    ::setsockopt(fd.get(), SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    if (fd.get() < 0 || ::bind(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) ||
        ::listen(fd.get(), 64) || !SetNonBlocking(fd.get())) {
        if (error) {
            *error =
                "cannot listen on 127.0.0.1:" + std::to_string(port) + ": " + std::strerror(errno);
        }
        return Fd();
    }
    socklen_t length = sizeof address;
    ::getsockname(fd.get(), reinterpret_cast<sockaddr*>(&address), &length);
    // With port 0 the chosen port is only known here, which is why callers read authPort and
    // httpPort after Open.
    boundPort = ntohs(address.sin_port);
    return fd;
}

// One accepted client of either server.
struct Client {
    Fd fd;
    // Chooses the handler Read uses; only auth clients have frames, cipher and session set.
    bool is_auth = false;
    // Set once a conversation is over: Read then discards incoming bytes, and Write closes the
    // socket as soon as outbound is empty.
    bool close_when_flushed = false;
    // Bytes waiting to be sent; while non-empty the loop also polls the socket for POLLOUT.
    std::string outbound;
    // Authentication side.
    std::unique_ptr<channel::FrameAssembler> frames;
    std::unique_ptr<channel::ChannelCipher> cipher;
    std::unique_ptr<AuthSession> session;
    // Web side.
    std::string request;
};

// An HTTP client whose buffered bytes exceed this without a blank line is disconnected.
constexpr size_t kLongestHttpHead = 16384;

} // namespace

// Holds the listeners, the wake pipe and every client. It reaches the server's accounts, keys and
// settings through owner_, so the PlatformServer must outlive it.
class PlatformServer::Loop {
  public:
    Loop(PlatformServer& owner, Fd auth, Fd http)
        : owner_(owner), auth_(std::move(auth)), http_(std::move(http)),
          site_(owner.options_.data_folder) {
        int fds[2];
        // Run polls the read end first, so one byte written by Stop ends the loop; the pipe is
        // non-blocking so Stop's write never blocks.
        if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
            wake_read_ = Fd(fds[0]);
            wake_write_ = Fd(fds[1]);
        }
    }

    void Stop() {
        // write is callable from a signal handler, which lets Stop be used there. Its result is
        // ignored because one byte already waiting in the pipe is enough.
        char byte = 1;
        [[maybe_unused]] ssize_t ignored = ::write(wake_write_.get(), &byte, 1);
    }

    void Run();

  private:
    void Accept(int listener, bool is_auth);
    void Read(Client& client);
    void Write(Client& client);
    void OnAuthBytes(Client& client, const uint8_t* data, size_t size);
    void OnHttpBytes(Client& client, const char* data, size_t size);
    void Log(const std::string& line) { owner_.options_.log(line); }

    PlatformServer& owner_;
    Fd auth_;
    Fd http_;
    Fd wake_read_;
    Fd wake_write_;
    HttpSite site_;
    std::list<Client> clients_;
};

void PlatformServer::Loop::Run() {
    while (true) {
        // The poll set is rebuilt on each pass: slots 0 to 2 are the wake pipe and the two
        // listeners, and slot i + 3 belongs to order[i].
        std::vector<pollfd> polled;
        polled.push_back({wake_read_.get(), POLLIN, 0});
        polled.push_back({auth_.get(), POLLIN, 0});
        polled.push_back({http_.get(), POLLIN, 0});
        // std::list keeps element addresses stable when clients are appended, so these pointers
        // stay valid through the pass. Clients accepted during this pass are not in order and are
        // first polled on the next pass.
        std::vector<Client*> order;
        for (Client& client : clients_) {
            short events = POLLIN;
            if (!client.outbound.empty()) {
                events |= POLLOUT;
            }
            polled.push_back({client.fd.get(), events, 0});
            order.push_back(&client);
        }
        // Waits without timeout; a signal (EINTR) just restarts the pass.
        if (::poll(polled.data(), polled.size(), -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            Log(std::string("poll failed: ") + std::strerror(errno));
            return;
        }
        // Any event on the wake pipe, even an error, ends Run; the clients and listeners stay
        // open.
        if (polled[0].revents) {
            return;
        }
        if (polled[1].revents & POLLIN) {
            Accept(auth_.get(), true);
        }
        if (polled[2].revents & POLLIN) {
            Accept(http_.get(), false);
        }
        for (size_t i = 0; i < order.size(); ++i) {
            Client& client = *order[i];
            short revents = polled[i + 3].revents;
            // POLLHUP and POLLERR also go to Read so that recv reports the end or the error and
            // the descriptor is reset. The descriptor check skips clients already closed earlier
            // in this pass.
            if ((revents & (POLLIN | POLLHUP | POLLERR)) && client.fd.get() >= 0) {
                Read(client);
            }
            if ((revents & POLLOUT) && client.fd.get() >= 0) {
                Write(client);
            }
        }
        // Clients are erased only here, after the pass, so no pointer in order is used after its
        // client is gone.
        clients_.remove_if([](const Client& c) { return c.fd.get() < 0; });
    }
}

void PlatformServer::Loop::Accept(int listener, bool is_auth) {
    // Accepts until accept4 fails, normally with EAGAIN on the non-blocking listener, so one
    // wake-up drains every pending connection.
    while (true) {
        Fd fd(::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
        if (fd.get() < 0) {
            return;
        }
        int yes = 1;
        ::setsockopt(fd.get(), IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
        Client& client = clients_.emplace_back();
        client.fd = std::move(fd);
        client.is_auth = is_auth;
        if (is_auth) {
            client.frames = std::make_unique<channel::FrameAssembler>();
            // Each auth client gets its own cipher built from the server keys. The session shares
            // the server's accounts, pushed files and settings, and logs through the loop.
            client.cipher = std::make_unique<channel::ChannelCipher>(owner_.keys_);
            client.session = std::make_unique<AuthSession>(
                owner_.accounts_, owner_.pushed_, owner_.auth_settings_,
                [this](const std::string& line) { Log(line); });
        }
    }
}

void PlatformServer::Loop::Read(Client& client) {
    uint8_t buffer[16384];
    // One recv per readiness event; any bytes left over raise POLLIN again on the next pass.
    ssize_t got = ::recv(client.fd.get(), buffer, sizeof buffer, 0);
    if (got < 0 && (errno == EAGAIN || errno == EINTR)) {
        return;
    }
    // Zero means the peer closed, and other errors also close. Resetting the descriptor marks the
    // client for removal at the end of the pass.
    if (got <= 0) {
        client.fd.Reset();
        return;
    }
    // The recv above still consumes the bytes, so they do not raise POLLIN again, and a hang-up is
    // still noticed.
    if (client.close_when_flushed) {
        return; // the conversation is over; whatever else arrives is not read
    }
    if (client.is_auth) {
        OnAuthBytes(client, buffer, static_cast<size_t>(got));
    } else {
        OnHttpBytes(client, reinterpret_cast<const char*>(buffer), static_cast<size_t>(got));
    }
    // Tries to send the replies at once rather than waiting for the next poll.
    if (client.fd.get() >= 0 && !client.outbound.empty()) {
        Write(client);
    }
}

void PlatformServer::Loop::Write(Client& client) {
    // Sends until everything is out or the socket would block. A partial send erases only what
    // went out, and the rest waits for the next POLLOUT.
    while (!client.outbound.empty()) {
        ssize_t sent =
            ::send(client.fd.get(), client.outbound.data(), client.outbound.size(), MSG_NOSIGNAL);
        if (sent < 0 && (errno == EAGAIN || errno == EINTR)) {
            return;
        }
        if (sent <= 0) {
            client.fd.Reset();
            return;
        }
        client.outbound.erase(0, static_cast<size_t>(sent));
    }
    // Reached only with outbound empty, so the whole final reply has been handed to the kernel
    // before the close.
    if (client.close_when_flushed) {
        client.fd.Reset();
    }
}

void PlatformServer::Loop::OnAuthBytes(Client& client, const uint8_t* data, size_t size) {
    // A read may hold part of a frame or several frames; the assembler buffers them, and the loop
    // below handles each complete frame in arrival order.
    client.frames->Append(std::span<const uint8_t>(data, size));
    channel::FrameView frame;
    while (true) {
        auto status = client.frames->Next(frame);
        if (status == channel::FrameAssembler::Status::kNeedMore) {
            return;
        }
        if (status == channel::FrameAssembler::Status::kOversize) {
            Log("client announced an oversize message; link closed");
            client.fd.Reset();
            return;
        }
        // The payload is deciphered in place and then copied into a string for the session.
        client.cipher->Decipher(frame.payload);
        std::string payload(reinterpret_cast<const char*>(frame.payload.data()),
                            frame.payload.size());
        // One message may yield several replies; each is framed, enciphered and queued in order.
        std::vector<AuthReply> replies;
        bool goOn = client.session->OnMessage(frame.message_id, payload, replies);
        for (AuthReply& reply : replies) {
            uint8_t header[channel::kFrameHeaderSize];
            channel::EncodeFrameHeader({static_cast<uint16_t>(reply.payload.size()), reply.id},
                                       header);
            std::span<uint8_t> bytes(reinterpret_cast<uint8_t*>(reply.payload.data()),
                                     reply.payload.size());
            client.cipher->Encipher(bytes);
            client.outbound.append(reinterpret_cast<const char*>(header), sizeof header);
            client.outbound.append(reply.payload);
            // SetKey runs only after this reply has been enciphered, so the reply itself still
            // goes out under the previous key.
            if (!reply.key_after.empty()) {
                client.cipher->SetKey(std::span<const uint8_t>(
                    reinterpret_cast<const uint8_t*>(reply.key_after.data()),
                    reply.key_after.size()));
            }
        }
        // When the session returns false, frames still in the assembler are not handled. Replies
        // already queued are still sent, and the socket closes once they are flushed, or at once
        // if nothing is queued.
        if (!goOn) {
            Log("client broke the conversation at message " + std::to_string(frame.message_id));
            client.close_when_flushed = true;
            if (client.outbound.empty()) {
                client.fd.Reset();
            }
            return;
        }
    }
}

void PlatformServer::Loop::OnHttpBytes(Client& client, const char* data, size_t size) {
    client.request.append(data, size);
    // Only the head up to and including the blank line goes to the site; any body is ignored, and
    // each connection gets one response.
    size_t end = client.request.find("\r\n\r\n");
    if (end == std::string::npos) {
        // The limit applies only while the terminator is still missing; a head that arrives
        // complete is answered whatever its length.
        if (client.request.size() > kLongestHttpHead) {
            client.fd.Reset();
        }
        return;
    }
    client.outbound = site_.Respond(client.request.substr(0, end + 4));
    // Read ignores anything further, sends the response at once, and Write closes the socket after
    // the last byte.
    client.close_when_flushed = true;
}

PlatformServer::PlatformServer(ServerOptions options) : options_(std::move(options)) {
    if (!options_.log) {
        // Without a log callback, lines go to stderr, and endl flushes each one.
        options_.log = [](const std::string& line) { std::cerr << line << std::endl; };
    }
}

PlatformServer::~PlatformServer() = default;

bool PlatformServer::Open(std::string* error) {
    const std::string& data = options_.data_folder;
    // platform.ini is optional: without it an empty DataFile makes every setting below take its
    // default. accounts.ini is required.
    DataFile settings = DataFile::Load(data + "/platform.ini").value_or(DataFile());
    auto accountsFile = DataFile::Load(data + "/accounts.ini");
    if (!accountsFile) {
        if (error) {
            *error = "no accounts.ini in " + data;
        }
        return false;
    }
    accounts_ = Accounts::FromFile(*accountsFile);
    std::string problems;
    // Problems with pushed files are logged but do not stop Open.
    pushed_ = PushedFiles::Load(data, DataFile::Load(data + "/pushed.ini").value_or(DataFile()),
                                &problems, options_.room_ports);
    if (!problems.empty()) {
        options_.log(problems);
    }
    auth_settings_.area_id = static_cast<int32_t>(settings.GetNumber("PLATFORM", "AREAID", 0));
    auth_settings_.chunk_size = static_cast<size_t>(settings.GetNumber("PLATFORM", "CHUNK", 4096));
    // Out-of-range chunk sizes fall back to 4096; for example, CHUNK=0 and CHUNK=10000 both give
    // 4096.
    if (auth_settings_.chunk_size < 1 || auth_settings_.chunk_size > 8192) {
        auth_settings_.chunk_size = 4096;
    }
    keys_ = channel::DefaultChannelKeys();
    std::string keyHex = settings.Get("CHANNEL", "KEY");
    std::string ivHex = settings.Get("CHANNEL", "IV");
    // The default keys are replaced only when KEY or IV is set. Setting either one sends both
    // texts to ParseChannelKeys, and a parse failure aborts Open.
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
    // A non-negative port in the options wins. The default of -1 reads AUTH_PORT or HTTP_PORT,
    // which fall back to 0, meaning any free port.
    int authPort = options_.auth_port >= 0
                       ? options_.auth_port
                       : static_cast<int>(settings.GetNumber("PLATFORM", "AUTH_PORT", 0));
    int httpPort = options_.http_port >= 0
                       ? options_.http_port
                       : static_cast<int>(settings.GetNumber("PLATFORM", "HTTP_PORT", 0));
    Fd auth = Listen(authPort, auth_port_, error);
    if (auth.get() < 0) {
        return false;
    }
    // If this listener fails, the auth listener is closed by its Fd destructor and loop_ stays
    // null.
    Fd http = Listen(httpPort, http_port_, error);
    if (http.get() < 0) {
        return false;
    }
    loop_ = std::make_unique<Loop>(*this, std::move(auth), std::move(http));
    return true;
}

void PlatformServer::Run() {
    // Run and Stop do nothing until Open has succeeded.
    if (loop_) {
        loop_->Run();
    }
}

void PlatformServer::Stop() {
    if (loop_) {
        loop_->Stop();
    }
}

} // namespace local_platform
