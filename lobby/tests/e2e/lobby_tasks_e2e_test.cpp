// The download task container and the room tab's close button on a real X display: the
// lobby started from a copy of the staged program folder, the local platform behind it,
// an update server of the test that pauses in the middle of the game's file, real input
// through xdotool and screenshots of the screen.
#include "engine/resources/texture.h"
#include "engine/resources/texture_codecs.h"
#include "lobby/tests/e2e/held_update_server.h"
#include "lobby/tests/e2e/staged_program.h"
#include "lobby/tests/e2e/tree_rows.h"
#include "lobby/tests/e2e/window_geometry.h"
#include "lobby/tests/scratch_folder.h"
#include "platform/text/code_page.h"
#include "test_support/spawn_logged.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const char* kXdotool = "/usr/bin/xdotool";

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class TasksE2e : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display || !fs::exists(kXdotool)) {
            GTEST_SKIP() << "needs an X display and xdotool (scripts/with-display.sh)";
        }
        const fs::path stage = LOBBY_STAGE_DIR;
        if (!fs::exists(stage / "Lobby/Panels/ZarnetOne.so") ||
            !fs::exists(stage / "demo_data/update/VudeVori/Games/wuziqi/wuziqi.png")) {
            GTEST_SKIP() << "no room module or staged games";
        }
        lobby_test::CopyStagedProgram(stage, root_.path());
        fs::copy_file(std::string(LOBBY_STUB_PANELS) + "/lobby_auto_login.so",
                      root_.File("Lobby/Panels/Ostrel.so"));
        root_.Write("Lobby/vimbry.zip", platform::Utf8ToGbk(ReadFile(
                                            std::string(LOBBY_SOURCE_DIR) +
                                            "/local_platform/demo_data/catalogue/vimbry.xml")));
        root_.Write("run/.keep", "");
        setenv("XDG_RUNTIME_DIR", root_.File("run").c_str(), 1);
        if (fs::exists("/usr/bin/openbox")) {
            window_manager_ = test_support::SpawnLogged({"/usr/bin/openbox"}, "/dev/null");
            std::this_thread::sleep_for(500ms);
        }
    }
    void TearDown() override {
        for (pid_t pid : {lobby_, platform_, window_manager_}) {
            if (pid > 0) {
                ::kill(-pid, pid == lobby_ ? SIGKILL : SIGTERM);
                ::waitpid(pid, nullptr, 0);
            }
        }
    }

    std::string Xdotool(const std::vector<std::string>& arguments) {
        const std::string log = root_.File("xdotool.out");
        fs::remove(log);
        std::vector<std::string> argv = {kXdotool};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        test_support::RunLogged(argv, log);
        return ReadFile(log);
    }
    bool Logged(const std::string& line) {
        return ReadFile(root_.File("lobby.log")).find(line) != std::string::npos;
    }
    bool WaitFor(const std::string& line, std::chrono::seconds limit = 20s) {
        const auto until = std::chrono::steady_clock::now() + limit;
        while (!Logged(line) && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(100ms);
        }
        return Logged(line);
    }
    using Geometry = lobby_test::Geometry;
    Geometry WindowGeometry(const std::string& id) {
        return lobby_test::ParseWindowGeometry(Xdotool({"getwindowgeometry", "--shell", id}));
    }
    std::string WaitForWindow(const std::string& name) {
        for (int i = 0; i < 100; ++i) {
            std::istringstream ids(
                Xdotool({"search", "--onlyvisible", "--name", "^" + name + "$"}));
            for (std::string id; ids >> id;) {
                if (WindowGeometry(id).width > 100) {
                    return id;
                }
            }
            std::this_thread::sleep_for(200ms);
        }
        return {};
    }
    bool Activate(const std::string& id) {
        for (int i = 0; i < 20; ++i) {
            Xdotool({"windowactivate", "--sync", id});
            const std::string active = Xdotool({"getactivewindow"});
            if (active.substr(0, active.find('\n')) == id) {
                return true;
            }
            std::this_thread::sleep_for(200ms);
        }
        return false;
    }
    void Click(const Geometry& g, int dx, int dy, int times) {
        Xdotool({"mousemove", std::to_string(g.x + dx), std::to_string(g.y + dy), "click",
                 "--repeat", std::to_string(times), "--delay", "80", "1"});
    }
    struct Counts {
        int bar_green = -1;   // the progress bar's green in the task area
        int icon_board = -1;  // the board colour of the Gomoku icon beside 五子棋 in the tree
        int stopped_red = -1; // the red of a stopped task's text in the task area
    };
    // A screenshot of the lobby's window, counted: the task area lies at the foot of the
    // left column (5 pixels in and above the bottom, 230 by 100); the icon of the second
    // game in the tree around (60, 202).
    Counts Shot(const Geometry& g, const std::string& keep_as = {}) {
        const std::string shot = keep_as.empty() ? root_.File("shot.png") : keep_as;
        fs::remove(shot);
        test_support::RunLogged({std::string(LOBBY_STAGE_DIR) + "/tools/screen-capture", shot,
                                 std::to_string(g.x), std::to_string(g.y), std::to_string(g.width),
                                 std::to_string(g.height)},
                                root_.File("shot.log"));
        const std::string png = ReadFile(shot);
        auto picture = engine::DecodePng(
            engine::ByteSpan(reinterpret_cast<const std::uint8_t*>(png.data()), png.size()));
        Counts counts;
        if (!picture) {
            return counts;
        }
        auto count = [&](int x0, int y0, int x1, int y1, std::uint32_t rgb, int tolerance) {
            int n = 0;
            for (int y = y0; y < y1; ++y) {
                for (int x = x0; x < x1; ++x) {
                    const std::uint32_t p = picture->Row(y)[x];
                    bool near = true;
                    for (int shift = 0; shift <= 16; shift += 8) {
                        near = near && std::abs(static_cast<int>(p >> shift & 0xFF) -
                                                static_cast<int>(rgb >> shift & 0xFF)) <= tolerance;
                    }
                    n += near;
                }
            }
            return n;
        };
        counts.bar_green = count(5, g.height - 105, 235, g.height - 5, 0x2DA44E, 0);
        counts.icon_board = count(48, 192, 74, 214, 0xE3B96B, 12);
        counts.stopped_red = count(5, g.height - 105, 235, g.height - 5, 0xCF222E, 12);
        return counts;
    }

    // The lobby logged in, the local platform behind it and the update server of the test
    // in front of it; a double click on the first room of 五子棋 starts the game's download,
    // which the server holds after half of the game's file.
    void StartHeldDownload() {
        // The update server of the test: the game with its icon and a file big enough that
        // half of it makes a bar, from the staged games.
        const std::string update = root_.File("update/");
        const std::string games = update + "VudeVori/Games/";
        fs::create_directories(games + "wuziqi");
        fs::copy_file(std::string(LOBBY_STAGE_DIR) +
                          "/demo_data/update/VudeVori/Games/wuziqi/wuziqi.png",
                      games + "wuziqi/wuziqi.png");
        root_.Write("update/VudeVori/Games/wuziqi/data.bin", std::string(1 << 20, 'g'));
        fs::copy_file(std::string(LOBBY_SOURCE_DIR) +
                          "/local_platform/demo_data/update/VudeVori/Lobby.key",
                      update + "VudeVori/Lobby.key");
        ASSERT_TRUE(test_support::RunLogged({std::string(LOBBY_STAGE_DIR) + "/tools/local-platform",
                                             "build-key", "--games", games, "--keyword", "wuziqi",
                                             "--out", games + "wuziqi.key"},
                                            root_.File("key.log")))
            << ReadFile(root_.File("key.log"));
        server_ = lobby_test::StartHeldUpdateServer(update.substr(0, update.size() - 1),
                                                    "/VudeVori/Games/wuziqi/data.bin");

        const std::string folder = root_.File("Lobby/");
        platform_ = test_support::SpawnLogged(
            {std::string(LOBBY_STAGE_DIR) + "/tools/local-platform", "--data",
             std::string(LOBBY_SOURCE_DIR) + "/local_platform/demo_data", "--client-files", folder,
             "--auth-port", "0", "--http-port", "0"},
            root_.File("platform.log"));
        for (int i = 0;
             i < 100 && ReadFile(root_.File("platform.log")).find("web=") == std::string::npos;
             ++i) {
            std::this_thread::sleep_for(50ms);
        }
        ASSERT_NE(ReadFile(root_.File("platform.log")).find("web="), std::string::npos);
        root_.Write("Lobby/AutoServer.ini", platform::Utf8ToGbk("[SERVERROOT]\nTITLE=测试\nSITE=" +
                                                                server_->site() + "\n"));

        lobby_ = test_support::SpawnLogged({root_.File("Lobby/Lobby")}, root_.File("lobby.log"));
        ASSERT_GT(lobby_, 0);
        ASSERT_TRUE(WaitFor("lobby: online counts of game 2:"))
            << ReadFile(root_.File("lobby.log"));
        const std::string window = WaitForWindow("游戏大厅");
        ASSERT_FALSE(window.empty());
        ASSERT_TRUE(Activate(window));
        g_ = WindowGeometry(window);
        window_ = window;
        const Counts before = Shot(g_);
        EXPECT_EQ(before.bar_green, 0);
        EXPECT_EQ(before.icon_board, 0) << "the game is not installed yet";
        EXPECT_LT(lobby_test::FirstRoomMarkPixels(g_, LOBBY_STAGE_DIR, root_.File("")), 10)
            << "五子棋 is open before its expander is clicked";

        // The expander of the second game (五子棋), then a double click on its first room.
        Click(g_, 42, 202, 1);
        ASSERT_TRUE(lobby_test::WaitForFirstRoomRow(g_, LOBBY_STAGE_DIR, root_.File("")))
            << "五子棋 did not open in the tree";
        Click(g_, 112, 222, 2);
        ASSERT_TRUE(WaitFor("lobby: download tasks shown: 1")) << ReadFile(root_.File("lobby.log"));
        for (int i = 0; i < 100 && !server_->Holding(); ++i) {
            std::this_thread::sleep_for(50ms);
        }
        ASSERT_TRUE(server_->Holding());
    }

    lobby_test::ScratchFolder root_;
    std::unique_ptr<update_test::ScriptedHttpServer> server_;
    std::string window_;
    Geometry g_;
    pid_t lobby_ = -1;
    pid_t platform_ = -1;
    pid_t window_manager_ = -1;
};

