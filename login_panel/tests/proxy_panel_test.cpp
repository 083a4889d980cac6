/*
 * Tests ProxyPanel, which loads a proxy setting from a .pxy file, checks and saves the panel's
 * boxes, and runs a test connection through the proxy. A RecordingView records the messages,
 * results and close/start events the panel sends to its view. The fake socket takes the test
 * connection and the manual clock drives its timeout. The tests write files with WriteProxyFile
 * and read them back with ReadProxyFile or stat to check what the panel keeps.
 */
#include "login_panel/proxy/proxy_panel.h"

#include "fake_link_socket.h"
#include "platform/text/code_page.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

using namespace login_panel;
namespace fs = std::filesystem;

namespace {

// Turns each view callback into a "caption: text" or "ok:/failed:" line, plus counts of panel
// closes and test starts.
struct RecordingView : ProxyPanelView {
    void ShowMessage(const platform::GbkText& text, const platform::GbkText& caption) override {
        messages.push_back(caption.ToUtf8() + ": " + text.ToUtf8());
    }
    void PanelClosed() override { ++closed; }
    void TestStarted() override { ++started; }
    void TestFinished(const platform::GbkText& text, bool ok) override {
        results.push_back((ok ? "ok: " : "failed: ") + text.ToUtf8());
    }
    std::vector<std::string> messages;
    std::vector<std::string> results;
    int closed = 0;
    int started = 0;
};

class ProxyPanelTest : public ::testing::Test {
  protected:
    // The folder is keyed by process id and emptied before and after each test.
    ProxyPanelTest() {
        folder_ = fs::temp_directory_path() / ("proxy_panel_" + std::to_string(::getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    ~ProxyPanelTest() override { fs::remove_all(folder_); }

    std::string PxyPath() const { return (folder_ / "lobby.pxy").string(); }
    std::unique_ptr<ProxyPanel> MakePanel() {
        return std::make_unique<ProxyPanel>(PxyPath(), socket_, clock_, view_);
    }
    // A SOCKS5 setting with fixed user and password, varying only host and port.
    static ProxyBoxes Socks(std::string host, std::string port) {
        return {kProxySocks5, std::move(host), std::move(port), "bob", "pw"};
    }

    fs::path folder_;
    login_test::FakeLinkSocket socket_;
    platform::ManualClock clock_{1000};
    RecordingView view_;
};

} // namespace

TEST_F(ProxyPanelTest, OpensWithTheFilesSettingAndAnUnknownTypeAsNone) {
    ProxyRecord stored;
    stored.type = kProxyHttp11;
    SetProxyField(stored.host, "proxy.lan");
    SetProxyField(stored.port, "3128");
    ASSERT_TRUE(WriteProxyFile(PxyPath(), stored));
    // Open fills the boxes from the stored file; user and password are empty because the stored
    // record set none.
    EXPECT_EQ(MakePanel()->Open(), (ProxyBoxes{kProxyHttp11, "proxy.lan", "3128", "", ""}));
    // Type 7 is not a known kind. It opens as none and makes logins refuse.
    stored.type = 7;
    ASSERT_TRUE(WriteProxyFile(PxyPath(), stored));
    auto panel = MakePanel();
    EXPECT_EQ(panel->Open().type, kProxyNone);
    EXPECT_FALSE(panel->LoginRefusal().Empty()); // a login would not know what to speak
}

TEST_F(ProxyPanelTest, AnIncompleteSettingIsRefusedAndNotSaved) {
    auto panel = MakePanel();
    // Six invalid settings: empty host, empty port, port 0, port 65536, trailing letters and a
    // leading space. Each shows the same message and leaves no file.
    for (const ProxyBoxes& boxes : {Socks("", "1080"), Socks("h", ""), Socks("h", "0"),
                                    Socks("h", "65536"), Socks("h", "80a"), Socks("h", " 80")}) {
        EXPECT_FALSE(panel->Save(boxes));
        EXPECT_FALSE(fs::exists(PxyPath()));
    }
    EXPECT_EQ(view_.messages.size(), 6u);
    EXPECT_EQ(view_.messages.front(), "测试代理: 请填写完整的代理信息!");
    EXPECT_EQ(view_.closed, 0);
    EXPECT_EQ(panel->record().type, kProxyNone);
}

TEST_F(ProxyPanelTest, ACompleteSettingIsSavedForItsOwnerOnlyAndUsedByLogins) {
    auto panel = MakePanel();
    ASSERT_TRUE(panel->Save(Socks("127.0.0.1", "65535")));
    EXPECT_EQ(view_.closed, 1);
    // A saved setting is a record of fixed size, 276 bytes, readable and writable by its owner
    // only (mode 0600).
    struct stat info {};
    ASSERT_EQ(::stat(PxyPath().c_str(), &info), 0);
    EXPECT_EQ(info.st_size, 276);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ProxyRecord read = ReadProxyFile(PxyPath());
    EXPECT_EQ(read.type, kProxySocks5);
    EXPECT_STREQ(read.port, "65535");
    EXPECT_STREQ(read.password, "pw");
    EXPECT_TRUE(panel->LoginRefusal().Empty());
    // No proxy is always complete, whatever the boxes hold.
    ASSERT_TRUE(panel->Save({kProxyNone, "", "junk", "", ""}));
    EXPECT_EQ(ReadProxyFile(PxyPath()).type, kProxyNone);
}

TEST_F(ProxyPanelTest, ALoginIsRefusedWithAnUnusableStoredSetting) {
    ProxyRecord stored; // as an older client could have written it
    stored.type = kProxySocks5;
    SetProxyField(stored.host, "proxy.lan");
    SetProxyField(stored.port, "70000");
    ASSERT_TRUE(WriteProxyFile(PxyPath(), stored));
    EXPECT_EQ(MakePanel()->LoginRefusal().ToUtf8(), "无效的代理服务器地址或端口！");
}

TEST_F(ProxyPanelTest, TheTestNeedsAChosenTypeAndACompleteSetting) {
    auto panel = MakePanel();
    // Without a chosen type the test refuses first; a port of 99999 then fails the completeness
    // check. Neither case connects.
    EXPECT_FALSE(panel->Test({kProxyNone, "h", "1080", "", ""}, 17001, "127.0.0.1"));
    EXPECT_FALSE(panel->Test(Socks("h", "99999"), 17001, "127.0.0.1"));
    EXPECT_EQ(view_.messages, (std::vector<std::string>{"代理测试: 请先选择一种代理方式!",
                                                        "测试代理: 请填写完整的代理信息!"}));
    EXPECT_TRUE(socket_.connects.empty());
    EXPECT_EQ(view_.started, 0);
}

TEST_F(ProxyPanelTest, TheTestConnectsThroughTheProxyToTheLobbyServer) {
    auto panel = MakePanel();
    ASSERT_TRUE(panel->Test(Socks("127.0.0.1", "1080"), 17001, "lobby.lan"));
    EXPECT_EQ(view_.started, 1);
    EXPECT_TRUE(panel->testing());
    // A second test while one is running is refused.
    EXPECT_FALSE(panel->Test(Socks("127.0.0.1", "1080"), 17001, "lobby.lan")); // one at a time
    EXPECT_EQ(socket_.proxy_type, kProxySocks5);
    EXPECT_EQ(socket_.proxy_port, 1080);
    EXPECT_EQ(socket_.connects, (std::vector<std::string>{"lobby.lan:17001"}));
    ASSERT_NE(socket_.sink(), nullptr);
    // The test's connect callback is invoked directly. Success with error 0 reports the result and
    // ends the running test.
    socket_.sink()->OnConnect(&socket_, 0);
    EXPECT_EQ(view_.results, (std::vector<std::string>{"ok: 连接到代理服务器成功!"}));
    EXPECT_FALSE(panel->testing());
    panel->ShowTestResult(
        platform::GbkText::FromBytes(platform::Utf8ToGbk("连接到代理服务器成功!")));
    EXPECT_EQ(view_.messages.back(), "代理测试: 连接到代理服务器成功!");
}

TEST_F(ProxyPanelTest, ATestWithoutAnAnswerEndsAfterTwentyWholeSeconds) {
    auto panel = MakePanel();
    ASSERT_TRUE(panel->Test(Socks("127.0.0.1", "1080"), 17001, "lobby.lan"));
    // The test connection gives up once 21 whole seconds have passed; 20.999 s is not yet enough.
    clock_.Advance(20999);
    panel->Tick();
    EXPECT_TRUE(view_.results.empty());
    clock_.Advance(1);
    panel->Tick();
    EXPECT_EQ(view_.results, (std::vector<std::string>{"failed: 连接到代理服务器超时!"}));
}
