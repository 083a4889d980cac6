#pragma once

// The room's tooltip and the find panels' tip ("uiTipLabel"): a label that sizes itself to
// its text, kept centred in a background 20 pixels larger each way.

#include "engine/ui/ui_label.h"
#include "engine/ui/ui_sliced_panel.h"
#include "platform/text/gbk_text.h"

namespace room::controls {

class TipLabel : public engine::SlicedPanel {
  public:
    void Build();
    // An empty text changes nothing.
    void ShowText(const platform::GbkText& text, std::uint32_t colour);
    engine::Label* Text() const { return label_; }

  private:
    engine::Label* label_ = nullptr;
};

} // namespace room::controls
