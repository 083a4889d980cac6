/*
 * Builds the lobby banner from two pieces: a sliced panel added to the frame kTop pixels down, and
 * a child window of the main window that hosts a web view over the panel's inside. Build must run
 * before LayOut, which moves both pieces together, and Open navigates only once a view exists.
 */
#include "lobby/frame/parts/banner_view.h"

#include "platform/window/controls.h"

namespace lobby {
namespace {

constexpr int kTop = 6;

} // namespace

bool BannerView::Build(engine::Element& frame, platform::WindowHandle main_window,
                       engine::Element* listener) {
    auto banner = std::make_unique<engine::SlicedPanel>();
    if (!banner->CreateFromAnimation("uiHtmlBar", "Default.HtmlBarBack", 0, 9, kWidth, kHeight,
                                     listener)) {
        // Only a failed panel fails Build; the web part below may fail without it.
        return false;
    }
    bar_ = frame.AddChild(std::move(banner), 0, kTop);
    platform::WindowCreation host;
    host.class_name = platform::kStaticClass;
    host.title = "AD";
    host.style = platform::kStyleChild | platform::kStyleVisible;
    host.rect = {0, 0, 100, 100};
    host.parent = main_window;
    host_ = platform::CreateWindow(host);
    view_ = engine::WebView::CreateWebView();
    // If the host window or the web view cannot be made, the view is dropped but Build still
    // returns true. The banner then shows as an empty bar and Open does nothing.
    if (host_ == nullptr || view_->CreateDeferred(host_, nullptr) == 0) {
        view_.reset();
    } else {
        view_->SetHostFlags(engine::kWebHostNoBorder | engine::kWebHostNoScrollBars);
        view_->SetFeature(engine::kWebFeatureSilent, 1);
    }
    return true;
}

void BannerView::LayOut(int x) {
    bar_->MoveTo(x, kTop);
    if (host_) {
        // The left, top and bottom edges sit 2 pixels inside the bar, and the right edge sits 2
        // pixels left of Right(). The web view fills the host at bar width minus 4 by kHeight
        // minus 4.
        platform::MoveWindow(host_, {bar_->X() + 2, kTop + 2, Right() - 2, kTop + kHeight - 2});
        if (view_) {
            view_->Move(0, 0, bar_->Width() - 4, kHeight - 4);
        }
    }
}

void BannerView::Open(const std::string& address) {
    if (view_ && !address.empty()) {
        view_->Navigate(address);
    }
}

} // namespace lobby
