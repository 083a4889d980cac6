// Panels of the room window through room-viewer against the local platform, on the X
// display with its real pointer and keyboard.
//
// The find-user panel: a member opens it from the tool bar's find button, types a nickname
// and finds. The own player serves as the player whose seat is known: standing first (in
// the room, no seat), then seated through the join panel (located); a nickname nobody has
// is not found.
//
// The web pages: the addresses the lobby hands over show the platform's pages in the bar
// under the table area and in the right-hand column.

#include "platform/code_page.h"
#include "platform/window/tests/x_input.h"
#include "test_support/spawn_logged.h"

#include <gdk/gdk.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <thread>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The nickname of the demo member account "huiyuan" (local_platform/demo_data/accounts.ini).
constexpr const char* kOwnNickname = "会员小明";

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(50ms);
    }
    return true;
}

// A program started for the test, ended with its process group.
class Started {
  public:
    Started(const std::vector<std::string>& argv, const fs::path& log)
        : pid_(test_support::SpawnLogged(argv, log.string())) {}
    ~Started() {
        if (pid_ <= 0) {
            return;
        }
        ::kill(-pid_, SIGTERM);
        for (int i = 0; i < 100 && ::waitpid(pid_, nullptr, WNOHANG) == 0; ++i) {
            std::this_thread::sleep_for(50ms);
        }
        if (::waitpid(pid_, nullptr, WNOHANG) == 0) {
            ::kill(-pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    Started(const Started&) = delete;
    Started& operator=(const Started&) = delete;
    bool Running() const { return pid_ > 0; }

  private:
    pid_t pid_;
};

class RoomPanelsEndToEnd : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!platform::test::DisplayAvailable()) {
            GTEST_SKIP() << "needs an X display and xdotool (scripts/with-display.sh)";
        }
        setenv("WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS", "1", 1);
        setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", 1);
        scratch_ = fs::temp_directory_path() / ("room-panels-e2e-" + std::to_string(::getpid()));
        fs::create_directories(scratch_ / "client");
        const std::string stage = LOBBY_STAGE_DIR;
        platform_ = std::make_unique<Started>(
            std::vector<std::string>{stage + "/tools/local-platform", "--data",
                                     std::string(LOBBY_SOURCE_DIR) + "/local_platform/demo_data",
                                     "--auth-port", "0", "--http-port", "0", "--room-port", "0",
                                     "--client-files", (scratch_ / "client").string()},
            scratch_ / "platform.log");
        ASSERT_TRUE(platform_->Running());
        ASSERT_TRUE(WaitUntil(
            [&] {
                const std::string text = ReadAll(scratch_ / "platform.log");
                std::smatch m;
                static const std::regex room("room=401:([0-9]+)\n");
                static const std::regex auth("auth-port=([0-9]+)\n");
                static const std::regex http("http-port=([0-9]+)\n");
                if (std::regex_search(text, m, room)) {
                    roomPort_ = m[1];
                }
                if (std::regex_search(text, m, auth)) {
                    authPort_ = m[1];
                }
                if (std::regex_search(text, m, http)) {
                    httpPort_ = m[1];
                }
                return !roomPort_.empty() && !authPort_.empty() && !httpPort_.empty();
            },
            15s))
            << ReadAll(scratch_ / "platform.log");
        // The room record comes from the catalogue, in GBK as the platform pushes it.
        std::ofstream(scratch_ / "vimbry.xml", std::ios::binary) << platform::Utf8ToGbk(ReadAll(
            std::string(LOBBY_SOURCE_DIR) + "/local_platform/demo_data/catalogue/vimbry.xml"));
    }
    void StartViewer(const std::vector<std::string>& more = {}) {
        std::vector<std::string> argv{std::string(LOBBY_STAGE_DIR) + "/tools/room-viewer",
                                      "--ini",
                                      (scratch_ / "client" / "Lobby.ini").string(),
                                      "--catalogue",
                                      (scratch_ / "vimbry.xml").string(),
                                      "--room",
                                      "401",
                                      "--port",
                                      roomPort_,
                                      "--account",
                                      "huiyuan",
                                      "--password",
                                      "demo123",
                                      "--login",
                                      "--auth-host",
                                      "127.0.0.1",
                                      "--auth-port",
                                      authPort_,
                                      "--size",
                                      "1024x720"};
        argv.insert(argv.end(), more.begin(), more.end());
        viewer_ = std::make_unique<Started>(argv, scratch_ / "viewer.log");
        ASSERT_TRUE(viewer_->Running());
    }
    void TearDown() override {
        viewer_.reset();
        platform_.reset();
        std::error_code ignored;
        fs::remove_all(scratch_, ignored);
    }

