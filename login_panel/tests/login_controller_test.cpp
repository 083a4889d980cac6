/*
 * Tests LoginController against a fake dialog, a fake link socket and a manual clock. Each test
 * gets its own folder, named after the process and test, holding Lobby.ini plus any
 * saved-accounts, line-server or proxy file it writes first. Make builds and starts the controller
 * over that folder. The controller drives the dialog through FakeDialog, which records everything
 * and holds work posted to the dialog thread until RunTasks. This lets a test decide when that
 * work runs, or destroy the controller before it does. ServerAccepts plays the server's side of a
 * login through the fake socket.
 */
#include "login_panel/login_controller.h"

#include "fake_link_socket.h"
#include "login_panel/proxy/proxy_panel.h"
#include "panel/panel_event.h"
#include "platform/text/code_page.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <deque>
#include <filesystem>
#include <fstream>

using namespace login_panel;
using login_test::FakeLinkSocket;
using login_test::ServerFrame;
namespace fs = std::filesystem;

namespace {

// Hardware code given both to the controller's LoginMachine and to the SavedAccountsStore objects
// the tests build, so they read each other's files.
const std::string kCode = "Gbfebfbff000906ea00000000 S3Z9NB0K123456X";

// GBK to UTF-8, so recorded text can be compared with UTF-8 literals.
std::string U(const std::string& gbk) {
    return platform::GbkToUtf8(gbk);
}
std::string G(const std::string& utf8) {
    return platform::Utf8ToGbk(utf8);
}
// Little-endian bytes: 100001, which is 0x000186A1, becomes A1 86 01 00.
std::string LE32(uint32_t v) {
    return {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF),
            static_cast<char>((v >> 16) & 0xFF), static_cast<char>(v >> 24)};
}
// One length byte then the text; the length holds only for texts under 256 bytes.
std::string Packed(const std::string& text) {
    return std::string(1, char(text.size())) + text;
}

// A LOGIN_RESULT written field by field from the protocol table.
std::string Result(uint8_t code) {
    // The result code comes first; the 100001 after it is what the complete-login test reads back
    // as N1.
    std::string p(1, static_cast<char>(code));
    p += LE32(100001) + Packed("huiyuan") + Packed("") + Packed("") + Packed("nick") + '1';
    for (int i = 0; i < 11; ++i) {
        p += LE32(static_cast<uint32_t>(i));
    }
    return p + Packed("") + LE32(3) + LE32(0);
}

// The dialog as the logic sees it: boxes, switches, list lines, what reached the lobby.
struct FakeDialog : LoginDialogView {
    // Error-coloured text is recorded with a " (red)" suffix so tests can see the colour.
    void ShowStatus(const platform::GbkText& text, uint32_t argb) override {
        statuses.push_back(U(text.Bytes()) + (argb == kErrorColour ? " (red)" : ""));
    }
    void SetBusy(bool on) override { busy = on; }
    void ShowAgreementHint() override { ++hints; }
    platform::GbkText AccountText() const override { return platform::GbkText::FromBytes(account); }
    platform::GbkText PasswordText() const override {
        return platform::GbkText::FromBytes(password);
    }
    bool SavePasswordOn() const override { return save_password; }
    bool AgreementOn() const override { return agreement; }
    void SetAccountText(const platform::GbkText& t) override { account = t.Bytes(); }
    void SetPasswordText(const platform::GbkText& t) override { password = t.Bytes(); }
    void SetSavePassword(bool on) override { save_password = on; }
    void AddAccountLine(const platform::GbkText& a) override { lines.push_back(a.Bytes()); }
    void RemoveAccountLine(const platform::GbkText& a) override { std::erase(lines, a.Bytes()); }
    std::intptr_t SendPanelEvent(int32_t kind, int32_t first, std::intptr_t second) override {
        std::string site =
            second ? std::string(reinterpret_cast<const char*>(second), static_cast<size_t>(first))
                   : std::string();
        events.push_back(std::to_string(kind) + ":" + site);
        // Lets a test answer an event at once, before SendPanelEvent returns to the controller.
        if (on_event) {
            on_event(kind);
        }
        return 0;
    }
    void Log(const platform::GbkText& line) override { log += U(line.Bytes()) + "\n"; }
    // Queues instead of running, so posted work waits for RunTasks.
    void RunOnDialogThread(std::function<void()> task) override { tasks.push_back(task); }
    // Runs tasks until the queue is empty, including any that running tasks post.
    void RunTasks() {
        while (!tasks.empty()) {
            auto task = tasks.front();
            tasks.pop_front();
            task();
        }
    }

