// The login dialog as a person meets it: Ostrel.so loaded through the panel contract by
// login-host (the lobby's stand-in), driven with real X input (xdotool) on the test display,
// logging in to the local platform program with its demo accounts, directly and through
// real proxies set in the proxy sub-panel.

#include "platform/text/code_page.h"
#include "platform/window/tests/x_input.h"
#include "test_support/proxy_daemons.h"
#include "test_support/spawn_logged.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Build-time folder holding the tools, the Lobby resources and the Ostrel.so module that the
// fixture starts.
const std::string kStage = LOBBY_STAGE_DIR;

// A file that cannot be opened gives an empty string, which the polling checks below treat as not
// there yet.
std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Calls done every 50 ms until it holds; the deadline is checked only after a failed call, so done
// runs at least once even with a zero timeout.
bool Eventually(const std::function<bool()>& done, std::chrono::milliseconds timeout = 15s) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(50ms);
    }
    return true;
}

// Asks a program to end and waits; true when it ended cleanly with status 0.
bool StopGroup(pid_t& pid) {
    // A pid of zero or less means never started or already stopped, so a second call, as from
    // TearDown after a test stopped the host, succeeds at once.
    if (pid <= 0) {
        return true;
    }
    ::kill(pid, SIGTERM);
    int status = 0;
    // SIGTERM goes to the program alone; its exit is collected without blocking for up to 10 s.
    bool ended = Eventually([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, 10s);
    // When it does not end in time, the negative pid signals the whole process group with that id,
    // then the program is waited for.
    if (!ended) {
        ::kill(-pid, SIGKILL);
        ::waitpid(pid, &status, 0);
    }
    ::kill(-pid, SIGKILL); // anything the program left in its group
    pid = -1;
    // Only a program that ended on SIGTERM within the wait and exited with status 0 counts as a
    // clean stop.
    return ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Places inside the dialog (client coordinates), from its layout.
struct Place {
    int x, y;
};
constexpr Place kAccountBox{200, 222};
constexpr Place kPasswordBox{200, 254};
constexpr Place kSavePassword{79, 281};
constexpr Place kLoginButton{350, 333};
constexpr Place kAccountMenu{362, 221};
constexpr Place kFirstListedAccount{150, 240};
constexpr Place kSetupButton{55, 333};
constexpr Place kProxyPanel{5, 184};
// Offsets inside the proxy panel plus about half a control; for example the SOCKS5 switch lands at
// 5+170+9 = 184 and 184+12+10 = 206.
constexpr Place kSocks5Switch{kProxyPanel.x + 170 + 9, kProxyPanel.y + 12 + 10};
constexpr Place kHttpSwitch{kProxyPanel.x + 250 + 9, kProxyPanel.y + 12 + 10};
// Host, port, user and password boxes in that order, as the proxy tests fill them; the first lands
// at 121, 243.
constexpr Place kProxyBoxes[4] = {{kProxyPanel.x + 56 + 60, kProxyPanel.y + 50 + 9},
                                  {kProxyPanel.x + 247 + 60, kProxyPanel.y + 50 + 9},
                                  {kProxyPanel.x + 56 + 60, kProxyPanel.y + 80 + 9},
                                  {kProxyPanel.x + 247 + 60, kProxyPanel.y + 80 + 9}};
constexpr Place kTestProxyButton{kProxyPanel.x + 20 + 40, kProxyPanel.y + 124 + 13};
constexpr Place kSaveProxyButton{kProxyPanel.x + 200 + 40, kProxyPanel.y + 124 + 13};

class LoginDialogE2E : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!platform::test::DisplayAvailable()) {
            GTEST_SKIP() << "needs an X display and xdotool (scripts/with-display.sh)";
        }
        // Set in this process before any program is spawned, ahead of the host whose dialog holds
        // web views.
        setenv("WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS", "1", 1);
        setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", 1);
        // The process id and test name keep concurrent runs and tests apart; a leftover folder of
        // the same name is removed first.
        scratch_ = fs::temp_directory_path() /
                   ("login_e2e_" + std::to_string(::getpid()) + "_" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(scratch_);
        program_ = scratch_ / "program";
        fs::create_directories(program_);
        fs::create_directories(scratch_ / "log");
        // The program folder, passed to the host as --folder, reaches the staged resources through
        // this link.
        fs::create_directory_symlink(fs::path(kStage) / "Lobby" / "RES", program_ / "RES");
        setenv("OSTREL_LOG", (scratch_ / "log").c_str(), 1);
        // Both ports are given as 0; the auth port in use is read back from the output below.
        platform_ = test_support::SpawnLogged(
            {kStage + "/tools/local-platform", "--data",
             std::string(LOBBY_SOURCE_DIR) + "/local_platform/demo_data", "--auth-port", "0",
             "--http-port", "0", "--client-files", program_.string()},
            (scratch_ / "platform.out").string());
        ASSERT_GT(platform_, 0);
        // The output line containing web= marks the platform as ready; on timeout the output is
        // printed.
        ASSERT_TRUE(Eventually([&] {
            return ReadAll(scratch_ / "platform.out").find("web=") != std::string::npos;
        })) << ReadAll(scratch_ / "platform.out");
        std::string out = ReadAll(scratch_ / "platform.out");
        // Parses the number right after auth-port=, whose ten characters the offset skips.
        auth_port_ = std::atoi(out.c_str() + out.find("auth-port=") + 10);
    }

    void TearDown() override {
        StopHost();
        StopGroup(platform_);
        // A failed test keeps its scratch folder, logs and screenshot for inspection.
        if (!HasFailure()) {
            fs::remove_all(scratch_);
        }
    }

    // Starts the lobby's stand-in with the dialog shown; false when it never showed.
    bool StartHost() {
        // A report left by the previous host would satisfy WaitForReport at once, so it is removed
        // before starting.
        fs::remove(scratch_ / "report");
        host_ = test_support::SpawnLogged(
            {kStage + "/tools/login-host", "--module", kStage + "/Lobby/Panels/Ostrel.so",
             "--folder", program_.string() + "/", "--report", (scratch_ / "report").string(),
             "--screenshot", (scratch_ / "shot.png").string()},
            (scratch_ / "host.out").string());
        // "ready": the host takes its signals; a screenshot asked for before would end it.
        if (host_ <= 0 || !WaitForReport("ready")) {
            return false;
        }
        // The host writes the dialog line first, so sscanf reads the dialog's screen origin from
        // the report's start; origin_ keeps its old value if the line does not match.
        std::sscanf(Report().c_str(), "dialog %d %d", &origin_.x, &origin_.y);
        std::this_thread::sleep_for(700ms); // the window mapped and painted
        return true;
    }
    // The dialog is destroyed and the module unloaded without a fault.
    void StopHost() { EXPECT_TRUE(StopGroup(host_)) << ReadAll(scratch_ / "host.out"); }

    std::string Report() const { return ReadAll(scratch_ / "report"); }
    bool WaitForReport(const std::string& text) {
        return Eventually([&] { return Report().find(text) != std::string::npos; });
    }
    // The dialog's engine log, as UTF-8.
    std::string Log() const {
        // Every file in the log folder is read and converted from GBK, so the dialog's Chinese
        // texts can be searched as UTF-8.
        std::string all;
        for (const auto& file : fs::directory_iterator(scratch_ / "log")) {
            all += platform::GbkToUtf8(ReadAll(file.path()));
        }
        return all;
    }
    bool WaitForLog(const std::string& text) {
        return Eventually([&] { return Log().find(text) != std::string::npos; });
    }

    void Click(Place place) {
        // Screen position is the dialog's origin plus the place; the pause gives the dialog time
        // to react before the next input.
        ASSERT_TRUE(platform::test::ClickAt({origin_.x + place.x, origin_.y + place.y}));
        std::this_thread::sleep_for(150ms);
    }
    void Type(const std::string& text) {
        ASSERT_TRUE(platform::test::Xdotool({"type", "--delay", "40", text}));
    }
    void Key(const std::string& key) { ASSERT_TRUE(platform::test::Xdotool({"key", key})); }
    void TypeInto(Place box, const std::string& text) {
        Click(box);
        // Select-all first, so the typed text replaces whatever the box held.
        Key("ctrl+a");
        Type(text);
    }
    void LogIn(const std::string& account, const std::string& password) {
        TypeInto(kAccountBox, account);
        Key("Tab"); // from the account box to the password box
        Type(password);
        Key("Return");
    }

    // Red pixels of the status line on a fresh screenshot.
    int RedStatusPixels() {
        ::kill(host_, SIGUSR1);
        // The report length before the signal lets the wait accept only a screenshot line written
        // after it.
        std::string before = Report();
        if (!Eventually([&] {
                std::string now = Report();
                return now.size() > before.size() &&
                       now.find("screenshot", before.size()) != std::string::npos;
            })) {
            // -1 on a timeout or an unreadable image, which StatusTurnsRed counts as not red.
            return -1;
        }
        GdkPixbuf* shot = gdk_pixbuf_new_from_file((scratch_ / "shot.png").c_str(), nullptr);
        if (!shot) {
            return -1;
        }
        int red = 0;
        const int stride = gdk_pixbuf_get_rowstride(shot);
        const int channels = gdk_pixbuf_get_n_channels(shot);
        const guchar* pixels = gdk_pixbuf_get_pixels(shot);
        // The screenshot covers the whole root window, so the status line is a band offset from
        // the origin: 20 rows by 374 columns, 7480 pixels.
        for (int y = origin_.y + 186; y < origin_.y + 206; ++y) {
            for (int x = origin_.x + 18; x < origin_.x + 392; ++x) {
                const guchar* p = pixels + y * stride + x * channels;
                // A pixel counts as red when its red channel exceeds 180 and green and blue both
                // stay below 90.
                red += p[0] > 180 && p[1] < 90 && p[2] < 90;
            }
        }
        g_object_unref(shot);
        return red;
    }

    // The text reaches the screen with the dialog's next frames: look a few times.
    bool StatusTurnsRed() {
        // A failed screenshot (-1) never passes the threshold of 30.
        return Eventually([&] { return RedStatusPixels() > 30; }, 5s);
    }

    // Closes the message box with this caption (the proxy test's result).
    void CloseMessageBox(const std::string& captionUtf8) {
        // Waits for a window with this caption before focusing it and pressing Return.
        ASSERT_TRUE(Eventually([&] {
            return platform::test::Xdotool({"search", "--name", captionUtf8});
        }));
        ASSERT_TRUE(platform::test::Xdotool(
            {"search", "--name", captionUtf8, "windowfocus", "--sync", "key", "Return"}));
        std::this_thread::sleep_for(300ms);
    }

    fs::path scratch_;
    fs::path program_;
    pid_t platform_ = -1;
    pid_t host_ = -1;
    int auth_port_ = 0;
    // Filled from the host's dialog report line; Click offsets every place by it.
    Place origin_{0, 0};
};

} // namespace

