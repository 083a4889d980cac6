#pragma once

// A web content panel of the room window (the bar under the table area, the page of the
// right-hand column): a framed element with a native "AD" window over it, 1 pixel inside
// the frame, in which a web view shows the page at an address the lobby hands over. The
// native window follows the element's place and visibility; the browser itself starts
// with the first address, so a room without pages starts none. Only web addresses load.

#include "engine/ui/ui_sliced_panel.h"

#include <memory>
#include <string>

namespace room::elements {

// How a page is shown: no scroll bars, no border, no scripts while the view is inactive.
inline constexpr std::uint32_t kWebPageHostFlags = 0x04 | 0x08 | 0x10;
// The native window lies this far inside the element on every side.
inline constexpr int kWebPageInset = 1;

class WebPagePanel : public engine::SlicedPanel {
  public:
    WebPagePanel();
    ~WebPagePanel() override;
    // GBK address. An empty one changes nothing; anything but a web address is refused.
    bool SetContent(const std::string& address);
    const std::string& Address() const { return address_; }

    void OnMove(int x, int y) override;
    void OnSize(int width, int height) override;
    void OnShow(bool visible) override;

    class Page;

    // Puts the native window over the element again (after a parent moved).
    void Place();

  private:
    std::shared_ptr<Page> page_;
    std::string address_;
};

} // namespace room::elements
