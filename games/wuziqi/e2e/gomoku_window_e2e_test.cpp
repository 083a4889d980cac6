// The Gomoku window as a player meets it: started with a ticket, it reads its launch block,
// connects to the room's relay (played here by the test), and a real click on the board
// becomes the move the server receives. Needs an X display and xdotool.

#include "channel/channel_cipher.h"
#include "channel/frame_assembler.h"
#include "game_launch/launch_block.h"
#include "game_launch/shared_data_library.h"
#include "test_support/spawn_logged.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using Message = std::pair<std::uint16_t, Bytes>;

// Reads the whole file as text; a file that cannot be opened gives an empty string.
std::string ReadAll(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

// The room's relay as the game client sees it, on a plain loopback socket.
class Room {
  public:
    // Binding loopback with port 0 lets the system pick a free port, which getsockname then reads
    // back for the launch block; the backlog of 1 fits the single client.
    Room() {
        listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(listener_, 1);
        socklen_t length = sizeof address;
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
    }
    ~Room() {
        close(listener_);
        if (peer_ >= 0) {
            close(peer_);
        }
    }
    std::uint16_t port() const { return port_; }

    // Waits at most 10 s for the client to connect; false on a timeout or a failed accept.
    bool Accept() {
        pollfd wait{listener_, POLLIN, 0};
        if (poll(&wait, 1, 10000) <= 0) {
            return false;
        }
        peer_ = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        return peer_ >= 0;
    }
    // The payload is enciphered in place first; the header is then the payload length and the
    // message id, each as two little-endian bytes.
    void Write(std::uint16_t id, Bytes payload) {
        cipher_.Encipher(payload);
        Bytes frame = {static_cast<std::uint8_t>(payload.size()),
                       static_cast<std::uint8_t>(payload.size() >> 8),
                       static_cast<std::uint8_t>(id), static_cast<std::uint8_t>(id >> 8)};
        frame.insert(frame.end(), payload.begin(), payload.end());
        send(peer_, frame.data(), frame.size(), MSG_NOSIGNAL);
    }
    // A frame already assembled is handed out before reading more, since one recv can carry
    // several frames; nothing comes back on a timeout or when the client closes the link.
    std::optional<Message> Read(int timeout_ms = 10000) {
        for (;;) {
            channel::FrameView frame;
            if (frames_.Next(frame) == channel::FrameAssembler::Status::kFrame) {
                cipher_.Decipher(frame.payload);
                return Message{frame.message_id, Bytes(frame.payload.begin(), frame.payload.end())};
            }
            pollfd wait{peer_, POLLIN, 0};
            if (poll(&wait, 1, timeout_ms) <= 0) {
                return std::nullopt;
            }
            std::uint8_t buffer[2048];
            ssize_t got = recv(peer_, buffer, sizeof buffer, 0);
            if (got <= 0) {
                return std::nullopt;
            }
            frames_.Append(std::span<const std::uint8_t>(buffer, static_cast<std::size_t>(got)));
        }
    }
    channel::ChannelCipher& cipher() { return cipher_; }

  private:
    int listener_ = -1;
    int peer_ = -1;
    std::uint16_t port_ = 0;
    channel::ChannelCipher cipher_;
    channel::FrameAssembler frames_;
};

// Runs xdotool with `arguments`; its standard output, or nothing when it failed.
std::optional<std::string> Xdotool(const fs::path& scratch, std::vector<std::string> arguments) {
    // Output goes to a fixed file, which is removed first so an earlier call's output is never
    // read as this one's.
    arguments.insert(arguments.begin(), "/usr/bin/xdotool");
    const fs::path log = scratch / "xdotool.out";
    fs::remove(log);
    if (!test_support::RunLogged(arguments, log.string())) {
        return std::nullopt;
    }
    return ReadAll(log);
}

TEST(GomokuWindow, AClickOnTheBoardIsTheMoveTheServerReceives) {
    // Skips rather than fails where there is no display or no xdotool.
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0' || !fs::exists("/usr/bin/xdotool")) {
        GTEST_SKIP() << "needs an X display and xdotool (scripts/with-display.sh)";
    }
    // A per-process scratch tree, holding Shared.so at its root and the game under Games/wuziqi.
    const fs::path scratch =
        fs::temp_directory_path() / ("gomoku-window-" + std::to_string(getpid()));
    fs::remove_all(scratch);
    fs::create_directories(scratch / "Games" / "wuziqi");
    fs::copy_file(SHARED_LIBRARY, scratch / "Shared.so");
    fs::copy_file(WUZIQI_PATH, scratch / "Games" / "wuziqi" / "wuziqi");

    Room room;
    // The launch block goes into a shared block named by the ticket. The client gets only the
    // ticket on its command line, so the address and port reach it through the block.
    game_launch::SharedDataLibrary shared(scratch.string());
    const std::string ticket = "WindowTest" + std::to_string(getpid());
    game_launch::SharedBlock block = shared.Create(ticket, game_launch::kLaunchBlockSize);
    ASSERT_TRUE(block);
    game_launch::LaunchData data;
    data.address = "127.0.0.1";
    data.port = std::to_string(room.port());
    data.room_number = 201;
    data.ticket = ticket;
    auto bytes = game_launch::BuildLaunchBlock(data);
    std::memcpy(block.Bytes().data(), bytes.data(), bytes.size());

    const std::string log = (scratch / "wuziqi.out").string();
    pid_t client = test_support::SpawnLogged(
        {(scratch / "Games" / "wuziqi" / "wuziqi").string(), ticket}, log);
    ASSERT_GT(client, 0);
    ASSERT_TRUE(room.Accept()) << ReadAll(log);

    // The relay's half of the handshake, then the client's version check.
    EXPECT_EQ(room.Read(), (Message{1, Bytes{1, 0, 0, 0}}));
    // The first exchange echoes {1, 0, 0, 0}. The client's empty request 11 is then answered by
    // 12, carrying a length byte of 16 and the key.
    room.Write(1, Bytes{1, 0, 0, 0});
    EXPECT_EQ(room.Read(), (Message{11, Bytes{}}));
    const Bytes key(16, 0x3C);
    Bytes answer = {16};
    answer.insert(answer.end(), key.begin(), key.end());
    room.Write(12, answer);
    // The key is set only after the answer is written, so the answer goes out under the cipher's
    // earlier state and every later frame, both ways, under the key.
    room.cipher().SetKey(key);
    // 113 carries the same four bytes as EncodeClientVersion; 114 answers with result 0 followed
    // by a version.
    EXPECT_EQ(room.Read(), (Message{113, Bytes{0xDD, 0x69, 0x32, 0x01}}));
    room.Write(114, Bytes{0x00, 0xDD, 0x4A, 0x28, 0x07}); // version 120081117
    // The player sits at seat 0 with Black: the first move is theirs.
    room.Write(11102, Bytes{0x00, 0x00, 0x58, 0x02, 0, 0, 2, 'm', 'e', 3, 'B', 'o', 't'});

    std::string window;
    // Polls up to 100 times at 100 ms, about 10 s, for a visible window of the client's process,
    // keeping the first id xdotool prints.
    for (int i = 0; i < 100 && window.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        auto found = Xdotool(scratch, {"search", "--onlyvisible", "--pid", std::to_string(client)});
        if (found && !found->empty()) {
            window = found->substr(0, found->find('\n'));
        }
    }
    ASSERT_FALSE(window.empty()) << ReadAll(log);
    // Lists every window of that class, so the client's window id must be among them.
    auto engine_windows = Xdotool(scratch, {"search", "--class", "VELD'S GAME ENGINE"});
    ASSERT_TRUE(engine_windows);
    EXPECT_NE(engine_windows->find(window), std::string::npos)
        << "the engine's window class, which the lobby's hot key hides";

    // The centre point of the board (7, 7): 16 + 24 + 7 * 34 pixels into the window.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    // The pointer moves relative to the window, so 278 lands on (7, 7) wherever the window sits,
    // and the click must come out as the 11200 move action for (7, 7).
    ASSERT_TRUE(Xdotool(scratch, {"mousemove", "--window", window, "278", "278"}));
    ASSERT_TRUE(Xdotool(scratch, {"click", "1"}));
    EXPECT_EQ(room.Read(), (Message{11200, Bytes{0x01, 7, 7}}));

    // The server's end of the game: the client says it leaves, so the room reports nothing.
    room.Write(11200, Bytes{0x04, 0x03, 0x00, 0x00});
    // The client answers the game over with 11101 carrying 0x00, the same bytes as EncodeLeaving.
    EXPECT_EQ(room.Read(), (Message{11101, Bytes{0x00}}));

    ::kill(-client, SIGTERM);
    ::waitpid(client, nullptr, 0);
    // The log must show the start as decoded, seat 0 with Black at seat 0, but never the ticket,
    // which was both a command-line argument and the block's name.
    EXPECT_NE(ReadAll(log).find("wuziqi: start seat=0 black=0"), std::string::npos);
    EXPECT_EQ(ReadAll(log).find(ticket), std::string::npos) << "the ticket is never printed";
    fs::remove_all(scratch);
}

} // namespace