    std::string ViewerOutput() const { return ReadAll(scratch_ / "viewer.log"); }
    std::string RoomLog() const { return folder_.empty() ? "" : ReadAll(folder_ + "zarnet.log"); }
    std::string LogTail() const {
        const std::string log = RoomLog();
        return log.substr(log.size() > 3000 ? log.size() - 3000 : 0);
    }
    // Lines of the room log that begin with `head` and were written to their end.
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
        return WaitUntil([&] { return WholeLines(head) >= count; }, 10s);
    }

    // The room is open: the viewer named its folder and window, the room was entered, laid
    // out and the player list arrived.
    bool WaitForRoom() {
        return WaitUntil(
            [&] {
                const std::string out = ViewerOutput();
                std::smatch m;
                static const std::regex folder("folder (\\S+)\n");
                static const std::regex window("window (-?[0-9]+) (-?[0-9]+) [0-9]+ [0-9]+\n");
                if (std::regex_search(out, m, folder)) {
                    folder_ = m[1];
                }
                if (std::regex_search(out, m, window)) {
                    origin_ = {std::stoi(m[1]), std::stoi(m[2])};
                }
                return !folder_.empty() && origin_ &&
                       out.find("event kind=5 first=401") != std::string::npos &&
                       RoomLog().find("LAYOUT: size=1024x720") != std::string::npos;
            },
            30s);
    }
    // The screen point "name=X,Y" of the last line of the room log that begins with `head`.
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

    // Opens the panel from the tool bar, types `nickname` over what the box holds and finds,
    // with the find button or with Enter.
    void Find(const std::string& nickname, bool withEnter) {
        const std::size_t opened = WholeLines("FIND-USER-PANEL: ");
        ASSERT_TRUE(platform::test::ClickAt(PointOf("LAYOUT: size=1024x720", "find")));
        ASSERT_TRUE(WaitForLines("FIND-USER-PANEL: ", opened + 1)) << LogTail();
        ASSERT_TRUE(platform::test::ClickAt(PointOf("FIND-USER-PANEL: ", "box")));
        ASSERT_TRUE(platform::test::Xdotool({"key", "--repeat", "20", "--delay", "20", "End"}));
        ASSERT_TRUE(
            platform::test::Xdotool({"key", "--repeat", "20", "--delay", "20", "BackSpace"}));
        ASSERT_TRUE(platform::test::Xdotool({"type", "--delay", "60", nickname}));
        if (withEnter) {
            ASSERT_TRUE(platform::test::Xdotool({"key", "Return"}));
        } else {
            ASSERT_TRUE(platform::test::ClickAt(PointOf("FIND-USER-PANEL: ", "find")));
        }
    }

    // The colour the display shows at a screen point, as 0xRRGGBB.
    static std::optional<std::uint32_t> ScreenColour(platform::Point at) {
        GdkWindow* root = gdk_get_default_root_window();
        GdkPixbuf* shot = root ? gdk_pixbuf_get_from_window(root, at.x, at.y, 1, 1) : nullptr;
        if (!shot) {
            return std::nullopt;
        }
        const guchar* p = gdk_pixbuf_get_pixels(shot);
        const std::uint32_t rgb = std::uint32_t{p[0]} << 16 | std::uint32_t{p[1]} << 8 | p[2];
        g_object_unref(shot);
        return rgb;
    }

    fs::path scratch_;
    std::string roomPort_;
    std::string authPort_;
    std::string httpPort_;
    std::string folder_;
    std::optional<platform::Point> origin_;
    std::unique_ptr<Started> platform_;
    std::unique_ptr<Started> viewer_;
};

