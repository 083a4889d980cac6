/*
 * Embeds a WebKitGTK view in a host window's GtkFixed client area and drives it for the engine.
 * WebView owns a Browser that holds the widget and its content manager. The signal handlers
 * receive the Browser as user data, reach WebView's private host, sink, features and host flags
 * through WebViewAccess, and report to the WebViewSink with text converted by Utf8ToGbk.
 * Navigations to app: addresses become kMessageApp messages posted to the host. CreateDeferred
 * only records the host and sink and posts a task that calls Ready; until then Move and Navigate
 * are stored, and any method that calls Ready builds the browser at that point and replays them.
 */
#include "engine/window_host/web_view.h"
#include "platform/text/hex_text.h"
#include "platform/window/module_work/module_work.h"

#include "platform/text/code_page.h"
#include "platform/window/gtk_native.h"

#include <webkit2/webkit2.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace engine {

namespace {

// Upper bounds, in milliseconds, on spinning the main context while about:blank loads and while a
// script runs.
constexpr int kShowHtmlWaitMs = 1000;
constexpr int kScriptWaitMs = 2000;

std::string JsString(const std::string& utf8) {
    // A JSON-style string literal: safe for any text inside a script.
    std::string out = "\"";
    for (unsigned char c : utf8) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '<':
            out += "\\u003c"; // never "</script>" inside a page
            break;
        default:
            if (c < 0x20) {
                char buffer[8];
                std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
                out += buffer;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    return out + "\"";
}

// Replaces each %XY with the byte it encodes when both X and Y are hex digits; a '%' without two
// valid hex digits after it is kept as is. Example: %207 gives a space then 7, while %zz stays
// %zz.
std::string PercentDecoded(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            int high = platform::HexDigitValue(text[i + 1]);
            int low = platform::HexDigitValue(text[i + 2]);
            if (high >= 0 && low >= 0) {
                out += static_cast<char>(high * 16 + low);
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

} // namespace

// Accepts an address that starts with app: in any letter case and has at least one character after
// it. After percent decoding and skipping leading spaces or tabs, the leading decimal digits form
// the number. Parsing stops at the first non-digit, no digits give 0 but still true, and values
// past 32 bits wrap as unsigned arithmetic does. Example: APP:%207x gives 7.
bool ParseAppAddress(const std::string& address, std::uint32_t* number) {
    if (address.size() <= 4) {
        return false;
    }
    static const char kPrefix[] = "app:";
    for (int i = 0; i < 4; ++i) {
        char c = address[i];
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
        if (c != kPrefix[i]) {
            return false;
        }
    }
    // The browser may hand the address over percent-encoded ("app:%207").
    std::string rest = PercentDecoded(address.substr(4));
    std::size_t i = 0;
    while (i < rest.size() && (rest[i] == ' ' || rest[i] == '\t')) {
        ++i;
    }
    std::uint32_t value = 0;
    for (; i < rest.size() && rest[i] >= '0' && rest[i] <= '9'; ++i) {
        value = value * 10 + static_cast<std::uint32_t>(rest[i] - '0');
    }
    *number = value;
    return true;
}

// Owned by WebView on the heap; its address is the user data of every signal handler.
struct WebView::Browser {
    WebView* owner = nullptr;
    GtkWidget* widget = nullptr; // weak: goes with the host window
    WebKitUserContentManager* content = nullptr;

    // Disconnects this object's handlers before destroying the widget, so none of them runs on a
    // dying Browser. When GTK has already destroyed the widget, the weak pointer has set it to
    // null and nothing is done.
    ~Browser() {
        if (widget) {
            g_signal_handlers_disconnect_by_data(widget, this);
            g_object_remove_weak_pointer(G_OBJECT(widget), reinterpret_cast<gpointer*>(&widget));
            gtk_widget_destroy(widget);
        }
    }
    WebKitWebView* view() const { return WEBKIT_WEB_VIEW(widget); }
};

namespace {

using Browser = WebView::Browser;

gboolean OnDecidePolicy(WebKitWebView* view, WebKitPolicyDecision* decision,
                        WebKitPolicyDecisionType type, gpointer data);
void OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer data);
void OnProgress(GObject* object, GParamSpec*, gpointer data);
gboolean OnContextMenu(WebKitWebView*, WebKitContextMenu*, GdkEvent* event, WebKitHitTestResult*,
                       gpointer data);
gboolean OnScriptDialog(WebKitWebView*, WebKitScriptDialog*, gpointer data);

} // namespace

// Friend-free access for the signal handlers.
struct WebViewAccess {
    static WebViewSink* Sink(WebView* view) { return view->sink_; }
    static platform::WindowHandle Host(WebView* view) { return view->host_; }
    static bool Feature(WebView* view, int index) { return view->features_[index]; }
    static std::uint32_t Flags(WebView* view) { return view->host_flags_; }
};

namespace {

// Clears every user style sheet, then adds one that hides overflow when kWebHostNoScrollBars is
// set. It runs at creation and at each navigation decision, so a flag change shows from the next
// navigation on.
void ApplyHostFlags(Browser& browser, std::uint32_t flags) {
    webkit_user_content_manager_remove_all_style_sheets(browser.content);
    if (flags & kWebHostNoScrollBars) {
        WebKitUserStyleSheet* sheet = webkit_user_style_sheet_new(
            "html, body { overflow: hidden !important; }", WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
            WEBKIT_USER_STYLE_LEVEL_USER, nullptr, nullptr);
        webkit_user_content_manager_add_style_sheet(browser.content, sheet);
        webkit_user_style_sheet_unref(sheet);
    }
}

gboolean OnDecidePolicy(WebKitWebView* view, WebKitPolicyDecision* decision,
                        WebKitPolicyDecisionType type, gpointer data) {
    auto* browser = static_cast<Browser*>(data);
    // Other decisions, such as responses, are left to WebKit's default.
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
        type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        return FALSE;
    }
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    WebKitURIRequest* request = webkit_navigation_action_get_request(action);
    std::string uri = webkit_uri_request_get_uri(request);
    WebView* owner = browser->owner;
    std::uint32_t number = 0;
    // app: addresses never load: the number goes to the host as the message's first parameter,
    // e.g. app:42 posts kMessageApp with 42, and a blank page replaces the current one.
    if (ParseAppAddress(uri, &number)) {
        // A page's message to its window: post it, and show a blank page instead.
        webkit_policy_decision_ignore(decision);
        platform::PostMessage(WebViewAccess::Host(owner), platform::kMessageApp, number, 0);
        webkit_web_view_load_uri(view, "about:blank");
        return TRUE;
    }
    ApplyHostFlags(*browser, WebViewAccess::Flags(owner));
    if (WebViewSink* sink = WebViewAccess::Sink(owner)) {
        bool cancel = false;
        // A frame name is only asked for on new-window requests.
        const gchar* frame = type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION
                                 ? webkit_navigation_action_get_frame_name(action)
                                 : nullptr;
        std::string headers;
        // Headers are joined as Name: value lines ending in CR LF before conversion.
        if (SoupMessageHeaders* list = webkit_uri_request_get_http_headers(request)) {
            SoupMessageHeadersIter iter;
            const char* name = nullptr;
            const char* value = nullptr;
            soup_message_headers_iter_init(&iter, list);
            while (soup_message_headers_iter_next(&iter, &name, &value)) {
                headers += std::string(name) + ": " + value + "\r\n";
            }
        }
        sink->BeforeNavigate(platform::Utf8ToGbk(uri), 0, platform::Utf8ToGbk(frame ? frame : ""),
                             {}, platform::Utf8ToGbk(headers), cancel);
        if (cancel) {
            webkit_policy_decision_ignore(decision);
            return TRUE;
        }
    }
    // FALSE lets WebKit make its default decision.
    return FALSE;
}

void OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
    auto* browser = static_cast<Browser*>(data);
    WebViewSink* sink = WebViewAccess::Sink(browser->owner);
    if (!sink) {
        return;
    }
    const gchar* uri = webkit_web_view_get_uri(view);
    std::string address = platform::Utf8ToGbk(uri ? uri : "");
    // A finished load reports DownloadComplete and then NavigateComplete a second time after the
    // commit; redirects report nothing.
    switch (event) {
    case WEBKIT_LOAD_STARTED:
        sink->DownloadBegin();
        break;
    case WEBKIT_LOAD_COMMITTED:
        sink->NavigateComplete(address);
        break;
    case WEBKIT_LOAD_FINISHED:
        sink->DownloadComplete();
        sink->NavigateComplete(address);
        break;
    default:
        break;
    }
}

void OnProgress(GObject* object, GParamSpec*, gpointer data) {
    auto* browser = static_cast<Browser*>(data);
    if (WebViewSink* sink = WebViewAccess::Sink(browser->owner)) {
        double progress = webkit_web_view_get_estimated_load_progress(WEBKIT_WEB_VIEW(object));
        // WebKit's 0 to 1 estimate is scaled to parts of 10000, e.g. 0.42 gives 4200 of 10000.
        sink->ProgressChange(static_cast<long>(progress * 10000), 10000);
    }
}

gboolean OnContextMenu(WebKitWebView*, WebKitContextMenu*, GdkEvent* event, WebKitHitTestResult*,
                       gpointer data) {
    auto* browser = static_cast<Browser*>(data);
    double x = 0, y = 0;
    gdk_event_get_root_coords(event, &x, &y);
    platform::WindowHandle host = WebViewAccess::Host(browser->owner);
    // The host handle and the pointer's root coordinates go to the host in a context menu message,
    // so the host can show a menu of its own.
    platform::PostMessage(host, platform::kMessageContextMenu,
                          reinterpret_cast<std::uintptr_t>(host),
                          platform::MakeMouseParam(static_cast<int>(x), static_cast<int>(y)));
    return TRUE; // no menu of the browser's own
}

gboolean OnScriptDialog(WebKitWebView*, WebKitScriptDialog*, gpointer data) {
    auto* browser = static_cast<Browser*>(data);
    // Returning TRUE marks the dialog as handled, so with the silent feature on the page's alert,
    // confirm and prompt dialogs are not shown.
    return WebViewAccess::Feature(browser->owner, kWebFeatureSilent) ? TRUE : FALSE;
}

// Filled in by OnScriptFinished; done is set last and is what RunScript waits for.
struct ScriptResult {
    bool done = false;
    bool ok = false;
    std::string text;
};

void OnScriptFinished(GObject* object, GAsyncResult* result, gpointer data) {
    auto* out = static_cast<ScriptResult*>(data);
    GError* error = nullptr;
    JSCValue* value =
        webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(object), result, &error);
    if (value) {
        out->ok = true;
        // A script that returns undefined or null counts as success with empty text.
        if (!jsc_value_is_undefined(value) && !jsc_value_is_null(value)) {
            gchar* text = jsc_value_to_string(value);
            out->text = text ? text : "";
            g_free(text);
        }
        g_object_unref(value);
    }
    if (error) {
        g_error_free(error);
    }
    out->done = true;
}

