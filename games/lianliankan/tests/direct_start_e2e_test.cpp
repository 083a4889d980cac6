// The tile game as the lobby starts it directly: account and password on its command line.
// Neither may be printed, and the password must not stay readable in the process's
// command line for other users' process listings. Needs an X display.

#include "test_support/spawn_logged.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

TEST(TileGameDirectStart, ThePasswordIsNeitherPrintedNorLeftInTheCommandLine) {
    const std::string log =
        (std::filesystem::temp_directory_path() / ("lianliankan-" + std::to_string(getpid())))
            .string();
    pid_t game = test_support::SpawnLogged({LIANLIANKAN_PATH, "huiyuan", "s3cret-pw"}, log);
    ASSERT_GT(game, 0);
    std::string cmdline;
    for (int i = 0; i < 50; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        cmdline = ReadAll("/proc/" + std::to_string(game) + "/cmdline");
        if (cmdline.find("s3cret-pw") == std::string::npos) {
            break;
        }
    }
    int status = 0;
    EXPECT_EQ(::waitpid(game, &status, WNOHANG), 0) << "the game window stays open";
    EXPECT_EQ(cmdline.find("s3cret-pw"), std::string::npos) << "wiped from the command line";
    EXPECT_NE(cmdline.find("huiyuan"), std::string::npos);
    ::kill(-game, SIGTERM);
    ::waitpid(game, &status, 0);
    const std::string output = ReadAll(log);
    EXPECT_EQ(output.find("s3cret-pw"), std::string::npos) << output;
    EXPECT_EQ(output.find("huiyuan"), std::string::npos) << output;
    std::filesystem::remove(log);
}

TEST(TileGameDirectStart, AnythingButAccountAndPasswordIsRefused) {
    const std::string log =
        (std::filesystem::temp_directory_path() / ("lianliankan-usage-" + std::to_string(getpid())))
            .string();
    EXPECT_FALSE(test_support::RunLogged({LIANLIANKAN_PATH, "only-one"}, log));
    EXPECT_NE(ReadAll(log).find("usage"), std::string::npos);
    std::filesystem::remove(log);
}

} // namespace
