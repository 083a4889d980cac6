// The CloseWnd program on a real display: a window of the asked size showing the page.

#include "platform/process.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

// The process environment, handed on to xdotool by posix_spawn.
extern char** environ;

namespace {

using namespace std::chrono_literals;
using platform::Process;

// Both an X display and xdotool are needed; without either, the display test is skipped.
bool HaveDisplay() {
    const char* display = std::getenv("DISPLAY");
    return display && *display && std::filesystem::exists("/usr/bin/xdotool");
}

// xdotool's answer, or empty.
std::string Xdotool(std::vector<std::string> arguments) {
    // Standard output goes to a file named by the process id, which is read back and removed after
    // xdotool exits. A failed spawn leaves no file and so yields an empty answer.
    std::string out = (std::filesystem::temp_directory_path() /
                       ("closewnd_xdotool_" + std::to_string(::getpid())))
                          .string();
    arguments.insert(arguments.begin(), "/usr/bin/xdotool");
    std::vector<char*> argv;
    for (std::string& a : arguments) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Descriptor 1 of the child, its standard output, is opened on the file.
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        ::waitpid(pid, nullptr, 0);
    }
    posix_spawn_file_actions_destroy(&actions);
    std::ifstream in(out);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    std::filesystem::remove(out);
    return text;
}

TEST(CloseWndE2e, ShowsThePageInAWindowOfTheGivenSize) {
    if (!HaveDisplay()) {
        GTEST_SKIP() << "needs an X display and xdotool (scripts/with-display.sh)";
    }
    std::string page = "file://" + std::string(LOBBY_TEST_DATA_DIR) + "/goodbye.html";
    auto closeWnd = Process::Start(CLOSE_WND_PATH, {"320", "200", page});
    ASSERT_TRUE(closeWnd);
    std::string id;
    // Polls every 100 ms, for up to 15 seconds, until a window has exactly the page's title.
    // CloseWnd sets that title once the page has loaded.
    for (int i = 0; i < 150 && id.empty(); ++i) {
        std::this_thread::sleep_for(100ms);
        id = Xdotool({"search", "--name", "^Goodbye page$"});
    }
    ASSERT_FALSE(id.empty()) << "no window took the page's title";
    // The search may list several window ids, one per line; only the first is used.
    id = id.substr(0, id.find('\n'));
    std::string geometry = Xdotool({"getwindowgeometry", id});
    EXPECT_NE(geometry.find("Geometry: 320x200"), std::string::npos) << geometry;
    // CloseWnd runs until its window closes, so the test kills it.
    closeWnd->Kill();
}

TEST(CloseWndE2e, RefusesBadArguments) {
    // Each list breaks one rule: too few arguments, a zero side, a side with letters, or an
    // address that is neither http, https nor file. Each one must make the program exit with
    // status 2.
    for (std::vector<std::string> arguments : {std::vector<std::string>{},
                                               {"320", "200"},
                                               {"0", "200", "http://h/"},
                                               {"320", "2x", "http://h/"},
                                               {"320", "200", "javascript:alert(1)"},
                                               {"320", "200", "/etc/passwd"}}) {
        auto process = Process::Start(CLOSE_WND_PATH, arguments);
        ASSERT_TRUE(process);
        auto status = process->Wait(10s);
        ASSERT_TRUE(status);
        EXPECT_TRUE(status->Is(2));
    }
}

} // namespace
