#pragma once

#include "engine/ui/element.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_sliced_panel.h"
#include "engine/window_host/web_view.h"
#include "platform/window/window.h"

#include <memory>
#include <string>

namespace lobby {

// The lobby's web page in the main view ("uiMainView", "Default.HtmlViewBack"): back,
// forward, refresh and home buttons over a native window holding the web view. Without a
// display there is no web view; the frame works on without it.
class PageView {
  public:
    bool Build(engine::Element& view, platform::WindowHandle main_window,
               engine::Element* listener);
    void LayOut(int view_width, int view_height);
    // Opens `address`, or `home` when it is empty.
    void Open(const std::string& address, const std::string& home);
    // A click on one of the page's buttons (`home` for the home button).
    void OnButton(const engine::Element* sender, const std::string& home);
    void Close() { view_.reset(); }

    bool HoldsButton(const engine::Element* sender) const { return sender->GetParent() == frame_; }
    // The page's rectangle in the main window; the rooms lie over it.
    platform::Rect Area() const;

  private:
    bool BuildButtons(engine::Element* listener);
    void PlaceNativeView();
    void EnableButtons(bool forward);

    engine::SlicedPanel* frame_ = nullptr;
    engine::Button* back_ = nullptr;
    engine::Button* forward_ = nullptr;
    engine::Button* refresh_ = nullptr;
    engine::Button* home_ = nullptr;
    platform::WindowHandle host_ = nullptr;
    std::unique_ptr<engine::WebView> view_;
    int depth_ = 0;
    int depth_max_ = 0;
};

} // namespace lobby
