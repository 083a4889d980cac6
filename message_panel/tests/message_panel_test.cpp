/*
 * Tests the page helpers directly, then loads the panel module in a headless window system and
 * drives a panel through its exported entry points. SetUp starts the window system, loads the
 * module, resolves its three exports, runs the init function and creates one panel. It then makes
 * an owner window whose procedure records the kind of every panel event it receives. TearDown
 * destroys the panel and runs the exit function before the window class is unregistered and the
 * window system is stopped.
 */
#include "message_panel/message_page.h"
#include "panel/message_panel_object.h"
#include "panel/panel_module.h"
#include "panel/send_panel_event.h"
#include "platform/module.h"
#include "platform/window/headless.h"
#include "platform/window/window.h"

#include <gtest/gtest.h>

namespace {

TEST(MessagePage, PlainTextIsEscapedAndKeepsItsLines) {
    // The '\r' is dropped and the '\n' becomes <br>, while every markup character, the script tags
    // included, comes out as an entity.
    EXPECT_EQ(message_panel::PlainMessageBody("a<b>&\"c'\r\nd<script>x</script>"),
              "a&lt;b&gt;&amp;&quot;c&#39;<br>d&lt;script&gt;x&lt;/script&gt;");
    // A GBK character whose trail byte is '\\' or a letter stays whole.
    EXPECT_EQ(message_panel::PlainMessageBody("\xD5\x5C\xB4\x41"), "\xD5\x5C\xB4\x41");
}

TEST(MessagePage, TheBodySitsInsideTheFrameOnce) {
    const std::string page = message_panel::MessagePage("<b>x</b>");
    EXPECT_NE(page.find("<div id=\"message\"><b>x</b></div>"), std::string::npos);
    EXPECT_NE(page.find("href=\"app:1\""), std::string::npos);
    EXPECT_EQ(page.find("<script"), std::string::npos);
}

TEST(MessagePage, PageAddressCarriesThePageAsUtf8) {
    EXPECT_EQ(message_panel::PageAddress("a <\xC4\xE3>"), // 你
              "data:text/html;charset=utf-8,a%20%3C%E4%BD%A0%3E");
}

class MessagePanelModule : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(platform::StartWindowSystem(platform::Backend::Headless));
        ASSERT_TRUE(module_.Load(PELTIC_MODULE)) << module_.Error();
        auto init = module_.SymbolAs<panel::PanelModelInitFunction>(panel::kPanelModelInitName);
        auto create =
            module_.SymbolAs<panel::PanelInterfaceCreateFunction>(panel::kPanelInterfaceCreateName);
        exit_ = module_.SymbolAs<panel::PanelModelExitFunction>(panel::kPanelModelExitName);
        // Any missing export fails SetUp before create runs, which leaves panel_ null so TearDown
        // skips Destroy and exit_.
        ASSERT_TRUE(init && create && exit_);
        ASSERT_EQ(init(), 1);
        panel_ = static_cast<panel::MessagePanelObject*>(create());
        platform::RegisterWindowClass(
            {"MessagePanelTestOwner",
             [this](platform::WindowHandle w, std::uint32_t m, std::uintptr_t wp,
                    std::intptr_t lp) -> std::intptr_t {
                 if (m == panel::kPanelEventMessage) {
                     // Returning 0 marks the panel event as handled; every other message goes to
                     // the default procedure.
                     kinds_.push_back(panel::PanelEventRecord(lp)->kind);
                     return 0;
                 }
                 return platform::DefaultWindowProcedure(w, m, wp, lp);
             }});
        platform::WindowCreation creation;
        creation.class_name = "MessagePanelTestOwner";
        creation.rect = {0, 0, 800, 600};
        owner_ = platform::CreateWindow(creation);
    }
    void TearDown() override {
        // Destroy runs before exit_, which unregisters the panel's window class and waits for
        // module work, so the panel is gone before its module shuts down.
        if (panel_) {
            panel_->Destroy();
            exit_();
        }
        platform::UnregisterWindowClass("MessagePanelTestOwner");
        platform::StopWindowSystem();
    }

    platform::Module module_;
    panel::PanelModelExitFunction exit_ = nullptr;
    panel::MessagePanelObject* panel_ = nullptr;
    platform::WindowHandle owner_ = nullptr;
    std::vector<std::int32_t> kinds_;
};

TEST_F(MessagePanelModule, ShowsOnAMessageAndTellsTheLobbyWhenTheUserClosesIt) {
    platform::WindowHandle window = panel_->CreatePanelWindow("msg", owner_, 0, "/");
    ASSERT_NE(window, nullptr);
    // A second window is refused while the first one exists.
    EXPECT_EQ(panel_->CreatePanelWindow("msg", owner_, 0, "/"), nullptr);
    EXPECT_EQ(platform::Owner(window), owner_);
    panel_->Move(100, 100, 398, 169);
    EXPECT_FALSE(platform::IsVisible(window));
    // ShowMessage both fills the page and shows the window, and it returns 1.
    EXPECT_EQ(panel_->ShowMessage("hello", 0, 0), 1);
    EXPECT_TRUE(platform::IsVisible(window));
    // The OK button of the page (app:1), then the window's own close button.
    platform::SendMessage(window, platform::kMessageApp, message_panel::kAppClose, 0);
    EXPECT_FALSE(platform::IsVisible(window));
    panel_->ShowPageMessage("<b>x</b>", 0, 0);
    platform::headless::RequestClose(window);
    EXPECT_FALSE(platform::IsVisible(window));
    // One kMessagePanelHide arrives per user close: the OK link and the close request each report
    // once.
    EXPECT_EQ(kinds_,
              (std::vector<std::int32_t>{panel::kMessagePanelHide, panel::kMessagePanelHide}));
    // Other app: numbers do nothing.
    panel_->Show(1);
    // The message is sent while the window is visible, so a hide would show in the check below.
    platform::SendMessage(window, platform::kMessageApp, 7, 0);
    EXPECT_TRUE(platform::IsVisible(window));
}

} // namespace