// Lets the main loop run (window messages included) until `done` or the time is up.
template <typename Done> bool SpinUntil(Done done, int milliseconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    // The condition is checked before the deadline, so a condition already met returns true at
    // once.
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        // Dispatches one pending source without blocking; when none was ready it sleeps 1 ms
        // rather than spinning.
        if (!g_main_context_iteration(nullptr, FALSE)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    return true;
}

} // namespace

WebView::WebView() = default;

WebView::~WebView() {
    DestroyBrowser();
}

std::unique_ptr<WebView> WebView::CreateWebView() {
    return std::unique_ptr<WebView>(new WebView());
}

// The widget pointer is weak, so this turns false once the host window's destruction has taken the
// widget with it.
bool WebView::HasBrowser() const {
    return browser_ && browser_->widget;
}

namespace {

// The browser is placed with gtk_fixed_put, so the host's client container must be a GtkFixed.
bool CanHostBrowser(platform::WindowHandle host) {
    if (!platform::IsWindow(host)) {
        return false;
    }
    GtkWidget* container = platform::GtkClientContainer(host);
    return container && GTK_IS_FIXED(container);
}

} // namespace

// Refused while a browser exists or a deferred creation is pending.
int WebView::Create(platform::WindowHandle host, WebViewSink* sink) {
    if (browser_ || deferred_) {
        return 0;
    }
    return MakeBrowser(host, sink);
}