// A game's download shows its task with a progress bar in the left column, which goes when
// the game is installed; the room then opens in a tab whose close button (a real click)
// closes it.
TEST_F(TasksE2e, ADownloadShowsItsProgressBarAndTheTabCloseButtonClosesTheRoom) {
    StartHeldDownload();
    if (HasFatalFailure()) {
        return;
    }
    const Geometry g = g_;
    const std::string window = window_;
    const std::string folder = root_.File("Lobby/");
    // Half of the game's bytes: a bar of about half of its 140 pixels, 8 high.
    int green = 0;
    for (int i = 0; i < 30 && green < 200; ++i) {
        std::this_thread::sleep_for(100ms);
        green = Shot(g).bar_green;
    }
    EXPECT_GT(green, 200) << "no progress bar in the task area";
    EXPECT_EQ(Shot(g).stopped_red, 0);
    EXPECT_LT(green, 140 * 8);
    // LOBBY_E2E_TASKS_SCREENSHOT=<name> keeps the lobby with its download as <name>.png,
    // with the game installed as <name>-done.png and with the room's tab as
    // <name>-room.png (docs/).
    const char* keep = std::getenv("LOBBY_E2E_TASKS_SCREENSHOT");
    if (keep) {
        Shot(g, std::string(keep) + ".png");
    }
    EXPECT_FALSE(Logged("lobby: entered room"));

    server_->Release();
    ASSERT_TRUE(WaitFor("lobby: download of wuziqi done")) << ReadFile(root_.File("lobby.log"));
    ASSERT_TRUE(WaitFor("lobby: download tasks shown: 0"));
    EXPECT_TRUE(Logged("lobby: icons of wuziqi read again (1 games)"));
    EXPECT_EQ(ReadFile(folder + "Games/wuziqi/data.bin").size(), 1u << 20);
    std::this_thread::sleep_for(300ms);
    const Counts done = Shot(g, keep ? std::string(keep) + "-done.png" : std::string());
    EXPECT_EQ(done.bar_green, 0) << "the task is still shown";
    // The tree shows the installed game's own icon.
    EXPECT_GT(done.icon_board, 20);

    // The room opens in a tab; its close button sits at the tab's right end: with a room's
    // tab selected the left column is hidden, so the tab bar starts 8 pixels into the main
    // view right of the 13-pixel split bar, 6 pixels above its bottom; the room's tab
    // follows the lobby's 96-pixel tab from x = 17, and its 14-pixel button is 5 pixels in
    // from its right end.
    Click(g, 112, 222, 2);
    ASSERT_TRUE(WaitFor("lobby: entered room 201 of game 2")) << ReadFile(root_.File("lobby.log"));
    std::this_thread::sleep_for(500ms);
    ASSERT_TRUE(Activate(window));
    if (keep) {
        Shot(g, std::string(keep) + "-room.png");
    }
    const int close_x = 13 + 8 + 17 + 96 + 96 - 5 - 7;
    const int close_y = g.height - 6 - 32 + 3 + 13;
    Click(g, close_x, close_y, 1);
    ASSERT_TRUE(WaitFor("lobby: room tab closed", 10s)) << ReadFile(root_.File("lobby.log"));

    // No room is left: the first Alt+F4 ends the lobby.
    ASSERT_TRUE(Activate(window));
    Xdotool({"key", "alt+F4"});
    std::optional<int> status;
    for (int i = 0; i < 200 && !status; ++i) {
        int raw = 0;
        if (::waitpid(lobby_, &raw, WNOHANG) == lobby_) {
            status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
            lobby_ = -1;
        }
        std::this_thread::sleep_for(100ms);
    }
    ASSERT_TRUE(status) << "the lobby did not close";
    EXPECT_EQ(*status, 0);
}

