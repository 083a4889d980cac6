#pragma once

#include "platform/window/window.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The embedded web view: a web page inside one of the caller's windows, over WebKitGTK.
// Texts at this interface are GBK. Main thread only.
namespace engine {

// The caller's view of the page's navigation.
class WebViewSink {
  public:
    virtual ~WebViewSink() = default;
    // Before every navigation; setting `cancel` stops it.
    virtual void BeforeNavigate(const std::string& address, int flags,
                                const std::string& target_frame,
                                const std::vector<std::uint8_t>& posted_data,
                                const std::string& headers, bool& cancel) {}
    virtual void ProgressChange(long progress, long maximum) {}
    virtual void DownloadBegin() {}
    virtual void DownloadComplete() {}
    // When a navigation completes and again when its document has finished loading.
    virtual void NavigateComplete(const std::string& address) {}
};

// Host flags: how the page looks in its window.
inline constexpr std::uint32_t kWebHostNoBorder = 0x04;
inline constexpr std::uint32_t kWebHostNoScrollBars = 0x08;
inline constexpr std::uint32_t kWebHostNoScriptWhenInactive = 0x10;

// Features of the set and get feature operations.
enum WebFeature : int {
    kWebFeatureOffline = 0,
    kWebFeatureSilent = 1, // no script dialogs
    kWebFeatureMenuBar = 2,
    kWebFeatureToolBar = 3,
    kWebFeatureStatusBar = 4,
    kWebFeatureAddressBar = 5,
    kWebFeatureFullScreen = 6,
    kWebFeatureResizable = 7,
};
inline constexpr int kWebFeatureCount = 8;

class WebView {
  public:
    static std::unique_ptr<WebView> CreateWebView();
    ~WebView();
    WebView(const WebView&) = delete;
    WebView& operator=(const WebView&) = delete;

    // Places a browser over the host window's client area. 0 when the host is not a
    // window or the view has a browser already.
    int Create(platform::WindowHandle host, WebViewSink* sink);
    // Like Create, but the browser itself is made when the main loop next runs, so a
    // starting program's first frame does not wait for the browser engine's start; anything
    // that needs the browser sooner makes it at once. An address, size and features given
    // in between are kept and applied then.
    int CreateDeferred(platform::WindowHandle host, WebViewSink* sink);
    int DestroyBrowser();
    int Move(int x, int y, int width, int height);
    int Navigate(const std::string& address);
    // Replaces the page with `html` (as a document at "about:blank"). 0 when the host
    // window goes away while the blank page loads.
    int ShowHtml(const std::string& html);
    // Appends `html` to the end of the current document.
    int WriteHtml(const std::string& html, int close);
    int ReopenDocument();
    // A negative coordinate stands for the document's scroll width (x) or height (y).
    int ScrollTo(int x, int y);
    int GetScrollSize(int& width, int& height);
    int SetFeature(int index, int flag);
    int GetFeature(int index, int& flag);
    // Takes effect from the next document on; returns the previous flags.
    std::uint32_t SetHostFlags(std::uint32_t flags);
    platform::WindowHandle HostWindow() const { return host_; }
    void GoBack();
    void GoForward();
    void GoHome();
    void GoSearch();
    void Refresh();
    void Stop();

    // What the page shows now (UTF-8 address), for tests and the gallery.
    std::string CurrentAddress();
    // Runs a script and returns its result as text (GBK); empty on failure.
    std::string EvaluateScript(const std::string& script);
    bool IsLoading();

    struct Browser; // the WebKit side

  private:
    friend struct WebViewAccess;
    WebView();
    bool HasBrowser() const;
    // Makes a deferred browser now; whether there is a browser.
    bool Ready();
    int MakeBrowser(platform::WindowHandle host, WebViewSink* sink);
    bool RunScript(const std::string& utf8_script, std::string* result);

    // What a deferred view was given before its browser existed.
    struct Deferred {
        platform::WindowHandle host = nullptr;
        WebViewSink* sink = nullptr;
        std::optional<platform::Rect> placed;
        std::string address;
    };

    std::unique_ptr<Browser> browser_;
    std::unique_ptr<Deferred> deferred_;
    // Posted work finds the view through this, or nothing once the view is gone.
    std::shared_ptr<WebView*> self_ = std::make_shared<WebView*>(this);
    platform::WindowHandle host_ = nullptr;
    WebViewSink* sink_ = nullptr;
    std::uint32_t host_flags_ = 0;
    bool features_[kWebFeatureCount] = {};
};

// Reads the number of an "app:" address as the page's message to its window: the digits
// after "app:" (blanks and tabs skipped first; none give 0). False for any other address,
// and for "app:" alone.
bool ParseAppAddress(const std::string& address, std::uint32_t* number);

} // namespace engine