int WebView::CreateDeferred(platform::WindowHandle host, WebViewSink* sink) {
    if (browser_ || deferred_ || !CanHostBrowser(host)) {
        return 0;
    }
    deferred_ = std::make_unique<Deferred>();
    deferred_->host = host;
    deferred_->sink = sink;
    // Host and sink are known before the browser exists; Ready clears them and MakeBrowser sets
    // them again.
    host_ = host;
    sink_ = sink;
    // The task holds only a weak reference to self_, so it calls Ready only if self_ still has an
    // owner when it runs.
    std::weak_ptr<WebView*> view = self_;
    platform::module_work::PostTask([view] {
        if (auto alive = view.lock()) {
            (*alive)->Ready();
        }
    });
    return 1;
}

bool WebView::Ready() {
    if (deferred_) {
        // Taking deferred_ out first makes the Move and Navigate calls below act on the browser
        // instead of storing their arguments again.
        const std::unique_ptr<Deferred> given = std::move(deferred_);
        host_ = nullptr;
        sink_ = nullptr;
        // On failure host_ and sink_ stay null, and the stored place and address are dropped.
        if (MakeBrowser(given->host, given->sink) != 0) {
            if (given->placed) {
                const platform::Rect& r = *given->placed;
                Move(r.left, r.top, r.Width(), r.Height());
            }
            if (!given->address.empty()) {
                Navigate(given->address);
            }
        }
    }
    // A method such as ShowHtml therefore builds the browser here on first use, even before the
    // posted task runs.
    return HasBrowser();
}

