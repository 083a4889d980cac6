/*
 * End-to-end tests of WebView on the GTK backend under X, plus a plain table test of
 * ParseAppAddress. The fixture makes a popup host whose window procedure is a Recorder that logs
 * every message it receives into log_. Once the host is mapped, the fixture gives it a WebView
 * that reports to a RecordingSink. Tests drive the view through ShowHtml, Navigate, EvaluateScript
 * and real clicks, then pump until the log or the sink shows the effect. An app: address with a
 * number becomes a kMessageApp posted to the host, with the number as wparam. Other addresses
 * reach the sink's BeforeNavigate, which may cancel them.
 */
#include "engine/window_host/web_view.h"
#include "platform/window/tests/window_test_support.h"
#include "platform/window/tests/x_input.h"
#include "platform/window/window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace platform;
using engine::WebView;
using engine::WebViewSink;
using platform::test::MessageLog;
using platform::test::Recorder;

namespace {

// Keeps each address offered to BeforeNavigate and each completed one, counts load starts and
// ends, and cancels addresses that start with cancel_prefix.
class RecordingSink : public WebViewSink {
  public:
    std::vector<std::string> before;
    std::vector<std::string> completed;
    int begun = 0;
    int downloaded = 0;
    std::string cancel_prefix;
    void BeforeNavigate(const std::string& address, int, const std::string&,
                        const std::vector<std::uint8_t>&, const std::string&,
                        bool& cancel) override {
        before.push_back(address);
        // rfind with position 0 is a starts-with test; an empty prefix cancels nothing.
        if (!cancel_prefix.empty() && address.rfind(cancel_prefix, 0) == 0) {
            cancel = true;
        }
    }
    void DownloadBegin() override { ++begun; }
    void DownloadComplete() override { ++downloaded; }
    void NavigateComplete(const std::string& address) override { completed.push_back(address); }
};

class WebViews : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // WebKit's sandbox cannot start as root inside a container, and Xvfb has no GL.
        setenv("WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS", "1", 1);
        setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", 1);
    }
    void SetUp() override {
        if (!test::DisplayAvailable()) {
            GTEST_SKIP() << "needs an X display and xdotool (scripts/with-display.sh)";
        }
        ASSERT_TRUE(StartWindowSystem(Backend::Gtk));
        // Every message the host receives is logged, which is how app messages and context-menu
        // messages are observed.
        RegisterWindowClass(WindowClass{"WebHost", Recorder(log_)});
        host_ = CreateWindow(
            WindowCreation{"WebHost", "web", kStylePopup | kStyleVisible, Rect{40, 40, 440, 340}});
        ASSERT_TRUE(host_);
        ASSERT_TRUE(test::WaitMapped(host_));
        view_ = WebView::CreateWebView();
        ASSERT_EQ(view_->Create(host_, &sink_), 1);
    }
    void TearDown() override {
        // The view is destroyed first, so its browser goes away while the window system still
        // runs.
        view_.reset();
        if (WindowSystemRunning()) {
            StopWindowSystem();
        }
    }
    bool WaitLoaded() {
        // The short pump lets a just-started load begin, so IsLoading is not read before it turns
        // true; the wait then lasts up to ten seconds.
        test::Pump(std::chrono::milliseconds(50));
        return test::PumpUntil([&] { return !view_->IsLoading(); }, std::chrono::seconds(10));
    }
    // The wparam of each app message to the host, in arrival order.
    std::vector<std::uintptr_t> AppMessages() const {
        std::vector<std::uintptr_t> numbers;
        for (auto& r : log_.Of(kMessageApp, host_)) {
            numbers.push_back(r.wparam);
        }
        return numbers;
    }

    MessageLog log_;
    RecordingSink sink_;
    WindowHandle host_ = nullptr;
    std::unique_ptr<WebView> view_;
};

// Letter case of the scheme does not matter. Tabs, spaces and an encoded %20 are skipped, then
// digits are read up to the first non-digit: "APP: 7x" gives 7. With no digits the address is
// still translated and gives 0, but an empty remainder, another scheme, or app: not at the start
// is not translated.
TEST(AppAddressTest, ReadsTheNumberAsTheWindowMessage) {
    struct Case {
        const char* address;
        bool translated;
        std::uint32_t number;
    } cases[] = {
        {"app:12", true, 12},  {"APP: 7x", true, 7},         {"App:\t\t42", true, 42},
        {"app:%207", true, 7}, {"app:x", true, 0},           {"app:", false, 0},
        {"apps:1", false, 0},  {"http://a/app:1", false, 0},
    };
    for (const Case& c : cases) {
        // Preset to 99 and read only when translated, so an untranslated case may leave it
        // unchanged.
        std::uint32_t number = 99;
        EXPECT_EQ(engine::ParseAppAddress(c.address, &number), c.translated) << c.address;
        if (c.translated) {
            EXPECT_EQ(number, c.number) << c.address;
        }
    }
}

