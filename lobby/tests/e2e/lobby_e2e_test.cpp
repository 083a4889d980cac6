// The lobby as a user meets it, on a real X display with a window manager: started from a
// copy of the staged program folder, driven with real input through xdotool.
#include "games/wuziqi/client/gomoku_view.h"
#include "lobby/tests/e2e/staged_program.h"
#include "lobby/tests/e2e/tree_rows.h"
#include "lobby/tests/e2e/window_geometry.h"
#include "lobby/tests/scratch_folder.h"
#include "platform/process.h"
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
#include <functional>
#include <optional>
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
        // so nothing else on the machine counts as "the running lobby". Without a login
        // panel the lobby shows its frame at once and says what is missing (a test that logs
        // in puts a login panel in place).
        lobby_test::CopyStagedProgram(LOBBY_STAGE_DIR, root_.path());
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
    using Geometry = lobby_test::Geometry;
    Geometry WindowGeometry(const std::string& id) {
        return lobby_test::ParseWindowGeometry(
            Xdotool({"getwindowgeometry", "--shell", id}, root_.path()));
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

// The local platform with the demo data as the build stages it (with the games in its update
// folder) on free ports, its client files written into the program folder under test.
class DemoPlatform {
  public:
    explicit DemoPlatform(const std::string& program_folder, const std::string& log) {
        pid_ = test_support::SpawnLogged({std::string(LOBBY_STAGE_DIR) + "/tools/local-platform",
                                          "--data", std::string(LOBBY_STAGE_DIR) + "/demo_data",
                                          "--client-files", program_folder, "--auth-port", "0",
                                          "--http-port", "0", "--room-port", "0"},
                                         log);
        for (int i = 0; i < 100 && web_.empty(); ++i) {
            std::this_thread::sleep_for(50ms);
            const std::string text = ReadFile(log);
            const std::size_t at = text.find("web=");
            if (at != std::string::npos && text.find('\n', at) != std::string::npos) {
                web_ = text.substr(at + 4, text.find('\n', at) - at - 4);
            }
        }
    }
    // The web site's address, with a trailing '/'.
    const std::string& web() const { return web_; }
    ~DemoPlatform() {
        if (pid_ > 0) {
            ::kill(-pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }

  private:
    pid_t pid_ = -1;
    std::string web_;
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

// "name=X,Y" of the last line of `log` that starts with `head`, or nothing.
std::optional<std::pair<int, int>> PointIn(const std::string& log, const std::string& head,
                                           const std::string& name) {
    const std::size_t line = log.rfind(head);
    if (line == std::string::npos) {
        return std::nullopt;
    }
    const std::size_t end = log.find('\n', line);
    const std::size_t at = log.find(" " + name + "=", line);
    int x = 0, y = 0;
    if (at == std::string::npos || at > end ||
        std::sscanf(log.c_str() + at + name.size() + 2, "%d,%d", &x, &y) != 2) {
        return std::nullopt;
    }
    return std::make_pair(x, y);
}

// A line that starts with `head` after `from` and was written to its end.
bool HasWholeLine(const std::string& log, const std::string& head, std::size_t from = 0) {
    const std::size_t at = log.find(head, from);
    return at != std::string::npos && log.find('\n', at) != std::string::npos;
}

// The room log's own lines ("] NAME: ..."), without the chat and player traffic, for
// failure messages.
std::string Tail(const std::string& log) {
    std::istringstream lines(log);
    std::string kept;
    for (std::string line; std::getline(lines, line);) {
        const std::size_t at = line.find("] ");
        const std::size_t colon = line.find(": ", at);
        if (at != std::string::npos && colon != std::string::npos && colon - at < 20 &&
            line.find("CHATVIEW") == std::string::npos &&
            line.find("PLAYER-") == std::string::npos) {
            kept += line + "\n";
        }
    }
    return kept.substr(kept.size() > 4000 ? kept.size() - 4000 : 0);
}

// The whole way of a player against the local platform, all with real input: log in through
// the login panel, install 五子棋 with a first double click on its room, open the room in a
// tab with the next, sit at a table from the room's find-seat panel, get ready with the start
// button, play a move in the game client and see the bot answer, hide and show every window
// with Alt+L, close the game, the room and the lobby, and see the close page. Targets in the
// room come from the room log, placed by where the lobby says the room lies.
TEST_F(LobbyE2e, PlaysGomokuWithTheBotFromTheLoginToTheClosePage) {
    const std::string folder = root_.File("Lobby/");
    const std::string login_panel = std::string(LOBBY_STAGE_DIR) + "/Lobby/Panels/Ostrel.so";
    if (!fs::exists(login_panel) || !fs::exists(folder + "Panels/ZarnetOne.so") ||
        !fs::exists(folder + "CloseWnd")) {
        GTEST_SKIP() << "no login panel, room module or close page staged";
    }
    fs::copy_file(login_panel, folder + "Panels/Ostrel.so");
    DemoPlatform platform(folder, root_.File("platform.log"));
    ASSERT_FALSE(platform.web().empty()) << ReadFile(root_.File("platform.log"));
    // The demo platform pushes no lobby.zip: this one names a close page on its web site.
    root_.Write("Lobby/lobby.zip", "<domain><closedlg size='480,360'><ad target='" +
                                       platform.web() + "index.html'/></closedlg></domain>");
    pid_t lobby = StartLobby("lobby.log");
    ASSERT_GT(lobby, 0);
    auto lobby_log = [&] { return ReadFile(root_.File("lobby.log")); };
    auto room_log = [&] { return ReadFile(folder + "zarnet.log"); };
    auto wait_until = [](const std::function<bool()>& done, std::chrono::milliseconds limit) {
        const auto until = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            if (std::chrono::steady_clock::now() > until) {
                return false;
            }
            std::this_thread::sleep_for(50ms);
        }
        return true;
    };
    auto lobby_says = [&](const std::string& line, std::chrono::milliseconds limit = 20s) {
        return wait_until([&] { return lobby_log().find(line) != std::string::npos; }, limit);
    };
    auto click = [&](int x, int y, int times = 1) {
        Xdotool({"mousemove", std::to_string(x), std::to_string(y), "click", "--repeat",
                 std::to_string(times), "--delay", "80", "1"},
                root_.path());
    };

    {
        SCOPED_TRACE("log in through the login panel");
        const std::string dialog = WaitForWindow("登录对话框");
        ASSERT_FALSE(dialog.empty()) << lobby_log();
        const Geometry d = WindowGeometry(dialog);
        click(d.x + 209, d.y + 222);
        Xdotool({"type", "--delay", "30", "huiyuan"}, root_.path());
        click(d.x + 221, d.y + 253);
        Xdotool({"type", "--delay", "30", "demo123"}, root_.path());
        Xdotool({"key", "Return"}, root_.path());
        ASSERT_TRUE(lobby_says("lobby: online counts of game 2: 88,41,")) << lobby_log();
    }
    const std::string window = WaitForWindow("游戏大厅");
    ASSERT_FALSE(window.empty());
    ASSERT_TRUE(Activate(window));
    const Geometry g = WindowGeometry(window);
    int room_x = 0, room_y = 0, room_width = 0, room_height = 0;
    {
        SCOPED_TRACE("the first double click installs the game, the next opens its room");
        // In the tree: the expander of the second game (五子棋), then its first room below it.
        click(g.x + 42, g.y + 202);
        ASSERT_TRUE(lobby_test::WaitForFirstRoomRow(g, LOBBY_STAGE_DIR, root_.File("")))
            << "五子棋 did not open in the tree";
        click(g.x + 112, g.y + 222, 2);
        ASSERT_TRUE(lobby_says("lobby: download of wuziqi done")) << lobby_log();
        EXPECT_TRUE(fs::exists(folder + "Games/wuziqi/wuziqi"));
        EXPECT_EQ(lobby_log().find("lobby: entered room"), std::string::npos);
        click(g.x + 112, g.y + 222, 2);
        ASSERT_TRUE(lobby_says("lobby: entered room 201 of game 2 at ")) << lobby_log();
        const std::string log = lobby_log();
        ASSERT_EQ(std::sscanf(log.c_str() + log.find("lobby: entered room 201 of game 2 at "),
                              "lobby: entered room 201 of game 2 at %d,%d %dx%d", &room_x, &room_y,
                              &room_width, &room_height),
                  4)
            << log;
    }
    // The room's targets are in its window's coordinates; it lies at (room_x, room_y) of the
    // lobby's window.
    const std::string layout =
        "LAYOUT: size=" + std::to_string(room_width) + "x" + std::to_string(room_height) + " ";
    auto room_point = [&](const std::string& head, const std::string& name) {
        const auto at = PointIn(room_log(), head, name);
        EXPECT_TRUE(at) << head << name << "\n" << Tail(room_log());
        return std::make_pair(g.x + room_x + (at ? at->first : 0),
                              g.y + room_y + (at ? at->second : 0));
    };
    {
        SCOPED_TRACE("the room is entered and laid out at the size of its tab");
        ASSERT_TRUE(wait_until(
            [&] {
                const std::string log = room_log();
                return HasWholeLine(log, layout) && HasWholeLine(log, "OWN-STATE: ");
            },
            20s))
            << Tail(room_log());
    }
    int table = 0;
    {
        SCOPED_TRACE("sit at a table from the find-seat panel");
        const auto join = room_point(layout, "join");
        click(join.first, join.second);
        ASSERT_TRUE(wait_until([&] { return HasWholeLine(room_log(), "FIND-SEAT-PANEL: "); }, 10s))
            << Tail(room_log());
        const auto any_table = room_point("FIND-SEAT-PANEL: ", "any-table");
        click(any_table.first, any_table.second);
        // A simulated player may take the seat found first: the next join takes the next one.
        for (int attempt = 0; attempt < 3 && table == 0; ++attempt) {
            const std::size_t from = room_log().size();
            const auto sit = room_point("FIND-SEAT-PANEL: ", "join");
            click(sit.first, sit.second);
            auto refused = [&](const std::string& log) {
                for (std::size_t at = log.find("SEAT-ANSWER: result=", from);
                     at != std::string::npos; at = log.find("SEAT-ANSWER: result=", at + 1)) {
                    if (log.compare(at, 21, "SEAT-ANSWER: result=0") != 0) {
                        return true;
                    }
                }
                return false;
            };
            wait_until(
                [&] {
                    const std::string log = room_log();
                    return HasWholeLine(log, "OWN-STATE: state=1 ", from) || refused(log);
                },
                10s);
            const std::string log = room_log();
            const std::size_t seated = log.find("OWN-STATE: state=1 table=", from);
            if (seated != std::string::npos) {
                std::sscanf(log.c_str() + seated, "OWN-STATE: state=1 table=%d", &table);
            }
        }
        ASSERT_GT(table, 0) << Tail(room_log());
        // The panel stays open over the tables until its close button is pressed.
        const auto close = room_point("FIND-SEAT-PANEL: ", "close");
        click(close.first, close.second);
    }
    int own = -1, black = -1;
    {
        SCOPED_TRACE("the start button gets the player ready; the game client starts");
        ASSERT_TRUE(wait_until([&] { return HasWholeLine(room_log(), "START-BUTTON: at="); }, 10s))
            << Tail(room_log());
        std::this_thread::sleep_for(300ms);
        const auto start = room_point("START-BUTTON: ", "at");
        click(start.first, start.second);
        ASSERT_TRUE(wait_until([&] { return HasWholeLine(room_log(), "START: sent"); }, 10s))
            << Tail(room_log());
        ASSERT_TRUE(lobby_says("wuziqi: start seat=", 30s)) << Tail(room_log()) << "\n"
                                                            << lobby_log();
        EXPECT_TRUE(HasWholeLine(room_log(), "LAUNCH: started table=" + std::to_string(table)))
            << Tail(room_log());
        const std::string log = lobby_log();
        std::sscanf(log.c_str() + log.find("wuziqi: start seat="), "wuziqi: start seat=%d black=%d",
                    &own, &black);
        ASSERT_TRUE((own == 0 || own == 1) && (black == 0 || black == 1)) << log;
    }
    const int other = 1 - own;
    std::string game;
    ASSERT_TRUE(
        wait_until([&] { return !(game = WaitForWindow("五子棋 - 自由房", 1s)).empty(); }, 10s));
    {
        SCOPED_TRACE("a click on the board is the player's move, and the bot answers it");
        int x = 7, y = 7;
        if (own != black) {
            // The bot opens; the player answers beside its stone.
            const std::string opened = "wuziqi: move seat=" + std::to_string(other) + " ";
            ASSERT_TRUE(lobby_says(opened, 15s)) << lobby_log();
            const std::string log = lobby_log();
            int bx = -1, by = -1;
            std::sscanf(log.c_str() + log.find(opened) + opened.size(), "x=%d y=%d", &bx, &by);
            x = bx == 7 && by == 7 ? 8 : 7;
        }
        ASSERT_TRUE(Activate(game));
        // The pointer placed relative to the game's window: with a window manager's frame
        // around it, its own origin is not the frame's.
        const engine::Rect point = wuziqi::GomokuView::PointRect({x, y});
        Xdotool({"mousemove", "--window", game, std::to_string(point.x + point.width / 2),
                 std::to_string(point.y + point.height / 2), "click", "1"},
                root_.path());
        const std::string played = "wuziqi: move seat=" + std::to_string(own) +
                                   " x=" + std::to_string(x) + " y=" + std::to_string(y) + "\n";
        ASSERT_TRUE(lobby_says(played, 10s)) << lobby_log();
        const std::string answer = "wuziqi: move seat=" + std::to_string(other) + " ";
        ASSERT_TRUE(wait_until(
            [&] {
                const std::string log = lobby_log();
                return log.find(answer, log.find(played)) != std::string::npos;
            },
            15s))
            << lobby_log();
    }
    auto visible = [&](const std::string& id) {
        std::istringstream ids(Xdotool({"search", "--onlyvisible", "--name", "."}, root_.path()));
        for (std::string shown; ids >> shown;) {
            if (shown == id) {
                return true;
            }
        }
        return false;
    };
    {
        SCOPED_TRACE("Alt+L hides the lobby and the game, the next press shows both again");
        Xdotool({"key", "alt+l"}, root_.path());
        EXPECT_TRUE(wait_until([&] { return !visible(window) && !visible(game); }, 5s));
        Xdotool({"key", "alt+l"}, root_.path());
        ASSERT_TRUE(wait_until([&] { return visible(window) && visible(game); }, 5s));
    }
    {
        SCOPED_TRACE("closing the game, then the room, then the lobby");
        ASSERT_TRUE(Activate(game));
        Xdotool({"key", "alt+F4"}, root_.path());
        ASSERT_TRUE(lobby_says("wuziqi: closed\n", 10s)) << lobby_log();
        const std::size_t before_close = room_log().size();
        ASSERT_TRUE(Activate(window));
        Xdotool({"key", "alt+F4"}, root_.path());
        EXPECT_TRUE(wait_until(
            [&] { return HasWholeLine(room_log(), "LINKSTEP: 关闭!", before_close); }, 10s))
            << "the first close is the room's\n"
            << Tail(room_log());
        EXPECT_FALSE(WaitForExit(lobby, 1s));
        ASSERT_TRUE(Activate(window));
        Xdotool({"key", "alt+F4"}, root_.path());
        const auto status = WaitForExit(lobby);
        ASSERT_TRUE(status);
        EXPECT_EQ(*status, 0);
    }
    {
        SCOPED_TRACE("the close page shows the page lobby.zip names, until it is closed");
        const std::string log = lobby_log();
        const std::size_t started = log.find("lobby: CLOSE: [1].");
        ASSERT_NE(started, std::string::npos) << log;
        const std::string line = log.substr(started, log.find('\n', started) - started);
        EXPECT_NE(line.find("/CloseWnd 480 360 " + platform.web() + "index.html"),
                  std::string::npos)
            << line;
        const std::string page = WaitForWindow("游戏大厅首页");
        ASSERT_FALSE(page.empty()) << lobby_log();
        const std::string pid = Xdotool({"getwindowpid", page}, root_.path());
        ASSERT_TRUE(Activate(page));
        Xdotool({"key", "alt+F4"}, root_.path());
        const bool closed = wait_until([&] { return !visible(page); }, 10s);
        if (!closed && std::atoi(pid.c_str()) > 0) {
            ::kill(std::atoi(pid.c_str()), SIGKILL);
        }
        EXPECT_TRUE(closed);
    }
}

} // namespace