int WebView::MakeBrowser(platform::WindowHandle host, WebViewSink* sink) {
    if (browser_ || !CanHostBrowser(host)) {
        return 0;
    }
    GtkWidget* container = platform::GtkClientContainer(host);
    auto browser = std::make_unique<Browser>();
    browser->owner = this;
    browser->content = webkit_user_content_manager_new();
    // The view takes the content manager, whose own reference is dropped below.
    browser->widget = GTK_WIDGET(
        g_object_new(WEBKIT_TYPE_WEB_VIEW, "user-content-manager", browser->content, nullptr));
    g_object_unref(browser->content); // the view keeps it
    // Returning here destroys the local Browser; its widget is null, so its destructor does
    // nothing.
    if (!browser->widget) {
        return 0;
    }
    // Registers the weak pointer so widget becomes null if GTK destroys the view along with its
    // container.
    g_object_add_weak_pointer(G_OBJECT(browser->widget),
                              reinterpret_cast<gpointer*>(&browser->widget));
    g_signal_connect(browser->widget, "decide-policy", G_CALLBACK(OnDecidePolicy), browser.get());
    g_signal_connect(browser->widget, "load-changed", G_CALLBACK(OnLoadChanged), browser.get());
    g_signal_connect(browser->widget, "notify::estimated-load-progress", G_CALLBACK(OnProgress),
                     browser.get());
    g_signal_connect(browser->widget, "context-menu", G_CALLBACK(OnContextMenu), browser.get());
    g_signal_connect(browser->widget, "script-dialog", G_CALLBACK(OnScriptDialog), browser.get());
    platform::Rect client = platform::ClientRect(host);
    // At least 1 by 1, e.g. a host whose client area is 0 wide still gets a view 1 pixel wide.
    gtk_widget_set_size_request(browser->widget, std::max(1, client.Width()),
                                std::max(1, client.Height()));
    gtk_fixed_put(GTK_FIXED(container), browser->widget, 0, 0);
    gtk_widget_show(browser->widget);
    // Moving the unique_ptr keeps the Browser at the same address the handlers were given.
    browser_ = std::move(browser);
    host_ = host;
    sink_ = sink;
    ApplyHostFlags(*browser_, host_flags_);
    return 1;
}