TEST_F(RoomPanelsEndToEnd, AMemberFindsPlayersByNickname) {
    StartViewer();
    ASSERT_TRUE(WaitForRoom()) << ViewerOutput();
    std::this_thread::sleep_for(1000ms);
    {
        SCOPED_TRACE("the own player, standing, is in the room but has no seat");
        Find(kOwnNickname, false);
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_TRUE(WaitForLines("FIND-USER: tip=该玩家正在房间中，但未在座位上！", 1))
            << LogTail();
    }
    {
        SCOPED_TRACE("a nickname nobody has, found with Enter");
        Find("无此玩家", true);
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_TRUE(WaitForLines("FIND-USER: tip=未找到符合条件的玩家。", 1)) << LogTail();
    }
    int table = 0;
    {
        SCOPED_TRACE("the own player takes a seat through the join panel");
        ASSERT_TRUE(platform::test::ClickAt(PointOf("LAYOUT: size=1024x720", "join")));
        ASSERT_TRUE(WaitForLines("FIND-SEAT-PANEL: ", 1)) << LogTail();
        ASSERT_TRUE(platform::test::ClickAt(PointOf("FIND-SEAT-PANEL: ", "any-table")));
        ASSERT_TRUE(platform::test::ClickAt(PointOf("FIND-SEAT-PANEL: ", "join")));
        ASSERT_TRUE(WaitUntil(
            [&] {
                const std::string log = RoomLog();
                const std::size_t at = log.find("OWN-STATE: state=1 table=");
                return at != std::string::npos &&
                       std::sscanf(log.c_str() + at, "OWN-STATE: state=1 table=%d", &table) == 1;
            },
            10s))
            << LogTail();
    }
    {
        SCOPED_TRACE("the seated own player is located on that table");
        const std::size_t tips = WholeLines("FIND-USER: tip=");
        const std::size_t located = WholeLines("LOCATE: table=" + std::to_string(table) + " ");
        Find(kOwnNickname, false);
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_TRUE(WaitForLines("LOCATE: table=" + std::to_string(table) + " ", located + 1))
            << LogTail();
        EXPECT_EQ(WholeLines("FIND-USER: tip="), tips) << LogTail();
    }
}

TEST_F(RoomPanelsEndToEnd, TheLobbysPagesShowUnderTheTablesAndInTheColumn) {
    const std::string site = "http://127.0.0.1:" + httpPort_ + "/banner/";
    StartViewer(
        {"--bottom-page", site + "room_bottom.html", "--right-page", site + "room_right.html"});
    ASSERT_TRUE(WaitForRoom()) << ViewerOutput();
    // The room log is written in blocks: its lines come in time.
    EXPECT_TRUE(WaitForLines("WEB-PAGE: part=0 address=" + site + "room_bottom.html", 1));
    EXPECT_TRUE(WaitForLines("WEB-PAGE: part=1 address=" + site + "room_right.html", 1));
    ASSERT_TRUE(gdk_init_check(nullptr, nullptr));
    // The pages' own backgrounds, at the middle of each panel.
    const platform::Point bottom = PointOf("LAYOUT: size=1024x720", "bottom-page");
    const platform::Point right = PointOf("LAYOUT: size=1024x720", "right-page");
    std::optional<std::uint32_t> bottomShown, rightShown;
    EXPECT_TRUE(WaitUntil(
        [&] {
            bottomShown = ScreenColour(bottom);
            rightShown = ScreenColour(right);
            return bottomShown == 0xFDF0C8u && rightShown == 0x2F6FD6u;
        },
        20s))
        << std::hex << "bottom " << bottomShown.value_or(0) << " right " << rightShown.value_or(0);
}

} // namespace