    std::vector<std::string> statuses;
    bool busy = false;
    int hints = 0;
    std::string account, password;
    bool save_password = false;
    // On by default so a login proceeds unless a test turns it off.
    bool agreement = true;
    std::vector<std::string> lines;
    std::vector<std::string> events;
    std::function<void(int32_t)> on_event;
    std::string log;
    std::deque<std::function<void()>> tasks;
};

class LoginControllerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The test name in the folder keeps each test's files apart.
        folder_ = fs::temp_directory_path() /
                  ("login_controller_" + std::to_string(::getpid()) + "_" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        // USERNAME=1 is what makes the controller trim and lower-case the account, as the
        // line-choice test shows.
        Write("Lobby.ini", "[CONFIG]\nTITLE=Lobby\nVERSION=2.2010.1.15\nAREAID=7\n"
                           "[LOBBY]\nHOST=auth.lan\nPORT=17001\n[CODE]\nUSERNAME=1\n");
    }
    void TearDown() override { fs::remove_all(folder_); }

    void Write(const std::string& name, const std::string& text) {
        std::ofstream(folder_ / name, std::ios::binary) << text;
    }
    std::string Folder() const { return folder_.string() + "/"; }
    // Replaces any earlier controller. A failed Start is a non-fatal expectation, so the test goes
    // on with the controller.
    LoginController& Make() {
        controller_ = std::make_unique<LoginController>(
            dialog_, Folder(), LoginMachine{kCode, 6, 1024, 768}, &socket_, clock_);
        std::string error;
        EXPECT_TRUE(controller_->Start(&error)) << error;
        return *controller_;
    }
    // The lobby answers every update check at once with "go on".
    void LobbyLetsLoginsThrough() {
        dialog_.on_event = [this](int32_t kind) {
            if (kind == panel::kLoginUpdateCheck) {
                // Answering with no status record lets the login continue straight to the connect.
                controller_->ContinueLogin(nullptr);
            }
        };
    }
    // Plays the server from the connect to the end of a login with no pushed files.
    void ServerAccepts() {
        // Reports a successful connect (code 0), then delivers the server's frames sealed with
        // server_ and runs the queued tasks so their results reach the dialog.
        socket_.sink()->OnConnect(&socket_, 0);
        socket_.Deliver(*socket_.sink(), ServerFrame(1, LE32(1), server_));
        socket_.Deliver(*socket_.sink(), ServerFrame(12, std::string(1, '\0'), server_));
        socket_.Deliver(*socket_.sink(), ServerFrame(10002, Result(0), server_));
        socket_.Deliver(*socket_.sink(), ServerFrame(10006, std::string(2, '\0'), server_));
        dialog_.RunTasks();
    }

    fs::path folder_;
    FakeDialog dialog_;
    FakeLinkSocket socket_;
    platform::ManualClock clock_{1000};
    // The server's end of the channel, built from the default keys.
    channel::ChannelCipher server_{channel::DefaultChannelKeys()};
    std::unique_ptr<LoginController> controller_;
};

} // namespace