int WebView::DestroyBrowser() {
    // Dropping a pending creation first means a later call to Ready from the posted task builds
    // nothing. The method always reports success.
    deferred_.reset();
    browser_.reset();
    host_ = nullptr;
    return 1;
}

int WebView::Move(int x, int y, int width, int height) {
    if (deferred_) {
        // Stored as left, top, right, bottom; Ready turns it back into a width and height.
        deferred_->placed = platform::Rect{x, y, x + width, y + height};
        return 1;
    }
    // Without a browser the move is dropped but still reported as done.
    if (!Ready()) {
        return 1;
    }
    GtkWidget* parent = gtk_widget_get_parent(browser_->widget);
    // Only a GtkFixed parent can reposition the view; size and visibility are set either way.
    if (parent && GTK_IS_FIXED(parent)) {
        gtk_fixed_move(GTK_FIXED(parent), browser_->widget, x, y);
    }
    gtk_widget_set_size_request(browser_->widget, std::max(1, width), std::max(1, height));
    gtk_widget_show(browser_->widget);
    return 1;
}

int WebView::Navigate(const std::string& address) {
    if (deferred_) {
        deferred_->address = address;
        return 1;
    }
    if (!Ready()) {
        return 0;
    }
    // Addresses arrive in GBK and are converted for WebKit.
    webkit_web_view_load_uri(browser_->view(), platform::GbkToUtf8(address).c_str());
    return 1;
}

int WebView::ShowHtml(const std::string& html) {
    if (!Ready()) {
        return 0;
    }
    // Spinning the main loop below can destroy the host or the browser, so both are checked again
    // afterwards.
    platform::WindowHandle host = host_;
    webkit_web_view_stop_loading(browser_->view());
    webkit_web_view_load_uri(browser_->view(), "about:blank");
    // Waits up to one second for about:blank; after a timeout the document is still written.
    SpinUntil(
        [&] {
            return !platform::IsWindow(host) || !HasBrowser() ||
                   !webkit_web_view_is_loading(browser_->view());
        },
        kShowHtmlWaitMs);
    if (!platform::IsWindow(host) || !HasBrowser()) {
        return 0;
    }
    // The trailing true gives the script a non-null result for RunScript.
    std::string script = "document.open('text/html');document.write(" +
                         JsString(platform::GbkToUtf8(html)) + ");document.close();true";
    return RunScript(script, nullptr) ? 1 : 0;
}

int WebView::WriteHtml(const std::string& html, int close) {
    if (!Ready()) {
        return 0;
    }
    // Appended after the document's content; a document without a body gets one.
    std::string script = "(function(h){var t=document.body||document.documentElement;"
                         "if(!t){document.open();document.write(h);document.close();return true;}"
                         "t.insertAdjacentHTML('beforeend',h);return true;})(" +
                         JsString(platform::GbkToUtf8(html)) + ")";
    (void)close; // the document stays open for more; nothing to close here
    // Success means the script finished with a value within the two-second wait.
    return RunScript(script, nullptr) ? 1 : 0;
}

int WebView::ReopenDocument() {
    if (!Ready()) {
        return 0;
    }
    // Reports success even when the script fails or times out.
    RunScript("document.open('text/html','_self');document.close();true", nullptr);
    return 1;
}

int WebView::ScrollTo(int x, int y) {
    if (!Ready()) {
        return 0;
    }
    // A negative coordinate scrolls to the document's full extent on that axis, e.g. ScrollTo(-1,
    // 40) runs window.scrollTo(b.scrollWidth,40).
    std::string script = "(function(){var b=document.body||document.documentElement;"
                         "window.scrollTo(" +
                         (x < 0 ? std::string("b.scrollWidth") : std::to_string(x)) + "," +
                         (y < 0 ? std::string("b.scrollHeight") : std::to_string(y)) +
                         ");return true;})()";
    return RunScript(script, nullptr) ? 1 : 0;
}