// The task's close button stops a download: the task then shows as stopped, with no bar,
// the game is not installed, and a second click takes the task away.
TEST_F(TasksE2e, TheTaskCloseButtonStopsTheDownloadWhichShowsAsStopped) {
    StartHeldDownload();
    if (HasFatalFailure()) {
        return;
    }
    // The task's 14-pixel close button: the task area is 5 pixels in and above the bottom,
    // its container 5 pixels in and 16 down, the task 5 pixels into the container, and the
    // button 6 pixels in from the task's right end (220 wide), 3 down.
    const int close_x = 5 + 5 + 220 - 6 - 7;
    const int close_y = g_.height - 5 - 100 + 16 + 5 + 3 + 7;
    Click(g_, close_x, close_y, 1);
    // The worker notices the stop between two pieces, once the server sends again.
    std::this_thread::sleep_for(300ms);
    server_->Release();
    ASSERT_TRUE(WaitFor("lobby: download of wuziqi stopped")) << ReadFile(root_.File("lobby.log"));
    EXPECT_FALSE(Logged("lobby: download of wuziqi done"));
    EXPECT_FALSE(fs::exists(root_.File("Lobby/Games/wuziqi/data.bin")));
    std::this_thread::sleep_for(300ms);
    const Counts stopped = Shot(g_);
    EXPECT_EQ(stopped.bar_green, 0) << "a stopped task shows no bar";
    EXPECT_GT(stopped.stopped_red, 10) << "the task's text does not say it stopped";
    EXPECT_EQ(stopped.icon_board, 0);
    EXPECT_FALSE(Logged("lobby: download tasks shown: 0")) << "the stopped task stays shown";
    Click(g_, close_x, close_y, 1);
    ASSERT_TRUE(WaitFor("lobby: download tasks shown: 0", 5s)) << ReadFile(root_.File("lobby.log"));
}

} // namespace