// The link block is 400x300 inside a 400x300 host, so a click at the centre hits it. The click
// must post exactly one message, 12 with lparam 0, and leave the view on about:blank.
TEST_F(WebViews, ClickingAnAppLinkPostsItsNumberAndShowsABlankPage) {
    ASSERT_EQ(view_->ShowHtml("<html><body style='margin:0'><a href='app:12' "
                              "style='display:block;width:400px;height:300px;background:#36c'>"
                              "go</a></body></html>"),
              1);
    ASSERT_TRUE(WaitLoaded());
    test::Pump(std::chrono::milliseconds(300));
    ASSERT_TRUE(test::ClickAt(test::CentreOf(host_)));
    ASSERT_TRUE(test::PumpUntil([&] { return !AppMessages().empty(); }));
    EXPECT_EQ(AppMessages(), (std::vector<std::uintptr_t>{12}));
    EXPECT_EQ(log_.Of(kMessageApp, host_).front().lparam, 0);
    ASSERT_TRUE(WaitLoaded());
    EXPECT_EQ(view_->CurrentAddress(), "about:blank");
}

TEST_F(WebViews, ScriptNavigationsFollowTheAddressRules) {
    ASSERT_EQ(view_->ShowHtml("<p>start</p>"), 1);
    view_->EvaluateScript("location.href='APP: 7x'; true");
    ASSERT_TRUE(test::PumpUntil([&] { return !AppMessages().empty(); }));
    EXPECT_EQ(AppMessages(), (std::vector<std::uintptr_t>{7}));
    // "app:" alone is an ordinary address: the sink sees it, no message is posted.
    sink_.before.clear();
    // With no number after the colon the address is not translated: no second message is posted,
    // and the sink sees it as an ordinary navigation.
    view_->Navigate("app:");
    test::Pump(std::chrono::milliseconds(300));
    EXPECT_EQ(AppMessages().size(), 1u);
    EXPECT_NE(std::find(sink_.before.begin(), sink_.before.end(), "app:"), sink_.before.end());
}

TEST_F(WebViews, TheSinkCanCancelANavigationAndHearsLoads) {
    ASSERT_EQ(view_->ShowHtml("<p id='x'>kept</p>"), 1);
    // These counts are read straight after ShowHtml returns, so that load has already been
    // reported by then.
    EXPECT_GT(sink_.begun, 0);
    EXPECT_GT(sink_.downloaded, 0);
    EXPECT_FALSE(sink_.completed.empty());
    sink_.cancel_prefix = "http://127.0.0.1:9/";
    // A cancelled navigation is still offered to the sink first, and the old document stays, which
    // the script check below confirms.
    view_->Navigate("http://127.0.0.1:9/blocked");
    test::Pump(std::chrono::milliseconds(300));
    EXPECT_EQ(sink_.before.back(), "http://127.0.0.1:9/blocked");
    EXPECT_EQ(view_->EvaluateScript("document.getElementById('x').textContent"), "kept");
}

TEST_F(WebViews, WriteAppendsGbkTextAndScrollingReachesTheBottom) {
    ASSERT_EQ(view_->ShowHtml("<body style='margin:0'><div style='height:2000px'>top</div></body>"),
              1);
    // GBK "你好" becomes UTF-8 inside the page.
    ASSERT_EQ(view_->WriteHtml("<p id='last'>\xC4\xE3\xBA\xC3</p>", 0), 1);
    EXPECT_EQ(view_->EvaluateScript("document.getElementById('last').textContent"),
              "\xC4\xE3\xBA\xC3");
    EXPECT_EQ(view_->EvaluateScript("document.body.lastElementChild.id"), "last");
    int width = 0, height = 0;
    ASSERT_EQ(view_->GetScrollSize(width, height), 1);
    EXPECT_GE(height, 2000);
    // A y of -1 scrolls to the bottom; in a 300-pixel-high view of a 2000-pixel page, scrollY then
    // passes 1000.
    ASSERT_EQ(view_->ScrollTo(0, -1), 1);
    test::Pump(std::chrono::milliseconds(100));
    EXPECT_GT(std::atoi(view_->EvaluateScript("window.scrollY").c_str()), 1000);
}

