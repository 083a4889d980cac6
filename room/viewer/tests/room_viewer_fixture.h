#pragma once

// What every end-to-end test of room-viewer starts from: the local platform started on
// loopback ports of its own choosing, room-viewer started against one of its rooms (logged
// in as the demo member "huiyuan", 1024 x 720), the room's log read back, and the screen
// points the room log names for tools. The programs run in process groups of their own
// and end with the test, children and all.

#include "platform/text/code_page.h"
#include "platform/window/tests/x_input.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace room_viewer_e2e {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

inline std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

inline bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(50ms);
    }
    return true;
}

// A child process in a process group of its own, with its output in a file (standard
// error in the file's ".err" twin) and, optionally, a pipe to its standard input.
class Child {
  public:
    Child(std::vector<std::string> argv, const std::string& out, bool withInput) {
        int pipeFds[2] = {-1, -1};
        if (withInput && ::pipe(pipeFds) != 0) {
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (withInput) {
            posix_spawn_file_actions_adddup2(&actions, pipeFds[0], 0);
            posix_spawn_file_actions_addclose(&actions, pipeFds[1]);
        } else {
            posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        }
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        posix_spawn_file_actions_addopen(&actions, 2, (out + ".err").c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attributes, 0);
        std::vector<char*> args;
        for (std::string& a : argv) {
            args.push_back(a.data());
        }
        args.push_back(nullptr);
        if (posix_spawn(&pid_, args[0], &actions, &attributes, args.data(), environ) != 0) {
            pid_ = -1;
        }
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
        if (withInput) {
            ::close(pipeFds[0]);
            input_ = pipeFds[1];
        }
    }
    ~Child() {
        if (input_ >= 0) {
            ::close(input_);
        }
        if (pid_ > 0 && !exited_) {
            ::kill(-pid_, SIGTERM);
            Wait(5s);
            if (!exited_) {
                ::kill(-pid_, SIGKILL);
                ::waitpid(pid_, nullptr, 0);
            }
        }
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool Running() const { return pid_ > 0 && !exited_; }
    // Every thread's stack of a child that hangs, when gdb is at hand: a hang seen once in
    // a long run is otherwise lost.
    std::string Stacks() const {
        if (!Running()) {
            return {};
        }
        const std::string file = "/tmp/room-viewer-stacks-" + std::to_string(pid_);
        const std::string command = "gdb -batch -p " + std::to_string(pid_) +
                                    " -ex 'thread apply all bt 30' >" + file + " 2>&1";
        if (std::system(command.c_str()) != 0) {
            return "(no stacks: gdb could not attach)";
        }
        std::ifstream in(file);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::remove(file.c_str());
        return text;
    }
    void Say(const std::string& line) {
        const std::string text = line + "\n";
        if (input_ >= 0) {
            (void)!::write(input_, text.data(), text.size());
        }
    }
    // The exit status, or nothing when it did not end in time.
    std::optional<int> Wait(std::chrono::milliseconds timeout) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!exited_ && std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                exited_ = true;
                status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                break;
            }
            std::this_thread::sleep_for(20ms);
        }
        return exited_ ? std::optional<int>(status_) : std::nullopt;
    }

  private:
    pid_t pid_ = -1;
    int input_ = -1;
    bool exited_ = false;
    int status_ = -1;
};

class RoomViewerFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!platform::test::DisplayAvailable()) {
            GTEST_SKIP() << "needs an X display and xdotool (scripts/with-display.sh)";
        }
        setenv("WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS", "1", 1);
        setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", 1);
        scratch_ = fs::temp_directory_path() / ("room-viewer-e2e-" + std::to_string(::getpid()));
        fs::create_directories(scratch_ / "client");
        const std::string stage = LOBBY_STAGE_DIR;
        // A games folder as the install manager leaves it, in a program folder with the
        // shared-data library, which the game client finds next to its Games folder.
        fs::create_directories(scratch_ / "client" / "Games" / "wuziqi");
        fs::copy_file(stage + "/Lobby/Shared.so", scratch_ / "client" / "Shared.so");
        fs::copy_file(stage + "/demo_data/update/VudeVori/Games/wuziqi/wuziqi",
                      scratch_ / "client" / "Games" / "wuziqi" / "wuziqi");
        platform_ = std::make_unique<Child>(
            std::vector<std::string>{stage + "/tools/local-platform", "--data",
                                     std::string(LOBBY_SOURCE_DIR) + "/local_platform/demo_data",
                                     "--auth-port", "0", "--http-port", "0", "--room-port", "0",
                                     "--client-files", (scratch_ / "client").string()},
            (scratch_ / "platform.out").string(), false);
        ASSERT_TRUE(WaitFor(
            [&] {
                const std::string text = ReadFile(scratch_ / "platform.out");
                std::smatch m;
                static const std::regex room("room=401:([0-9]+)\n");
                static const std::regex gomoku("room=201:([0-9]+)\n");
                static const std::regex auth("auth-port=([0-9]+)\n");
                static const std::regex http("http-port=([0-9]+)\n");
                if (std::regex_search(text, m, room)) {
                    room_port_ = m[1];
                }
                if (std::regex_search(text, m, gomoku)) {
                    gomoku_port_ = m[1];
                }
                if (std::regex_search(text, m, auth)) {
                    auth_port_ = m[1];
                }
                if (std::regex_search(text, m, http)) {
                    http_port_ = m[1];
                }
                return !room_port_.empty() && !gomoku_port_.empty() && !auth_port_.empty() &&
                       !http_port_.empty();
            },
            15s))
            << ReadFile(scratch_ / "platform.out") << ReadFile(scratch_ / "platform.out.err");
        // The lobby reads its catalogue in GBK, as the platform pushes it.
        std::ofstream(scratch_ / "vimbry.xml", std::ios::binary) << platform::Utf8ToGbk(ReadFile(
            std::string(LOBBY_SOURCE_DIR) + "/local_platform/demo_data/catalogue/vimbry.xml"));
    }
    void TearDown() override {
        viewer_.reset();
        platform_.reset();
        std::error_code ignored;
        fs::remove_all(scratch_, ignored);
    }

    // room-viewer in `room` (the Gomoku room 201 has a server of its own), with `more`
    // options; its standard input takes the viewer's commands (Child::Say).
    void StartViewer(const std::string& room = "401", std::vector<std::string> more = {}) {
        room_ = room;
        std::vector<std::string> argv{std::string(LOBBY_STAGE_DIR) + "/tools/room-viewer",
                                      "--ini",
                                      (scratch_ / "client" / "Lobby.ini").string(),
                                      "--catalogue",
                                      (scratch_ / "vimbry.xml").string(),
                                      "--room",
                                      room,
                                      "--port",
                                      room == "201" ? gomoku_port_ : room_port_,
                                      "--account",
                                      "huiyuan",
                                      "--password",
                                      "demo123",
                                      "--login",
                                      "--auth-host",
                                      "127.0.0.1",
                                      "--auth-port",
                                      auth_port_,
                                      "--size",
                                      "1024x720"};
        argv.insert(argv.end(), more.begin(), more.end());
        viewer_ =
            std::make_unique<Child>(std::move(argv), (scratch_ / "viewer.out").string(), true);
    }
    std::string Output() const { return ReadFile(scratch_ / "viewer.out"); }
    std::string Errors() const { return ReadFile(scratch_ / "viewer.out.err"); }
    std::string RoomLog() const { return folder_.empty() ? "" : ReadFile(folder_ + "zarnet.log"); }
    bool LogShows(const std::string& text) const {
        return WaitFor([&] { return RoomLog().find(text) != std::string::npos; }, 5s);
    }
    // The last lines of the room log, for failure messages.
    std::string LogTail() const {
        const std::string log = RoomLog();
        return log.substr(log.size() > 3000 ? log.size() - 3000 : 0);
    }
    // Lines of the room log that begin with `head` and were written to their end (the log
    // is written in blocks).
    std::size_t WholeLines(const std::string& head) const {
        const std::string log = RoomLog();
        std::size_t count = 0;
        for (std::size_t at = log.find(head); at != std::string::npos;
             at = log.find(head, at + 1)) {
            count += log.find('\n', at) != std::string::npos ? 1 : 0;
        }
        return count;
    }
    bool WaitForLines(const std::string& head, std::size_t count) const {
        return WaitFor([&] { return WholeLines(head) >= count; }, 10s);
    }

    // The room is open when the viewer named its folder and window, the room was entered
    // and laid out.
    bool WaitForRoom() {
        return WaitFor(
            [&] {
                const std::string out = Output();
                std::smatch m;
                static const std::regex folder("folder (\\S+)\n");
                static const std::regex window("window (-?[0-9]+) (-?[0-9]+) ([0-9]+) ([0-9]+)\n");
                if (std::regex_search(out, m, folder)) {
                    folder_ = m[1];
                }
                if (std::regex_search(out, m, window)) {
                    origin_ = {std::stoi(m[1]), std::stoi(m[2])};
                }
                return !folder_.empty() && origin_ &&
                       out.find("event kind=1 first=0 second=" + room_) != std::string::npos &&
                       RoomLog().find("LAYOUT: size=1024x720") != std::string::npos;
            },
            30s);
    }
    // The screen point "name=X,Y" (window coordinates in the log) of the last line of the
    // room log that begins with `head`.
    platform::Point PointOf(const std::string& head, const std::string& name) const {
        const std::string log = RoomLog();
        const std::size_t line = log.rfind(head);
        const std::size_t at = line == std::string::npos ? line : log.find(" " + name + "=", line);
        int x = 0, y = 0;
        if (at != std::string::npos) {
            std::sscanf(log.c_str() + at + name.size() + 2, "%d,%d", &x, &y);
        }
        return {origin_->x + x, origin_->y + y};
    }
    // A point of the last layout line.
    platform::Point LayoutPoint(const std::string& name) const {
        return PointOf("LAYOUT: size=1024x720", name);
    }

    fs::path scratch_;
    std::string room_;
    std::string room_port_;
    std::string gomoku_port_;
    std::string auth_port_;
    std::string http_port_;
    std::string folder_;
    std::optional<platform::Point> origin_;
    std::unique_ptr<Child> platform_;
    std::unique_ptr<Child> viewer_;
};

} // namespace room_viewer_e2e
