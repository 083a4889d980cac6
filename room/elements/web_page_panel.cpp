/*
 * The panel element owns a Page, which holds the native host window and the web view that lives in
 * it. The element only works out where the page goes, whether it is shown and which address it
 * has. It hands that to the Page through OnMain, so the Page is touched on the main thread only.
 * Tasks capture a weak pointer, so those still queued after the panel is gone do nothing, except
 * the destructor's Stop. An address that arrives before the host window exists is kept and opened
 * when the first Place creates the window.
 */
#include "room/elements/web_page_panel.h"

#include "engine/window_host/root_window.h"
#include "engine/window_host/web_view.h"
#include "platform/text/web_address.h"
#include "platform/window/controls.h"
#include "platform/window/module_work/module_work.h"

namespace room::elements {

// Ties the header's plain flag value to the engine's named flags, so a change on either side stops
// the build.
static_assert(kWebPageHostFlags == (engine::kWebHostNoBorder | engine::kWebHostNoScrollBars |
                                    engine::kWebHostNoScriptWhenInactive));

namespace {

// Runs `work` now on the main thread, or posts it there (counted, so that the module is not
// unloaded under it).
void OnMain(std::function<void()> work) {
    // On the main thread the work runs before OnMain returns, so Stop in the destructor and the
    // Open and Place of SetContent run in call order.
    if (platform::OnMainThread()) {
        work();
    } else {
        platform::module_work::PostTask(std::move(work));
    }
}

} // namespace

// The native window and the web view. Main thread only.
class WebPagePanel::Page : public engine::WebViewSink {
  public:
    void Place(platform::WindowHandle room, const platform::Rect& rect, bool visible) {
        rect_ = rect;
        visible_ = visible;
        // The host is created lazily, once the room's window handle is valid, with an empty rect
        // that Apply sets right after.
        if (!host_ && room && platform::IsWindow(room)) {
            host_ = platform::CreateWindow(platform::WindowCreation{
                platform::kStaticClass, "AD", platform::kStyleChild | platform::kStyleVisible,
                platform::Rect{0, 0, 0, 0}, room});
            // Open ends with its own Apply, so returning here avoids moving and showing the window
            // twice.
            if (host_ && !address_.empty()) {
                Open(address_); // handed over before the window was placed
                return;
            }
        }
        Apply();
    }
    void Open(const std::string& address) {
        address_ = address;
        // Before the host exists only the address is kept; Place opens it later.
        if (!host_ || !platform::IsWindow(host_)) {
            return; // opened once the window is placed
        }
        // Pages need the real window system (WebKitGTK).
        if (!view_ && platform::CurrentBackend() == platform::Backend::Gtk) {
            view_ = engine::WebView::CreateWebView();
            if (!view_->Create(host_, this)) {
                view_.reset();
            }
        }
        if (view_) {
            view_->SetHostFlags(kWebPageHostFlags);
            view_->SetFeature(engine::kWebFeatureSilent, 1);
            view_->Navigate(address);
        }
        Apply();
    }
    void Stop() {
        // The view is dropped before the host window it was created in is destroyed.
        view_.reset();
        if (host_ && platform::IsWindow(host_)) {
            platform::DestroyWindow(host_);
        }
        host_ = nullptr;
    }
    // Links inside the page lead to web pages only.
    void BeforeNavigate(const std::string& address, int, const std::string&,
                        const std::vector<std::uint8_t>&, const std::string&,
                        bool& cancel) override {
        // Any address other than about:blank that is not a web address is cancelled.
        cancel = address != "about:blank" && !platform::IsWebAddress(address);
    }

  private:
    void Apply() {
        if (!host_ || !platform::IsWindow(host_)) {
            return;
        }
        // rect_ is in the room window's coordinates; the view then fills the host from its own
        // origin.
        platform::MoveWindow(host_, rect_);
        platform::ShowWindow(host_, visible_ ? platform::ShowMode::ShowNoActivate
                                             : platform::ShowMode::Hide);
        if (view_) {
            view_->Move(0, 0, rect_.Width(), rect_.Height());
        }
    }

    platform::WindowHandle host_ = nullptr;
    platform::Rect rect_;
    bool visible_ = false;
    std::string address_;
    std::unique_ptr<engine::WebView> view_;
};

WebPagePanel::WebPagePanel() : page_(std::make_shared<Page>()) {}

WebPagePanel::~WebPagePanel() {
    // A strong copy, unlike the weak pointers elsewhere, keeps the Page alive until the posted
    // Stop has run, even after the panel is gone.
    std::shared_ptr<Page> page = page_;
    OnMain([page] { page->Stop(); });
}

bool WebPagePanel::SetContent(const std::string& address) {
    if (address.empty()) {
        return true;
    }
    if (!platform::IsWebAddress(address)) {
        return false;
    }
    // address_ is only what Address() reports; the Page keeps its own copy for the deferred Open.
    address_ = address;
    std::weak_ptr<Page> weak = page_;
    OnMain([weak, address] {
        if (auto page = weak.lock()) {
            page->Open(address);
        }
    });
    // Place runs after Open is posted: on the main thread Open only stores the address, then Place
    // creates the host and opens it there.
    Place();
    return true;
}

void WebPagePanel::Place() {
    // An element not under a RootWindow has no native window to place into, so nothing happens
    // until a later Place.
    auto* window = dynamic_cast<engine::RootWindow*>(GetRoot());
    if (!window) {
        return;
    }
    // Inset on every side; an element at (10, 20), 100 by 50, gives the rect 11, 21, 109, 69.
    const platform::Rect rect{AbsoluteX() + kWebPageInset, AbsoluteY() + kWebPageInset,
                              AbsoluteX() + Width() - kWebPageInset,
                              AbsoluteY() + Height() - kWebPageInset};
    const bool visible = IsShownInTree();
    const platform::WindowHandle room = window->handle();
    std::weak_ptr<Page> weak = page_;
    OnMain([weak, room, rect, visible] {
        if (auto page = weak.lock()) {
            page->Place(room, rect, visible);
        }
    });
}

// Each override lets the base panel update first, so Place reads the new position, size or
// visibility.
void WebPagePanel::OnMove(int x, int y) {
    SlicedPanel::OnMove(x, y);
    Place();
}

void WebPagePanel::OnSize(int width, int height) {
    SlicedPanel::OnSize(width, height);
    Place();
}

void WebPagePanel::OnShow(bool visible) {
    SlicedPanel::OnShow(visible);
    Place();
}

} // namespace room::elements