TEST_F(LoginControllerTest, StartsWithTheMostRecentSavedAccountInTheBoxes) {
    SavedAccountsStore store(Folder() + "Userinfo.dat", kCode);
    store.Remember(1, platform::GbkText::FromBytes("alice"), platform::GbkText::FromBytes("pw-a"));
    // bob is remembered last with flag 0 and no password, so he becomes the latest entry shown in
    // the boxes.
    store.Remember(0, platform::GbkText::FromBytes("bob"), platform::GbkText());
    ASSERT_TRUE(store.Save());
    Make();
    EXPECT_EQ(dialog_.lines, (std::vector<std::string>{"alice", "bob"}));
    EXPECT_EQ(dialog_.account, "bob");
    EXPECT_EQ(dialog_.password, "");
    EXPECT_FALSE(dialog_.save_password);
    EXPECT_EQ(dialog_.statuses, (std::vector<std::string>{"请输入帐号与密码后登录！"}));
    // Matching ignores case, and alice's flag 1 restores her password and the save switch.
    controller_->ChooseAccount(platform::GbkText::FromBytes("ALICE"));
    EXPECT_EQ(dialog_.account, "alice");
    EXPECT_EQ(dialog_.password, "pw-a");
    EXPECT_TRUE(dialog_.save_password);
}

TEST_F(LoginControllerTest, NothingIsAskedWithoutTheAgreementOrWithAnEmptyBox) {
    Make();
    dialog_.account = "a";
    dialog_.password = "p";
    // Without the agreement only the hint is shown; with an empty password a red status appears;
    // neither case sends an event or connects.
    dialog_.agreement = false;
    controller_->RequestLogin();
    EXPECT_EQ(dialog_.hints, 1);
    dialog_.agreement = true;
    dialog_.password.clear();
    controller_->RequestLogin();
    EXPECT_EQ(dialog_.statuses.back(), "请输入完整的帐号与密码后登录！ (red)");
    EXPECT_TRUE(dialog_.events.empty());
    EXPECT_TRUE(socket_.connects.empty());
}

TEST_F(LoginControllerTest, TheLobbysAnswerDuringTheUpdateCheckStaysOnScreen) {
    Make();
    dialog_.account = "a";
    dialog_.password = "p";
    dialog_.on_event = [this](int32_t) {
        panel::LoginStatusRecord status{};
        std::string text = G("客户端需要更新");
        // The record is zero-initialised and the text shorter than the field, so the message stays
        // zero-terminated.
        std::memcpy(status.message, text.data(), text.size());
        controller_->ContinueLogin(&status);
    };
    controller_->RequestLogin();
    EXPECT_EQ(dialog_.events, (std::vector<std::string>{"3:"}));
    EXPECT_EQ(dialog_.statuses.back(), "客户端需要更新");
    EXPECT_FALSE(dialog_.busy);
    EXPECT_TRUE(socket_.connects.empty());

    // From here on no answer comes back, so the update check stays busy.
    dialog_.on_event = nullptr; // an answer that comes later
    controller_->RequestUpdateCheck();
    EXPECT_EQ(dialog_.events.back(), "4:");
    EXPECT_EQ(dialog_.statuses.back(), "正在更新最新版本...");
    EXPECT_TRUE(dialog_.busy);
}

TEST_F(LoginControllerTest, ALoginGoesToTheChosenLineWithItsUpdateSite) {
    // SERVER2 has no PORT, so it takes Lobby.ini's 17001; the choice file's "south" matches
    // "South" ignoring case.
    Write("LineServer.Ini",
          "[SERVERLIST]\nTOTAL=2\n"
          "[SERVER1]\nTITLE=North\nHOST=north.lan\nPORT=18001\n"
          "AUTOSERVER=http://up.north/\n"
          "[SERVER2]\nTITLE=South\nHOST=south.lan\nAUTOSERVER=http://up.south/\n");
    Write("LineServer.Cfg", "[SERVER]\nTITLE=south\n");
    Make();
    ASSERT_TRUE(controller_->HasLines());
    EXPECT_EQ(controller_->LineLabels()[0].ToUtf8(), "自动");
    EXPECT_EQ(controller_->SelectedLine().Bytes(), "South");
    LobbyLetsLoginsThrough();
    dialog_.account = "  HuiYuan ";
    dialog_.password = "demo123";
    controller_->RequestLogin();
    EXPECT_EQ(dialog_.events, (std::vector<std::string>{"3:http://up.south/"}));
    EXPECT_EQ(socket_.connects, (std::vector<std::string>{"south.lan:17001"}));
    EXPECT_EQ(dialog_.account, "huiyuan"); // trimmed and lower-cased as USERNAME=1 asks
    EXPECT_EQ(dialog_.password, "");       // save-password is off
    EXPECT_EQ(dialog_.statuses.back(), "准备登录服务器，请稍候！");

    // The chosen line refuses: the next untried one in file order is tried.
    socket_.sink()->OnConnect(&socket_, 111);
    EXPECT_EQ(socket_.connects.back(), "north.lan:18001");
}

