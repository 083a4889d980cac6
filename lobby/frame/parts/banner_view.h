#pragma once

#include "engine/ui/element.h"
#include "engine/ui/ui_sliced_panel.h"
#include "engine/window_host/web_view.h"
#include "platform/window/window.h"

#include <memory>
#include <string>

namespace lobby {

// The banner in the title band ("uiHtmlBar", "Default.HtmlBarBack"): a small web view
// without border or scroll bars in a native window over the bar.
class BannerView {
  public:
    static constexpr int kWidth = 300;
    static constexpr int kHeight = 28;

    bool Build(engine::Element& frame, platform::WindowHandle main_window,
               engine::Element* listener);
    void LayOut(int x);
    void Open(const std::string& address);
    void Close() { view_.reset(); }

    // The x of the bar's right edge; the tool bar follows it.
    int Right() const { return bar_->X() + bar_->Width(); }

  private:
    engine::SlicedPanel* bar_ = nullptr;
    platform::WindowHandle host_ = nullptr;
    std::unique_ptr<engine::WebView> view_;
};

} // namespace lobby