int WebView::GetScrollSize(int& width, int& height) {
    if (!Ready()) {
        return 0;
    }
    std::string result;
    // The script answers width,height as one string, e.g. 800,1200, or an empty string when the
    // document has no root element, which then fails the comma check.
    if (!RunScript("(function(){var b=document.body||document.documentElement;"
                   "return b?b.scrollWidth+','+b.scrollHeight:'';})()",
                   &result)) {
        return 0;
    }
    auto comma = result.find(',');
    if (comma == std::string::npos) {
        return 0;
    }
    // atoi gives 0 for text that is not a number.
    width = std::atoi(result.substr(0, comma).c_str());
    height = std::atoi(result.substr(comma + 1).c_str());
    return 1;
}

int WebView::SetFeature(int index, int flag) {
    // Features can be set while a browser exists or is pending; OnScriptDialog reads
    // kWebFeatureSilent from this array.
    if ((!HasBrowser() && !deferred_) || index < 0 || index >= kWebFeatureCount) {
        return 0;
    }
    features_[index] = flag != 0;
    return 1;
}

int WebView::GetFeature(int index, int& flag) {
    if ((!HasBrowser() && !deferred_) || index < 0 || index >= kWebFeatureCount) {
        return 0;
    }
    flag = features_[index] ? 1 : 0;
    return 1;
}

// Only stores the flags and returns the old ones; the new flags reach the page at the next
// navigation decision or browser creation.
std::uint32_t WebView::SetHostFlags(std::uint32_t flags) {
    std::uint32_t previous = host_flags_;
    host_flags_ = flags;
    return previous;
}

void WebView::GoBack() {
    if (Ready()) {
        webkit_web_view_go_back(browser_->view());
    }
}

void WebView::GoForward() {
    if (Ready()) {
        webkit_web_view_go_forward(browser_->view());
    }
}

void WebView::GoHome() {
    // No home page is configured for embedded views: a blank page.
    if (Ready()) {
        webkit_web_view_load_uri(browser_->view(), "about:blank");
    }
}

// Search has no page of its own and also shows the blank page.
void WebView::GoSearch() {
    GoHome();
}

void WebView::Refresh() {
    if (Ready()) {
        webkit_web_view_reload(browser_->view());
    }
}

void WebView::Stop() {
    if (Ready()) {
        webkit_web_view_stop_loading(browser_->view());
    }
}

std::string WebView::CurrentAddress() {
    if (!Ready()) {
        return {};
    }
    // Returns WebKit's UTF-8 address as is, whereas the sink receives addresses converted to GBK.
    const gchar* uri = webkit_web_view_get_uri(browser_->view());
    return uri ? uri : "";
}

bool WebView::IsLoading() {
    return Ready() && webkit_web_view_is_loading(browser_->view());
}

// Converts the script from GBK and the result back; failure or timeout gives an empty string.
std::string WebView::EvaluateScript(const std::string& script) {
    std::string result;
    RunScript(platform::GbkToUtf8(script), &result);
    return platform::Utf8ToGbk(result);
}

bool WebView::RunScript(const std::string& utf8_script, std::string* result) {
    if (!Ready()) {
        return false;
    }
    // Shared with the callback, so a late completion still writes into a live result.
    auto out = std::make_shared<ScriptResult>();
    // The callback may come after we gave up waiting: it owns a reference of its own, and
    // it is code of this module, which must not be closed before it has come.
    struct Awaited {
        std::shared_ptr<ScriptResult> result;
        platform::module_work::PendingCallback pending;
    };
    auto keep = std::make_unique<Awaited>();
    keep->result = out;
    // The callback lambda captures nothing, so it converts to the plain function pointer GIO
    // needs. It takes Awaited back as a unique_ptr and frees it after filling the result.
    webkit_web_view_evaluate_javascript(
        browser_->view(), utf8_script.c_str(), -1, nullptr, nullptr, nullptr,
        [](GObject* object, GAsyncResult* async, gpointer data) {
            const std::unique_ptr<Awaited> awaited(static_cast<Awaited*>(data));
            OnScriptFinished(object, async, awaited->result.get());
        },
        keep.release()); // the callback takes it back
    // Waits up to two seconds; after a timeout the result receives empty text and false is
    // returned.
    SpinUntil([&] { return out->done; }, kScriptWaitMs);
    if (result) {
        *result = out->text;
    }
    return out->done && out->ok;
}

} // namespace engine