TEST_F(WebViews, FeaturesFlagsAndRefusals) {
    int flag = 5;
    // A feature number the view refuses gives 0 and leaves the out value at its preset 5.
    EXPECT_EQ(view_->SetFeature(8, 1), 0);
    EXPECT_EQ(view_->GetFeature(8, flag), 0);
    EXPECT_EQ(flag, 5);
    EXPECT_EQ(view_->SetFeature(engine::kWebFeatureSilent, 1), 1);
    EXPECT_EQ(view_->GetFeature(engine::kWebFeatureSilent, flag), 1);
    EXPECT_EQ(flag, 1);
    // SetHostFlags returns the flags it replaces: 0 the first time, then the 28 set before.
    EXPECT_EQ(view_->SetHostFlags(28), 0u);
    EXPECT_EQ(view_->SetHostFlags(4), 28u);
    EXPECT_EQ(view_->Create(host_, &sink_), 0); // already has a browser
    EXPECT_EQ(view_->HostWindow(), host_);
    EXPECT_EQ(view_->Move(10, 10, 100, 80), 1);
    auto second = WebView::CreateWebView();
    // A view whose Create fails has no browser, so Navigate on it gives 0.
    EXPECT_EQ(second->Create(reinterpret_cast<WindowHandle>(0x5550), nullptr), 0);
    EXPECT_EQ(second->Navigate("about:blank"), 0);
}

TEST_F(WebViews, ShowHtmlGivesZeroWhenTheHostGoesAwayWhileWaiting) {
    view_->Navigate("about:blank");
    // The posted task runs inside ShowHtml's wait loop and destroys the host, so ShowHtml gives up
    // and returns 0.
    PostTask([&] { DestroyWindow(host_); });
    EXPECT_EQ(view_->ShowHtml("<p>never</p>"), 0);
    EXPECT_FALSE(IsWindow(host_));
    EXPECT_EQ(view_->Navigate("about:blank"), 0); // the browser went with its window
}

TEST_F(WebViews, RightClickPostsTheContextMenuMessageInsteadOfAMenu) {
    ASSERT_EQ(view_->ShowHtml("<body style='margin:0;height:100%;background:#eee'>page</body>"), 1);
    ASSERT_TRUE(WaitLoaded());
    test::Pump(std::chrono::milliseconds(200));
    Point where = ClientToScreen(host_, Point{150, 120});
    // Button 3 is a right click.
    ASSERT_TRUE(test::ClickAt(where, 3));
    ASSERT_TRUE(test::PumpUntil([&] { return !log_.Of(kMessageContextMenu, host_).empty(); }));
    auto menu = log_.Of(kMessageContextMenu, host_).front();
    // lparam carries screen coordinates, within 2 pixels of the click point.
    EXPECT_NEAR(MouseX(menu.lparam), where.x, 2);
    EXPECT_NEAR(MouseY(menu.lparam), where.y, 2);
    EXPECT_EQ(log_.Of(kMessageContextMenu, host_).size(), 1u);
}

TEST_F(WebViews, NavigationCommandsWalkTheHistoryAndReopenEmptiesTheDocument) {
    std::string folder = (std::filesystem::temp_directory_path() / "wv_history_XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, which is why it gets the string's own buffer.
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    std::vector<std::string> pages;
    for (const char* name : {"one", "two"}) {
        std::string path = folder + "/" + name + ".html";
        std::ofstream(path) << "<p id='" << name << "'>" << name << "</p>";
        pages.push_back("file://" + path);
    }
    // Each page must be current and fully loaded before the next, so history holds both pages in
    // order.
    for (const std::string& page : pages) {
        view_->Navigate(page);
        ASSERT_TRUE(test::PumpUntil([&] { return view_->CurrentAddress() == page; })) << page;
        ASSERT_TRUE(WaitLoaded());
    }
    struct Step {
        void (WebView::*command)();
        std::string lands_on;
    };
    // Back and forward walk those two entries; GoHome lands on about:blank here.
    const Step steps[] = {{&WebView::GoBack, pages[0]},
                          {&WebView::GoForward, pages[1]},
                          {&WebView::GoHome, "about:blank"}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.lands_on);
        (view_.get()->*step.command)();
        EXPECT_TRUE(test::PumpUntil([&] { return view_->CurrentAddress() == step.lands_on; }))
            << view_->CurrentAddress();
        ASSERT_TRUE(WaitLoaded());
    }
    std::filesystem::remove_all(folder);

    ASSERT_EQ(view_->ShowHtml("<p id='old'>old</p>"), 1);
    ASSERT_EQ(view_->ReopenDocument(), 1);
    // After ReopenDocument the old element is gone, so the lookup gives null and String turns it
    // into "null".
    EXPECT_EQ(view_->EvaluateScript("String(document.getElementById('old'))"), "null");
    ASSERT_EQ(view_->WriteHtml("<p id='new'>new</p>", 1), 1);
    EXPECT_EQ(view_->EvaluateScript("document.getElementById('new').textContent"), "new");
}

