/*
 * Puts a native child window on the dialog over a framed panel element, with a web view inside
 * that window. CreateHost builds the frame, the window and the view in that order. Layout keeps
 * the window over the frame. Each page method sets the host flags, loads the page and lays out
 * again.
 */
#include "login_panel/module/web_view_host.h"

#include "platform/window/controls.h"

#include <algorithm>

namespace ostrel {
namespace {

constexpr int kNoBorderNoScrollNoIdleScript =
    engine::kWebHostNoBorder | engine::kWebHostNoScrollBars | engine::kWebHostNoScriptWhenInactive;
constexpr int kNoBorderNoScroll = engine::kWebHostNoBorder | engine::kWebHostNoScrollBars;

} // namespace

WebViewHost::~WebViewHost() {
    // The view is dropped before the window that holds it is destroyed.
    view_.reset();
    if (host_ && platform::IsWindow(host_)) {
        platform::DestroyWindow(host_);
    }
}

bool WebViewHost::CreateHost(const std::string& name, int width, int height,
                             platform::WindowHandle dialog) {
    if (!CreateFromAnimation(name, "Default.HtmlViewBack", 0, 9, width, height, nullptr)) {
        return false;
    }
    // The window starts at 10 by 10; Layout gives it its real place and size.
    host_ = platform::CreateWindow(platform::WindowCreation{
        platform::kStaticClass, name, platform::kStyleChild | platform::kStyleVisible,
        platform::Rect{0, 0, 10, 10}, dialog});
    if (!host_) {
        return false;
    }
    view_ = engine::WebView::CreateWebView();
    // If the view fails, the window is kept in host_ and the destructor destroys it.
    if (!view_ || !view_->CreateDeferred(host_, nullptr)) {
        view_.reset();
        return false;
    }
    return true;
}

void WebViewHost::Layout() {
    if (!host_) {
        return;
    }
    // The window is inset by the one-pixel border on each side and is never smaller than 1. For
    // example, a 100 by 60 frame gives a 98 by 58 window at AbsoluteX()+1, AbsoluteY()+1.
    int width = std::max(Width() - 2, 1), height = std::max(Height() - 2, 1);
    int left = AbsoluteX() + 1, top = AbsoluteY() + 1;
    platform::MoveWindow(host_, platform::Rect{left, top, left + width, top + height});
    if (view_) {
        view_->Move(0, 0, width, height);
    }
}

int WebViewHost::OpenAddress(const std::string& addressGbk) {
    if (!view_) {
        return 0;
    }
    // Addresses also stop scripts while the view is inactive; HTML texts only drop the border and
    // the scroll bars.
    view_->SetHostFlags(kNoBorderNoScrollNoIdleScript);
    view_->SetFeature(engine::kWebFeatureSilent, 1);
    int result = view_->Navigate(addressGbk);
    Layout();
    return result;
}

int WebViewHost::ShowHtml(const std::string& htmlGbk) {
    if (!view_) {
        return 0;
    }
    view_->SetHostFlags(kNoBorderNoScroll);
    view_->SetFeature(engine::kWebFeatureSilent, 1);
    int result = view_->ShowHtml(htmlGbk);
    Layout();
    return result;
}

void WebViewHost::ShowHost(bool visible) {
    if (host_) {
        platform::ShowWindow(host_, visible ? platform::ShowMode::ShowNoActivate
                                            : platform::ShowMode::Hide);
    }
}

} // namespace ostrel
