/*
 * Builds the thin bar between the left column and the main view, with two buttons at the same
 * spot; ShowFor shows only one of them at a time. The right button starts hidden, matching a
 * column that is shown at start.
 */
#include "lobby/frame/parts/split_bar.h"

namespace lobby {

bool SplitBar::Build(engine::Element& frame, int x, int y, engine::Element* listener) {
    auto split = std::make_unique<engine::SlicedPanel>();
    if (!split->CreateFromAnimation("uiSplitBar", "Default.SplitBtnBack", 0, 9, kWidth, 100,
                                    listener)) {
        return false;
    }
    bar_ = frame.AddChild(std::move(split), x, y);
    auto left = std::make_unique<engine::Button>();
    auto right = std::make_unique<engine::Button>();
    if (!left->CreateSkinned("uiButton", "Default.SplitBtnHorzL", listener) ||
        !right->CreateSkinned("uiButton", "Default.SplitBtnHorzR", listener)) {
        return false;
    }
    left_ = bar_->AddChild(std::move(left), 0, 0);
    right_ = bar_->AddChild(std::move(right), 0, 0);
    right_->Show(false);
    return true;
}

void SplitBar::LayOut(int x, int y, int height) {
    bar_->MoveTo(x, y);
    bar_->SetSize(kWidth, height);
    // Both buttons are centred vertically. Example: height 500 and a 60-pixel button give y 220.
    left_->MoveTo(0, (height - left_->Height()) / 2);
    right_->MoveTo(0, (height - right_->Height()) / 2);
}

void SplitBar::ShowFor(bool panel_bar_shown) {
    left_->Show(panel_bar_shown);
    right_->Show(!panel_bar_shown);
}

} // namespace lobby