TEST_F(WebViews, ADeferredViewStartsItsBrowserWhenTheLoopRunsOrWhenNeededSooner) {
    std::string folder = (std::filesystem::temp_directory_path() / "wv_deferred_XXXXXX").string();
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    const std::string page = "file://" + folder + "/page.html";
    std::ofstream(folder + "/page.html") << "<p id='p'>deferred</p>";
    auto second_host = [] {
        return CreateWindow(WindowCreation{"WebHost", "deferred", kStylePopup | kStyleVisible,
                                           Rect{460, 40, 760, 240}});
    };

    // What it is given before the loop runs is kept; the page loads afterwards.
    WindowHandle host = second_host();
    ASSERT_TRUE(host);
    RecordingSink sink;
    auto deferred = WebView::CreateWebView();
    // A deferred view has no browser yet, but it accepts settings, a move and a navigation and
    // keeps them; nothing reaches the sink until the loop starts the browser.
    ASSERT_EQ(deferred->CreateDeferred(host, &sink), 1);
    EXPECT_EQ(deferred->Create(host, &sink), 0); // one browser per view
    EXPECT_EQ(deferred->SetFeature(engine::kWebFeatureSilent, 1), 1);
    EXPECT_EQ(deferred->Move(0, 0, 300, 200), 1);
    EXPECT_EQ(deferred->Navigate(page), 1);
    EXPECT_TRUE(sink.before.empty());
    // A navigation is reported complete once committed, before its document is parsed; the
    // script below needs the loaded page.
    ASSERT_TRUE(test::PumpUntil([&] { return sink.downloaded > 0; }));
    EXPECT_EQ(sink.completed.back(), page);
    EXPECT_EQ(deferred->CurrentAddress(), page);
    int silent = 0;
    ASSERT_EQ(deferred->GetFeature(engine::kWebFeatureSilent, silent), 1);
    EXPECT_EQ(silent, 1);
    EXPECT_EQ(deferred->EvaluateScript("document.getElementById('p').textContent"), "deferred");
    deferred.reset();
    DestroyWindow(host);

    // A call that needs the page makes the browser at once.
    host = second_host();
    deferred = WebView::CreateWebView();
    ASSERT_EQ(deferred->CreateDeferred(host, nullptr), 1);
    // ShowHtml needs the page, so it makes the browser at once instead of waiting for the loop.
    ASSERT_EQ(deferred->ShowHtml("<p id='now'>now</p>"), 1);
    EXPECT_EQ(deferred->EvaluateScript("document.getElementById('now').textContent"), "now");

    // A view gone, or whose window went, before the loop ran leaves nothing behind.
    auto gone = WebView::CreateWebView();
    WindowHandle gone_host = second_host();
    ASSERT_EQ(gone->CreateDeferred(gone_host, nullptr), 1);
    // This view is destroyed before the loop runs, and the orphan below loses its host before the
    // loop runs. After pumping, the orphan has loaded nothing.
    gone.reset();
    auto orphan = WebView::CreateWebView();
    ASSERT_EQ(orphan->CreateDeferred(gone_host, nullptr), 1);
    orphan->Navigate(page);
    DestroyWindow(gone_host);
    test::Pump(std::chrono::milliseconds(200));
    EXPECT_EQ(orphan->CurrentAddress(), "");
    // A further CreateDeferred on the orphan, with a null host, is refused.
    EXPECT_EQ(orphan->CreateDeferred(nullptr, nullptr), 0);
    DestroyWindow(host);
    std::filesystem::remove_all(folder);
}

} // namespace
