// The lobby as a user meets it, on a real X display with a window manager: started from a
// copy of the staged program folder, driven with real input through xdotool.
#include "lobby/tests/scratch_folder.h"
#include "platform/code_page.h"
#include "platform/process.h"
#include "test_support/spawn_logged.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const char* kXdotool = "/usr/bin/xdotool";

bool DisplayAvailable() {
    const char* display = std::getenv("DISPLAY");
    return display && *display && fs::exists(kXdotool);
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs xdotool and gives what it printed.
std::string Xdotool(const std::vector<std::string>& arguments, const std::string& scratch) {
    const std::string log = scratch + "xdotool.out";
    fs::remove(log);
    std::vector<std::string> argv = {kXdotool};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    test_support::RunLogged(argv, log);
    return ReadFile(log);
}

// A window manager for the display while the suite runs: without one, activation,
// focus and stacking do nothing.
class WindowManager {
  public:
    WindowManager() {
        if (fs::exists("/usr/bin/openbox")) {
            pid_ = test_support::SpawnLogged({"/usr/bin/openbox"}, "/dev/null");
            std::this_thread::sleep_for(500ms);
        }
    }
    ~WindowManager() {
        if (pid_ > 0) {
            ::kill(-pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }

  private:
    pid_t pid_ = -1;
};

class LobbyE2e : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        if (DisplayAvailable()) {
            window_manager_ = new WindowManager();
        }
    }
    static void TearDownTestSuite() {
        delete window_manager_;
        window_manager_ = nullptr;
    }

    void SetUp() override {
        if (!DisplayAvailable()) {
            GTEST_SKIP() << "needs an X display and xdotool (scripts/with-display.sh)";
        }
        // A copy of the staged program, with its own settings and its own lock folder,
        // so nothing else on the machine counts as "the running lobby".
        const fs::path stage = LOBBY_STAGE_DIR;
        fs::copy(stage / "Lobby", fs::path(root_.path()) / "Lobby",
                 fs::copy_options::recursive | fs::copy_options::skip_symlinks);
        fs::copy(stage / "LobbyShell", fs::path(root_.path()) / "LobbyShell");
        fs::copy(stage / "AutoUpdate", fs::path(root_.path()) / "AutoUpdate");
        // Without a login panel: the lobby shows its frame at once and says what is missing
        // (a test that logs in puts a login panel in place).
        for (const char* name : {"Lobby.ini", "lobby.zip", "vimbry.zip", "inside.ini",
                                 "LocalFriends.xml", "Panels/Ostrel.so"}) {
            fs::remove(fs::path(root_.path()) / "Lobby" / name);
        }
        title_ = "游戏大厅E2E" + std::to_string(::getpid());
        root_.Write("Lobby/Lobby.ini", platform::Utf8ToGbk("[CONFIG]\nTITLE=" + title_ + "\n"));
        root_.Write("run/.keep", "");
        setenv("XDG_RUNTIME_DIR", root_.File("run").c_str(), 1);
    }
    void TearDown() override {
        for (pid_t pid : lobbies_) {
            ::kill(-pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }

    pid_t StartLobby(const std::string& log) {
        pid_t pid = test_support::SpawnLogged({root_.File("Lobby/Lobby")}, root_.File(log));
        if (pid > 0) {
            lobbies_.push_back(pid);
        }
        return pid;
    }
    // The lobby's main window (by its title), waiting for it to appear.
    std::string WaitForWindow(const std::string& name, std::chrono::seconds limit = 20s) {
        const auto until = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < until) {
            std::istringstream ids(
                Xdotool({"search", "--onlyvisible", "--name", "^" + name + "$"}, root_.path()));
            // The window itself, not some other X window that carries its name.
            for (std::string id; ids >> id;) {
                if (WindowGeometry(id).width > 100) {
                    return id;
                }
            }
            std::this_thread::sleep_for(200ms);
        }
        return {};
    }
    // Whether the process ended with status 0 within the limit.
    std::optional<int> WaitForExit(pid_t pid, std::chrono::seconds limit = 20s) {
        const auto until = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < until) {
            int status = 0;
            if (::waitpid(pid, &status, WNOHANG) == pid) {
                std::erase(lobbies_, pid);
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(100ms);
        }
        return std::nullopt;
    }
    // Activates a window and waits until it is the active one.
    bool Activate(const std::string& id) {
        for (int i = 0; i < 20; ++i) {
            Xdotool({"windowactivate", "--sync", id}, root_.path());
            const std::string active = Xdotool({"getactivewindow"}, root_.path());
            if (active.substr(0, active.find('\n')) == id) {
                return true;
            }
            std::this_thread::sleep_for(200ms);
        }
        return false;
    }
    struct Geometry {
        int x = 0, y = 0, width = 0, height = 0;
    };
    Geometry WindowGeometry(const std::string& id) {
        Geometry g;
        std::istringstream lines(Xdotool({"getwindowgeometry", "--shell", id}, root_.path()));
        for (std::string line; std::getline(lines, line);) {
            std::sscanf(line.c_str(), "X=%d", &g.x);
            std::sscanf(line.c_str(), "Y=%d", &g.y);
            std::sscanf(line.c_str(), "WIDTH=%d", &g.width);
            std::sscanf(line.c_str(), "HEIGHT=%d", &g.height);
        }
        return g;
    }

    lobby_test::ScratchFolder root_;
    std::string title_;
    std::vector<pid_t> lobbies_;
    static WindowManager* window_manager_;
};

WindowManager* LobbyE2e::window_manager_ = nullptr;

TEST_F(LobbyE2e, StartsFromTheStagedFolderAndClosesThroughItsCloseButton) {
    pid_t lobby = StartLobby("lobby.log");
    ASSERT_GT(lobby, 0);
    const std::string window = WaitForWindow(title_);
    ASSERT_FALSE(window.empty()) << ReadFile(root_.File("lobby.log"));
    // The message panel says what is missing.
    EXPECT_FALSE(WaitForWindow("消息对话框").empty());
    const Geometry g = WindowGeometry(window);
    ASSERT_GT(g.width, 100);
    // The close button of the title band: 28 x 22, 5 pixels from the right edge, y = 9.
    Xdotool({"mousemove", std::to_string(g.x + g.width - 5 - 14), std::to_string(g.y + 20), "click",
             "1"},
            root_.path());
    const auto status = WaitForExit(lobby);
    ASSERT_TRUE(status) << "the lobby did not close";
    EXPECT_EQ(*status, 0);
    const std::string log = ReadFile(root_.File("lobby.log"));
    EXPECT_NE(log.find("lobby: close asked: closing"), std::string::npos) << log;
    // The friends store was saved on the way out.
    EXPECT_TRUE(fs::exists(root_.File("Lobby/LocalFriends.xml")));
}

TEST_F(LobbyE2e, AltF4AsksCanClose) {
    pid_t lobby = StartLobby("lobby.log");
    const std::string window = WaitForWindow(title_);
    ASSERT_FALSE(window.empty()) << ReadFile(root_.File("lobby.log"));
    // The message panel pops up at the start too: the keys go to the main window only
    // once it is the active one.
    ASSERT_TRUE(Activate(window));
    Xdotool({"key", "alt+F4"}, root_.path());
    const auto status = WaitForExit(lobby);
    ASSERT_TRUE(status) << "Alt+F4 did not close the lobby";
    EXPECT_EQ(*status, 0);
    EXPECT_NE(ReadFile(root_.File("lobby.log")).find("lobby: close asked: closing"),
              std::string::npos);
}

TEST_F(LobbyE2e, ASecondStartRaisesTheFirstAndExits) {
    pid_t first = StartLobby("first.log");
    const std::string window = WaitForWindow(title_);
    ASSERT_FALSE(window.empty()) << ReadFile(root_.File("first.log"));
    // Something else in front first: the first lobby's own message panel.
    const std::string message = WaitForWindow("消息对话框");
    ASSERT_FALSE(message.empty());
    Xdotool({"windowactivate", "--sync", message}, root_.path());

    pid_t second = StartLobby("second.log");
    const std::string box = WaitForWindow("提示");
    ASSERT_FALSE(box.empty()) << ReadFile(root_.File("second.log"));
    Xdotool({"windowactivate", "--sync", box}, root_.path());
    Xdotool({"key", "Return"}, root_.path());
    const auto status = WaitForExit(second);
    ASSERT_TRUE(status) << "the second lobby did not end";
    EXPECT_EQ(*status, 0);
    EXPECT_NE(ReadFile(root_.File("second.log")).find("只允许运行一个游戏大厅！"),
              std::string::npos);
    bool raised = false;
    for (int i = 0; i < 50 && !raised; ++i) {
        std::this_thread::sleep_for(100ms);
        std::string active = Xdotool({"getactivewindow"}, root_.path());
        raised = active.substr(0, active.find('\n')) == window;
    }
    EXPECT_TRUE(raised) << "the first lobby was not brought forward";
    EXPECT_FALSE(WaitForExit(first, 1s)) << "the first lobby must keep running";
}

} // namespace

namespace {

// The local platform with the demo data on free ports, its client files written into the
// program folder under test.
class DemoPlatform {
  public:
    explicit DemoPlatform(const std::string& program_folder, const std::string& log) {
        pid_ = test_support::SpawnLogged(
            {std::string(LOBBY_STAGE_DIR) + "/tools/local-platform", "--data",
             std::string(LOBBY_SOURCE_DIR) + "/local_platform/demo_data", "--client-files",
             program_folder, "--auth-port", "0", "--http-port", "0"},
            log);
        for (int i = 0; i < 100 && ReadFile(log).find("web=") == std::string::npos; ++i) {
            std::this_thread::sleep_for(50ms);
        }
    }
    ~DemoPlatform() {
        if (pid_ > 0) {
            ::kill(-pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }

  private:
    pid_t pid_ = -1;
};

TEST_F(LobbyE2e, AfterLoginTheTreeShowsTheCatalogueWithOnlineCounts) {
    const std::string folder = root_.File("Lobby/");
    fs::copy_file(std::string(LOBBY_STUB_PANELS) + "/lobby_auto_login.so",
                  folder + "Panels/Ostrel.so");
    // The catalogue as the platform pushes it at login: the demo document in GBK.
    root_.Write("Lobby/vimbry.zip",
                platform::Utf8ToGbk(ReadFile(std::string(LOBBY_SOURCE_DIR) +
                                             "/local_platform/demo_data/catalogue/vimbry.xml")));
    DemoPlatform platform(folder, root_.File("platform.log"));
    ASSERT_NE(ReadFile(root_.File("platform.log")).find("web="), std::string::npos);
    pid_t lobby = StartLobby("lobby.log");
    ASSERT_GT(lobby, 0);
    // The demo counts of the first two games (online.ini of the demo data).
    auto counted = [&] {
        const std::string log = ReadFile(root_.File("lobby.log"));
        return log.find("lobby: online counts of game 1: 36,12,0,") != std::string::npos &&
               log.find("lobby: online counts of game 2: 88,41,") != std::string::npos;
    };
    for (int i = 0; i < 200 && !counted(); ++i) {
        std::this_thread::sleep_for(100ms);
    }
    EXPECT_TRUE(counted()) << ReadFile(root_.File("lobby.log"));
    const std::string window = WaitForWindow("游戏大厅");
    ASSERT_FALSE(window.empty());
    // LOBBY_E2E_SCREENSHOT=<file.png> keeps a picture of the logged-in lobby (docs/).
    if (const char* shot = std::getenv("LOBBY_E2E_SCREENSHOT")) {
        std::this_thread::sleep_for(1500ms); // pages and banner loaded
        const Geometry g = WindowGeometry(window);
        test_support::RunLogged({std::string(LOBBY_STAGE_DIR) + "/tools/screen-capture", shot,
                                 std::to_string(g.x), std::to_string(g.y), std::to_string(g.width),
                                 std::to_string(g.height)},
                                root_.File("shot.log"));
    }
    ASSERT_TRUE(Activate(window));
    Xdotool({"key", "alt+F4"}, root_.path());
    const auto status = WaitForExit(lobby);
    ASSERT_TRUE(status);
    EXPECT_EQ(*status, 0);
}

} // namespace

namespace {

// A lobby that cannot start says why in a message box instead of ending silently.
class LobbyMissingPart : public LobbyE2e, public ::testing::WithParamInterface<const char*> {};

TEST_P(LobbyMissingPart, TellsTheUserAndEnds) {
    fs::remove(root_.File(std::string("Lobby/") + GetParam()));
    pid_t lobby = StartLobby("lobby.log");
    ASSERT_GT(lobby, 0);
    const std::string box = WaitForWindow("提示");
    ASSERT_FALSE(box.empty()) << ReadFile(root_.File("lobby.log"));
    ASSERT_TRUE(Activate(box));
    Xdotool({"key", "Return"}, root_.path());
    const auto status = WaitForExit(lobby);
    ASSERT_TRUE(status);
    EXPECT_EQ(*status, 1);
    EXPECT_NE(ReadFile(root_.File("lobby.log")).find(GetParam()), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Parts, LobbyMissingPart,
                         ::testing::Values("Cordex.so", "RES/ResLobby.dat"), [](const auto& info) {
                             return std::string(info.param).find("Cordex") == 0
                                        ? std::string("network_link_library")
                                        : std::string("resource_pack");
                         });

} // namespace

namespace {

// The whole way a user goes: the real login panel, a demo account typed in, the local
// platform's answer and pushed catalogue, the tree with the online counts.
TEST_F(LobbyE2e, LogsInThroughTheLoginPanelAndShowsTheCatalogue) {
    const std::string folder = root_.File("Lobby/");
    const std::string login_panel = std::string(LOBBY_STAGE_DIR) + "/Lobby/Panels/Ostrel.so";
    if (!fs::exists(login_panel)) {
        GTEST_SKIP() << "no login panel staged";
    }
    fs::copy_file(login_panel, folder + "Panels/Ostrel.so");
    DemoPlatform platform(folder, root_.File("platform.log"));
    pid_t lobby = StartLobby("lobby.log");
    ASSERT_GT(lobby, 0);
    const std::string dialog = WaitForWindow("登录对话框");
    ASSERT_FALSE(dialog.empty()) << ReadFile(root_.File("lobby.log"));
    const Geometry g = WindowGeometry(dialog);
    // The account and password boxes of the dialog (398 x 354).
    Xdotool({"mousemove", std::to_string(g.x + 209), std::to_string(g.y + 222), "click", "1"},
            root_.path());
    Xdotool({"type", "--delay", "30", "huiyuan"}, root_.path());
    Xdotool({"mousemove", std::to_string(g.x + 221), std::to_string(g.y + 253), "click", "1"},
            root_.path());
    Xdotool({"type", "--delay", "30", "demo123"}, root_.path());
    Xdotool({"key", "Return"}, root_.path());
    auto counted = [&] {
        return ReadFile(root_.File("lobby.log")).find("lobby: online counts of game 2: 88,41,") !=
               std::string::npos;
    };
    for (int i = 0; i < 200 && !counted(); ++i) {
        std::this_thread::sleep_for(100ms);
    }
    EXPECT_TRUE(counted()) << ReadFile(root_.File("lobby.log"));
    // The platform pushed the catalogue the tree was built from.
    EXPECT_TRUE(fs::exists(folder + "vimbry.zip"));
    const std::string window = WaitForWindow("游戏大厅"); // the title the platform wrote
    ASSERT_FALSE(window.empty());
    ASSERT_TRUE(Activate(window));
    Xdotool({"key", "alt+F4"}, root_.path());
    const auto status = WaitForExit(lobby);
    ASSERT_TRUE(status);
    EXPECT_EQ(*status, 0);
}

// The path of a player: log in, double-click a Gomoku room, the game is installed from the
// platform's update folder, the next double click opens the room in a tab, Alt+L hides and
// shows the lobby, and closing asks the room first.
TEST_F(LobbyE2e, InstallsAGameOpensItsRoomAndHidesWithAltL) {
    const std::string folder = root_.File("Lobby/");
    const std::string login_panel = std::string(LOBBY_STAGE_DIR) + "/Lobby/Panels/Ostrel.so";
    if (!fs::exists(login_panel) || !fs::exists(folder + "Panels/ZarnetOne.so")) {
        GTEST_SKIP() << "no login panel or room module staged";
    }
    fs::copy_file(login_panel, folder + "Panels/Ostrel.so");
    DemoPlatform platform(folder, root_.File("platform.log"));
    pid_t lobby = StartLobby("lobby.log");
    ASSERT_GT(lobby, 0);
    const std::string dialog = WaitForWindow("登录对话框");
    ASSERT_FALSE(dialog.empty()) << ReadFile(root_.File("lobby.log"));
    const Geometry d = WindowGeometry(dialog);
    Xdotool({"mousemove", std::to_string(d.x + 209), std::to_string(d.y + 222), "click", "1"},
            root_.path());
    Xdotool({"type", "--delay", "30", "huiyuan"}, root_.path());
    Xdotool({"mousemove", std::to_string(d.x + 221), std::to_string(d.y + 253), "click", "1"},
            root_.path());
    Xdotool({"type", "--delay", "30", "demo123"}, root_.path());
    Xdotool({"key", "Return"}, root_.path());
    auto logged = [&](const std::string& line) {
        return ReadFile(root_.File("lobby.log")).find(line) != std::string::npos;
    };
    auto wait_for = [&](const std::string& line) {
        for (int i = 0; i < 200 && !logged(line); ++i) {
            std::this_thread::sleep_for(100ms);
        }
        return logged(line);
    };
    ASSERT_TRUE(wait_for("lobby: online counts of game 2: 88,41,"))
        << ReadFile(root_.File("lobby.log"));
    const std::string window = WaitForWindow("游戏大厅");
    ASSERT_FALSE(window.empty());
    ASSERT_TRUE(Activate(window));
    const Geometry g = WindowGeometry(window);
    // In the tree: the expander of the second game (五子棋), then its first room below it.
    auto at = [&](int dx, int dy) {
        return std::vector<std::string>{"mousemove", std::to_string(g.x + dx),
                                        std::to_string(g.y + dy)};
    };
    auto click = [&](int dx, int dy, int times) {
        auto args = at(dx, dy);
        args.insert(args.end(), {"click", "--repeat", std::to_string(times), "--delay", "80", "1"});
        Xdotool(args, root_.path());
    };
    click(42, 202, 1);
    std::this_thread::sleep_for(500ms);
    click(112, 222, 2);
    ASSERT_TRUE(wait_for("lobby: download of wuziqi done")) << ReadFile(root_.File("lobby.log"));
    EXPECT_TRUE(fs::exists(folder + "Games/wuziqi/readme.txt"));
    EXPECT_FALSE(logged("lobby: entered room"));
    click(112, 222, 2);
    ASSERT_TRUE(wait_for("lobby: entered room 201 of game 2")) << ReadFile(root_.File("lobby.log"));

    // Alt+L hides the lobby, the next press shows it again.
    auto visible = [&] {
        std::istringstream ids(
            Xdotool({"search", "--onlyvisible", "--name", "^游戏大厅$"}, root_.path()));
        for (std::string id; ids >> id;) {
            if (id == window) {
                return true;
            }
        }
        return false;
    };
    Xdotool({"key", "alt+l"}, root_.path());
    for (int i = 0; i < 50 && visible(); ++i) {
        std::this_thread::sleep_for(100ms);
    }
    EXPECT_FALSE(visible());
    Xdotool({"key", "alt+l"}, root_.path());
    for (int i = 0; i < 50 && !visible(); ++i) {
        std::this_thread::sleep_for(100ms);
    }
    ASSERT_TRUE(visible());

    // With the room's tab selected, the first close closes the room, the second the lobby.
    ASSERT_TRUE(Activate(window));
    Xdotool({"key", "alt+F4"}, root_.path());
    EXPECT_FALSE(WaitForExit(lobby, 2s));
    ASSERT_TRUE(Activate(window));
    Xdotool({"key", "alt+F4"}, root_.path());
    const auto status = WaitForExit(lobby);
    ASSERT_TRUE(status);
    EXPECT_EQ(*status, 0);
}

} // namespace
