/*
 * Shows a web page in a child window laid over a panel element, with all window work done on the
 * main thread. WebPagePanel owns a shared Page but never touches its window directly: Open and
 * Place post lambdas that hold only a weak pointer, so work still queued after the panel is gone
 * does nothing. Place recomputes a rectangle one pixel inside the element on every move, resize or
 * show. Page keeps the last placement so a later Open can create its host window there. Page
 * builds its host and web view only on the GTK backend, and its BeforeNavigate refuses every
 * address except about:blank and http(s).
 */
#include "room/module/web_page_panel.h"
#include "room/module/module_tasks.h"

#include "engine/window_host/root_window.h"
#include "engine/window_host/web_view.h"
#include "platform/window/controls.h"

#include <cctype>

namespace room::module {

bool IsWebAddress(std::string_view address) {
    auto starts = [&](std::string_view prefix) {
        if (address.size() < prefix.size()) {
            return false;
        }
        for (std::size_t i = 0; i < prefix.size(); ++i) {
            if (std::tolower(static_cast<unsigned char>(address[i])) != prefix[i]) {
                return false;
            }
        }
        return true;
    };
    return starts("http://") || starts("https://");
}

// Main thread only.
class WebPagePanel::Page : public engine::WebViewSink {
  public:
    // The placement is stored even when there is no host yet, so Open can create the host with it.
    // The view fills the host from its origin.
    void Place(platform::WindowHandle room, const platform::Rect& rect, bool visible) {
        room_ = room;
        rect_ = rect;
        visible_ = visible;
        if (host_ && platform::IsWindow(host_)) {
            platform::MoveWindow(host_, rect);
            platform::ShowWindow(host_, visible ? platform::ShowMode::ShowNoActivate
                                                : platform::ShowMode::Hide);
            if (view_) {
                view_->Move(0, 0, rect.Width(), rect.Height());
            }
        }
    }
    void Open(const std::string& address) {
        if (!host_ && room_ && platform::IsWindow(room_) &&
            platform::CurrentBackend() == platform::Backend::Gtk) {
            host_ = platform::CreateWindow(platform::WindowCreation{
                platform::kStaticClass, "",
                platform::kStyleChild | (visible_ ? platform::kStyleVisible : 0u), rect_, room_});
            view_ = engine::WebView::CreateWebView();
            view_->SetHostFlags(engine::kWebHostNoBorder);
            // If either the host or the view cannot be made, the view is dropped and the address
            // below is not loaded.
            if (!host_ || !view_->Create(host_, this)) {
                view_.reset();
            }
        }
        if (view_) {
            view_->Navigate(address);
        }
    }
    void Stop() {
        // The view is released before its host window is destroyed.
        view_.reset();
        if (host_ && platform::IsWindow(host_)) {
            platform::DestroyWindow(host_);
        }
        host_ = nullptr;
    }
    void BeforeNavigate(const std::string& address, int, const std::string&,
                        const std::vector<std::uint8_t>&, const std::string&,
                        bool& cancel) override {
        // Cancels every navigation the page itself starts towards anything but http(s), with
        // about:blank excepted.
        cancel = address != "about:blank" && !IsWebAddress(address);
    }

  private:
    platform::WindowHandle room_ = nullptr;
    platform::WindowHandle host_ = nullptr;
    platform::Rect rect_;
    bool visible_ = false;
    std::unique_ptr<engine::WebView> view_;
};

// Stop must run on the main thread. Off that thread, the posted lambda keeps its own shared
// pointer, so the page outlives the panel until the task runs.
WebPagePanel::~WebPagePanel() {
    if (page_) {
        std::shared_ptr<Page> page = page_;
        if (platform::OnMainThread()) {
            page->Stop();
        } else {
            PostModuleTask([page] { page->Stop(); });
        }
    }
}

bool WebPagePanel::Open(const std::string& address) {
    if (!IsWebAddress(address)) {
        return false;
    }
    if (!page_) {
        page_ = std::make_shared<Page>();
        // A new page gets its current placement queued ahead of the open task.
        Place();
    }
    // Only a weak pointer goes into the task, so a panel destroyed first leaves the task nothing
    // to open.
    std::weak_ptr<Page> weak = page_;
    PostModuleTask([weak, address] {
        if (auto page = weak.lock()) {
            page->Open(address);
        }
    });
    return true;
}

void WebPagePanel::Place() {
    auto* window = dynamic_cast<engine::RootWindow*>(GetRoot());
    if (!window || !page_) {
        return;
    }
    // The rectangle is inset by one pixel on each side. For example, an element at (10,20) sized
    // 100x50 gives a rectangle from 11,21 to 109,69.
    const platform::Rect rect{AbsoluteX() + 1, AbsoluteY() + 1, AbsoluteX() + Width() - 1,
                              AbsoluteY() + Height() - 1};
    const bool visible = IsShownInTree();
    const platform::WindowHandle room = window->handle();
    std::weak_ptr<Page> weak = page_;
    window->OnMainThread([weak, room, rect, visible] {
        if (auto page = weak.lock()) {
            page->Place(room, rect, visible);
        }
    });
}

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

} // namespace room::module
