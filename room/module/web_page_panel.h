#pragma once

// A web page inside the room window (the bar under the table area, the page of the
// right-hand column), at an address the lobby hands over. Only web addresses load.

#include "engine/ui/ui_sliced_panel.h"

#include <memory>
#include <string>

namespace room::module {

class WebPagePanel : public engine::SlicedPanel {
  public:
    ~WebPagePanel() override;
    // GBK address; anything but http(s) is refused.
    bool Open(const std::string& address);

    void OnMove(int x, int y) override;
    void OnSize(int width, int height) override;
    void OnShow(bool visible) override;

    class Page;

    // Puts the web view over the element again (after a parent moved).
    void Place();

  private:
    std::shared_ptr<Page> page_;
};

// Whether a page may go to the address: http and https only.
bool IsWebAddress(std::string_view address);

} // namespace room::module
