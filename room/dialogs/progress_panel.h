#pragma once

// The progress panel ("LoadPanel"): a line of text over a bar whose width follows the
// count of the total; a total of 0 shows no bar.

#include "engine/ui/ui_label.h"
#include "engine/ui/ui_sliced_panel.h"
#include "platform/text/gbk_text.h"

namespace room::dialogs {

class ProgressPanel : public engine::SlicedPanel {
  public:
    void Build();
    void ShowPanel(bool on, const engine::Element* anchor);
    void Progress(const platform::GbkText& text, std::int64_t total, std::int64_t count);

    engine::Label* Text() const { return text_; }
    engine::Element* Bar() const { return bar_; }
    int FullWidth() const { return full_; }

  private:
    engine::Label* text_ = nullptr;
    engine::Element* bar_ = nullptr;
    int full_ = 0;
};

} // namespace room::dialogs