TEST_F(LoginDialogE2E, TypingAnAccountAndPasswordLogsInAndHandsTheRecordToTheLobby) {
    ASSERT_TRUE(StartHost()) << ReadAll(scratch_ / "host.out");
    LogIn("huiyuan", "demo123");
    // The trailing space makes the wait match the completed-login record line rather than another
    // event number beginning with 2.
    ASSERT_TRUE(WaitForReport("event 2 ")) << Report() << Log();
    EXPECT_NE(Report().find("event 3 site=\n"), std::string::npos); // update check first
    EXPECT_NE(Report().find("event 2 N1=100001 T1=huiyuan T4=会员小明 N14=3"), std::string::npos);
    EXPECT_TRUE(fs::exists(program_ / "vimbry.zip")); // the catalogue the lobby reads next
    // The typed password must not appear anywhere in the engine log.
    EXPECT_EQ(Log().find("demo123"), std::string::npos);
}

TEST_F(LoginDialogE2E, RefusalsShowTheirTextsInRed) {
    ASSERT_TRUE(StartHost()) << ReadAll(scratch_ / "host.out");
    // Before any refusal the status band has no red pixels.
    EXPECT_EQ(RedStatusPixels(), 0);
    LogIn("huiyuan", "wrong-password");
    ASSERT_TRUE(WaitForLog("您所输入的密码不正确，请重新输入。")) << Log();
    EXPECT_TRUE(StatusTurnsRed());
    LogIn("suoding", "demo123");
    ASSERT_TRUE(WaitForLog("账号被大厅服务器锁定")) << Log();
    EXPECT_TRUE(StatusTurnsRed());
    // Neither refused attempt may complete a login.
    EXPECT_EQ(Report().find("event 2"), std::string::npos);
}

