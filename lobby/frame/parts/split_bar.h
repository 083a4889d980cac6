#pragma once

#include "engine/ui/element.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_sliced_panel.h"

namespace lobby {

// The split bar right of the left column ("uiSplitBar", "Default.SplitBtnBack") with its two
// buttons: one hides the column, the other shows it again; only the one that reverses the
// column's state shows.
class SplitBar {
  public:
    static constexpr int kWidth = 13;

    bool Build(engine::Element& frame, int x, int y, engine::Element* listener);
    void LayOut(int x, int y, int height);
    void ShowFor(bool panel_bar_shown);

    bool HoldsButton(const engine::Element* sender) const {
        return sender == left_ || sender == right_;
    }
    // The button that shows the column again.
    bool ShowsPanelBar(const engine::Element* sender) const { return sender == right_; }

  private:
    engine::Element* bar_ = nullptr;
    engine::Button* left_ = nullptr;
    engine::Button* right_ = nullptr;
};

} // namespace lobby
