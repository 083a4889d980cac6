#pragma once

#include "engine/ui/ui_sliced_panel.h"
#include "engine/window_host/web_view.h"
#include "platform/window/window.h"

#include <memory>
#include <string>

namespace ostrel {

// An advertisement page of the dialog: a framed area with a native window of class
// "static" named after the element on top of it, and a web view in that window. Main
// thread only (the web view is).
class WebViewHost : public engine::SlicedPanel {
  public:
    ~WebViewHost() override;

    // Makes the frame, the native window on `dialog` and the web view.
    bool CreateHost(const std::string& name, int width, int height, platform::WindowHandle dialog);
    // Places the native window over the frame (inside its 1-pixel border) and the view in it.
    void Layout();
    // Opens an address, or shows an HTML text; 0 when there is no view.
    int OpenAddress(const std::string& addressGbk);
    int ShowHtml(const std::string& htmlGbk);
    void ShowHost(bool visible);

  private:
    std::unique_ptr<engine::WebView> view_;
    platform::WindowHandle host_ = nullptr;
};

} // namespace ostrel