TEST_F(LoginDialogE2E, TheSavedAccountIsOfferedAtTheNextStart) {
    ASSERT_TRUE(StartHost()) << ReadAll(scratch_ / "host.out");
    Click(kSavePassword);
    LogIn("huiyuan", "demo123");
    ASSERT_TRUE(WaitForReport("event 2 N1=100001")) << Report() << Log();
    StopHost();
    struct stat info {};
    // The file is checked after the host has ended; it must be readable and writable by its owner
    // only.
    ASSERT_EQ(::stat((program_ / "Userinfo.dat").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    ASSERT_TRUE(StartHost()) << ReadAll(scratch_ / "host.out");
    Key("Return"); // the boxes hold the saved account and password; the focus is in them
    ASSERT_TRUE(WaitForReport("event 2 N1=100001 T1=huiyuan")) << Report() << Log();
    StopHost();

    // Emptied boxes are filled again from the drop-down list of saved accounts.
    ASSERT_TRUE(StartHost()) << ReadAll(scratch_ / "host.out");
    // Typing one character over a select-all and deleting it leaves each box empty.
    TypeInto(kAccountBox, "x");
    Key("BackSpace");
    TypeInto(kPasswordBox, "x");
    Key("BackSpace");
    Click(kAccountMenu);
    Click(kFirstListedAccount);
    Click(kLoginButton);
    ASSERT_TRUE(WaitForReport("event 2 N1=100001 T1=huiyuan")) << Report() << Log();
}

TEST_F(LoginDialogE2E, LogsInThroughProxiesSetInTheProxyPanel) {
    // The HTTP proxy is required; the SOCKS5 one may fail to start, and its case is then skipped
    // with the daemon's error printed.
    test_support::ProxyDaemon http(test_support::ProxyDaemon::Kind::kHttp, "carol", "s3cret");
    ASSERT_TRUE(http.running()) << http.error();
    test_support::ProxyDaemon socks(test_support::ProxyDaemon::Kind::kSocks5WithCredentials,
                                    "puser", "ppass");
    struct Case {
        const char* name;
        Place type_switch;
        int port;
        const char* user;
        const char* password;
        bool available;
    } cases[] = {
        {"http", kHttpSwitch, http.port(), "carol", "s3cret", true},
        {"socks5", kSocks5Switch, socks.port(), "puser", "ppass", socks.running()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.available) {
            std::printf("skipping the %s case: %s\n", c.name, socks.error().c_str());
            continue;
        }
        ASSERT_TRUE(StartHost()) << ReadAll(scratch_ / "host.out");
        Click(kSetupButton);
        Click(c.type_switch);
        TypeInto(kProxyBoxes[0], "127.0.0.1");
        TypeInto(kProxyBoxes[1], std::to_string(c.port));
        TypeInto(kProxyBoxes[2], c.user);
        TypeInto(kProxyBoxes[3], c.password);
        Click(kTestProxyButton);
        ASSERT_TRUE(WaitForLog("代理测试: 连接到代理服务器成功!")) << Log();
        CloseMessageBox("代理测试");
        Click(kSaveProxyButton);
        // Saving the proxy writes lobby.pxy; the login starts only once the file exists.
        ASSERT_TRUE(Eventually([&] { return fs::exists(program_ / "lobby.pxy"); }));
        LogIn("huiyuan", "demo123");
        ASSERT_TRUE(WaitForReport("event 2 N1=100001")) << Report() << Log();
        StopHost();
        // The proxy file and the logs are cleared so the next case starts without a saved proxy
        // and cannot match the previous case's success line.
        fs::remove(program_ / "lobby.pxy");
        for (const auto& file : fs::directory_iterator(scratch_ / "log")) {
            fs::remove(file.path());
        }
    }
}

TEST_F(LoginDialogE2E, TheProxyTestReportsAProxyThatIsNotThere) {
    ASSERT_TRUE(StartHost()) << ReadAll(scratch_ / "host.out");
    Click(kSetupButton);
    Click(kSocks5Switch);
    TypeInto(kProxyBoxes[0], "127.0.0.1");
    // A port from FreeLoopbackPort, so the test expects nothing to answer there, as the log check
    // requires.
    TypeInto(kProxyBoxes[1], std::to_string(test_support::FreeLoopbackPort()));
    Click(kTestProxyButton);
    ASSERT_TRUE(WaitForLog("代理测试: 不能连接到代理服务器!#")) << Log();
    CloseMessageBox("代理测试");
    EXPECT_FALSE(fs::exists(program_ / "lobby.pxy")); // tested, never saved
}
