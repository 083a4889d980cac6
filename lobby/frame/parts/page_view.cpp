/*
 * Builds the main view's web page: a sliced-panel frame with four navigation buttons along its top
 * strip, and a native child window under the strip that hosts the web view. LayOut sizes the frame
 * and then places the native window itself, since that window is not an engine element and does
 * not follow the frame. depth_ and depth_max_ count the history position and its reach, so the
 * back and forward buttons are enabled without asking the browser. Build must succeed before the
 * other methods, which use frame_ and the buttons unchecked.
 */
#include "lobby/frame/parts/page_view.h"

#include "lobby/frame/element_name.h"
#include "platform/window/controls.h"

#include <algorithm>

namespace lobby {
namespace {

// Height of the button strip at the frame's top; the native window starts below it.
constexpr int kButtonsHeight = 30;
constexpr int kMargin = 8;
constexpr int kTop = 6;
// The tab bar under the page, with its margins.
constexpr int kBelowPage = 32 + 12;

} // namespace

bool PageView::Build(engine::Element& view, platform::WindowHandle main_window,
                     engine::Element* listener) {
    auto page = std::make_unique<engine::SlicedPanel>();
    if (!page->CreateFromAnimation("uiMainView", "Default.HtmlViewBack", 0, 9, 100, 100,
                                   listener)) {
        return false;
    }
    frame_ = view.AddChild(std::move(page), kMargin, kTop);
    if (!BuildButtons(listener)) {
        return false;
    }
    platform::WindowCreation host;
    host.class_name = platform::kStaticClass;
    host.style = platform::kStyleChild | platform::kStyleVisible;
    host.rect = {0, 0, 100, 100};
    host.parent = main_window;
    host_ = platform::CreateWindow(host);
    view_ = engine::WebView::CreateWebView();
    // host_ can stay set while view_ is dropped, so PlaceNativeView still moves the empty native
    // window.
    if (host_ == nullptr || view_->CreateDeferred(host_, nullptr) == 0) {
        view_.reset(); // no browser without a display; the frame works without it
    }
    return true;
}

bool PageView::BuildButtons(engine::Element* listener) {
    struct PageButton {
        engine::Button** slot;
        const char* caption;
        const char* skin;
    } buttons[] = {{&back_, "后退", "Default.HtmlViewBtnBack"},
                   {&forward_, "前进", "Default.HtmlViewBtnForward"},
                   {&refresh_, "刷新", "Default.HtmlViewBtnRefresh"},
                   {&home_, "主页", "Default.HtmlViewBtnHome"}};
    // Buttons run left to right from x 6, each at its own width with 4 pixels between.
    int x = 6;
    for (const PageButton& b : buttons) {
        auto button = std::make_unique<engine::Button>();
        if (!button->CreateSkinned(ElementName(b.caption), b.skin, listener)) {
            return false;
        }
        *b.slot = frame_->AddChild(std::move(button), x, 4);
        x += (*b.slot)->Width() + 4;
    }
    // Nothing to go back or forward to before the first page opens.
    back_->Enable(false);
    forward_->Enable(false);
    return true;
}

void PageView::LayOut(int view_width, int view_height) {
    frame_->MoveTo(kMargin, kTop);
    // Example: an 800 by 600 view gives a frame 784 wide (800 − 16) and 550 high (600 − 6 − 44).
    frame_->SetSize(view_width - 2 * kMargin, view_height - kTop - kBelowPage);
    PlaceNativeView();
}

void PageView::PlaceNativeView() {
    if (host_ == nullptr) {
        return;
    }
    // The window sits inside the frame's 1-pixel border. Example: a 784 by 550 frame gives 782 by
    // 519 (550 − 30 − 1). Both sizes are clamped to at least 1.
    const int x = frame_->AbsoluteX() + 1;
    const int y = frame_->AbsoluteY() + kButtonsHeight;
    const int width = std::max(1, frame_->Width() - 2);
    const int height = std::max(1, frame_->Height() - kButtonsHeight - 1);
    platform::MoveWindow(host_, {x, y, x + width, y + height});
    if (view_) {
        view_->Move(0, 0, width, height);
    }
}

platform::Rect PageView::Area() const {
    return {frame_->AbsoluteX(), frame_->AbsoluteY(), frame_->AbsoluteX() + frame_->Width(),
            frame_->AbsoluteY() + frame_->Height()};
}

void PageView::Open(const std::string& address, const std::string& home) {
    const std::string& target = address.empty() ? home : address;
    if (view_ && !target.empty()) {
        view_->Navigate(target);
        // A new page is one step deeper and cuts off forward history. Example: at depth 3 of 5,
        // opening a page makes both 4.
        depth_max_ = ++depth_;
    }
    // Forward stays disabled after opening a page, since nothing lies ahead.
    EnableButtons(false);
}

void PageView::OnButton(const engine::Element* sender, const std::string& home) {
    if (sender == home_) {
        Open({}, home);
    } else if (view_ && sender == refresh_) {
        view_->Refresh();
    } else if (view_ && sender == back_ && depth_ > 1) {
        view_->GoBack();
        --depth_;
    } else if (view_ && sender == forward_ && depth_ < depth_max_) {
        view_->GoForward();
        ++depth_;
    }
    // After any button, forward is enabled whenever depth_ is still below depth_max_, for example
    // after going back.
    EnableButtons(true);
}

void PageView::EnableButtons(bool forward) {
    back_->Enable(depth_ > 1);
    forward_->Enable(forward && depth_ < depth_max_);
}

} // namespace lobby