TEST_F(LoginControllerTest, AnUnusableProxySettingStopsTheLogin) {
    // A SOCKS5 record with a host but no port is refused before any connect.
    ProxyRecord broken;
    broken.type = kProxySocks5;
    SetProxyField(broken.host, "proxy.lan");
    ASSERT_TRUE(WriteProxyFile(Folder() + "lobby.pxy", broken));
    Make();
    LobbyLetsLoginsThrough();
    dialog_.account = "a";
    dialog_.password = "p";
    controller_->RequestLogin();
    EXPECT_EQ(dialog_.statuses.back(), "无效的代理服务器地址或端口！ (red)");
    EXPECT_FALSE(dialog_.busy);
    EXPECT_TRUE(socket_.connects.empty());
}

TEST_F(LoginControllerTest, ACompleteLoginTellsTheLobbyAndSavesTheAccount) {
    Make();
    LobbyLetsLoginsThrough();
    dialog_.account = "huiyuan";
    dialog_.password = "demo123";
    dialog_.save_password = true;
    controller_->RequestLogin();
    // With no line file the host and port come from Lobby.ini.
    ASSERT_EQ(socket_.connects, (std::vector<std::string>{"auth.lan:17001"}));
    ServerAccepts();
    EXPECT_EQ(dialog_.events, (std::vector<std::string>{"3:", "2:"}));
    EXPECT_EQ(controller_->Result()->N1, 100001);
    // The typed password is handed on in the result.
    EXPECT_STREQ(controller_->Result()->password, "demo123");
    EXPECT_EQ(dialog_.lines, (std::vector<std::string>{"huiyuan"}));
    EXPECT_EQ(dialog_.statuses.back(), "请输入帐号与密码后登录！");

    SavedAccountsStore saved(Folder() + "Userinfo.dat", kCode);
    saved.Load();
    ASSERT_NE(saved.list().Latest(), nullptr);
    // save_password was on, so the entry is stored with flag 1 and the password.
    EXPECT_EQ(*saved.list().Latest(),
              (SavedAccount{1, platform::GbkText::FromBytes("huiyuan"),
                            platform::GbkText::FromBytes("demo123"), platform::GbkText()}));
}

TEST_F(LoginControllerTest, ClearingTheOnlyAccountEmptiesTheBoxesAndTheFile) {
    SavedAccountsStore store(Folder() + "Userinfo.dat", kCode);
    store.Remember(1, platform::GbkText::FromBytes("alice"), platform::GbkText::FromBytes("pw"));
    ASSERT_TRUE(store.Save());
    Make();
    ASSERT_EQ(dialog_.account, "alice");
    // Upper case still finds alice; clearing the only account leaves a file holding just the
    // header.
    dialog_.account = "ALICE";
    controller_->ClearAccount();
    EXPECT_EQ(dialog_.account, "");
    EXPECT_EQ(dialog_.password, "");
    EXPECT_EQ(fs::file_size(folder_ / "Userinfo.dat"), kSavedAccountsHeaderSize);
}

TEST_F(LoginControllerTest, EventsAfterTheDialogWentAreDropped) {
    Make();
    LobbyLetsLoginsThrough();
    dialog_.account = "a";
    dialog_.password = "p";
    controller_->RequestLogin();
    socket_.sink()->OnConnect(&socket_, 0);
    // Counted before the controller goes, so any status from the queued task would show as growth.
    size_t shown = dialog_.statuses.size();
    ASSERT_FALSE(dialog_.tasks.empty());
    controller_.reset();
    dialog_.RunTasks(); // the queued status of the connect must not reach a gone controller
    EXPECT_EQ(dialog_.statuses.size(), shown);
}
