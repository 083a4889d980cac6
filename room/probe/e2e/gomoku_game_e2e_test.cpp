// A game of Gomoku from start to end through the real pieces: the local platform's room
// server with its bot, room-probe launching the real game client from a program folder
// laid out as users get it, and the relay between them. Needs an X display.

#include "test_support/spawn_logged.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

class GomokuGameTest : public ::testing::Test {
  protected:
    void SetUp() override {
        scratch_ = fs::temp_directory_path() / ("gomoku-e2e-" + std::to_string(::getpid()));
        fs::remove_all(scratch_);
        // A program folder as the install manager leaves it: the game under Games/, from
        // the platform's update folder.
        program_ = scratch_ / "Lobby";
        fs::create_directories(program_ / "Games" / "wuziqi");
        fs::copy_file(fs::path(LOBBY_STAGE_DIR) / "Lobby" / "Shared.so", program_ / "Shared.so");
        fs::copy_file(fs::path(LOBBY_STAGE_DIR) / "demo_data" / "update" / "VudeVori" / "Games" /
                          "wuziqi" / "wuziqi",
                      program_ / "Games" / "wuziqi" / "wuziqi");
        platform_log_ = (scratch_ / "platform.out").string();
        platform_ = test_support::SpawnLogged(
            {LOCAL_PLATFORM_PATH, "--data", (fs::path(LOBBY_STAGE_DIR) / "demo_data").string(),
             "--auth-port", "0", "--http-port", "0", "--room-port", "0", "--client-files",
             program_.string()},
            platform_log_);
        ASSERT_GT(platform_, 0);
        static const std::regex room("room=201:([0-9]+)\n");
        static const std::regex auth("auth-port=([0-9]+)\n");
        for (int i = 0; i < 400 && room_port_.empty(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
            const std::string text = ReadFile(platform_log_);
            std::smatch found;
            if (std::regex_search(text, found, auth)) {
                auth_port_ = found[1];
            }
            if (std::regex_search(text, found, room)) {
                room_port_ = found[1];
            }
        }
        ASSERT_FALSE(room_port_.empty()) << ReadFile(platform_log_);
    }
    void TearDown() override {
        if (platform_ > 0) {
            ::kill(-platform_, SIGTERM);
            ::waitpid(platform_, nullptr, 0);
        }
        std::error_code ignored;
        fs::remove_all(scratch_, ignored);
    }

    // room-probe at a Gomoku table with the bot; returns its exit status and output.
    int Play(const std::string& seat, std::string& output) {
        const std::string log = (scratch_ / ("probe-" + seat + ".out")).string();
        // The client's bot plays three moves, then resigns: a short game with a result.
        ::setenv("WUZIQI_AUTOPLAY", "1", 1);
        ::setenv("WUZIQI_RESIGN_AFTER", "3", 1);
        bool ok = test_support::RunLogged({ROOM_PROBE_PATH,
                                           "--ini",
                                           (program_ / "Lobby.ini").string(),
                                           "--host",
                                           "127.0.0.1",
                                           "--port",
                                           room_port_,
                                           "--room",
                                           "201",
                                           "--account",
                                           "huiyuan",
                                           "--password",
                                           "demo123",
                                           "--login",
                                           "--auth-host",
                                           "127.0.0.1",
                                           "--auth-port",
                                           auth_port_,
                                           "--games",
                                           (program_ / "Games").string(),
                                           "--keyword",
                                           "wuziqi",
                                           "--sit",
                                           seat,
                                           "--ready",
                                           "--wait-game",
                                           "20",
                                           "--wait-game-end",
                                           "60",
                                           "--stay",
                                           "3"},
                                          log);
        output = ReadFile(log);
        return ok ? 0 : 1;
    }

    fs::path scratch_;
    fs::path program_;
    std::string platform_log_;
    pid_t platform_ = -1;
    std::string auth_port_;
    std::string room_port_;
};

// Each line in turn, in order.
void ExpectInOrder(const std::string& output, const std::vector<std::string>& lines) {
    std::size_t at = 0;
    for (const std::string& line : lines) {
        std::size_t found = output.find(line, at);
        ASSERT_NE(found, std::string::npos) << "missing after offset " << at << ": " << line << "\n"
                                            << output;
        at = found + line.size();
    }
}

TEST_F(GomokuGameTest, AScriptedGameAgainstTheBotIsPlayedThroughTheRelayToItsEnd) {
    std::string output;
    EXPECT_EQ(Play("7:1", output), 0) << output;
    // The probe's relay lines and the game client's own lines share one output.
    ExpectInOrder(output,
                  {"game-start: table=7\n", "launch: started\n", "relay: connected\n",
                   "relay: key sent\n", "relay: to server id=113 ", "relay: to client id=11102 "});
    ExpectInOrder(output, {"wuziqi: connected\n", "wuziqi: version answer=0\n",
                           "wuziqi: start seat=1 black=0\n", "wuziqi: move seat=0 ",
                           "wuziqi: move seat=1 ", "wuziqi: over outcome=3 winner=0\n"});
    // The relay prints from the network thread, the probe's events from its own loop, so
    // each keeps its own order only.
    ExpectInOrder(output, {"relay: to client id=11104 ", "relay: link ended by the room\n"});
    ExpectInOrder(output, {"numbers: score=-10 wins=0 losses=1 draws=0\n", "game-end: text="});
    EXPECT_EQ(output.find("11105 sent"), std::string::npos) << "the room ended the link";
    EXPECT_EQ(output.find("refused"), std::string::npos);
    EXPECT_EQ(output.find("demo123"), std::string::npos);
}

} // namespace
