/*
 * Builds the left column: a sliced panel holding the user bar at the top, the game tree's
 * background and the download task area. LayOut splits the column's height between the tree
 * background and the task area, then moves the tree's native window over its background. Resize
 * only shows or hides the column and sets its size, so LayOut has to follow to place the parts
 * inside.
 */
#include "lobby/frame/parts/panel_bar.h"

#include "lobby/frame/element_name.h"

#include <algorithm>

namespace lobby {
namespace {

constexpr int kMargin = 5;
// The tree background starts below the user bar, with a 5-pixel gap above and below the bar.
constexpr int kTreeTop = kMargin + UserBar::kHeight + kMargin;

} // namespace

bool PanelBar::Build(engine::Element& frame, int top, int height, engine::Element* listener) {
    auto bar = std::make_unique<engine::SlicedPanel>();
    if (!bar->CreateFromAnimation("uiPanelBar", "Default.PanelBarBack", 0, 9, kWidth, height,
                                  listener)) {
        return false;
    }
    bar_ = frame.AddChild(std::move(bar), 0, top);
    if (!user_bar_.Build(*bar_, kWidth - 2 * kMargin, listener)) {
        return false;
    }
    auto area = std::make_unique<engine::SlicedPanel>();
    if (!area->CreateFromAnimation(ElementName("游戏列表背景"), "Default.VimbryBack", 0, 9,
                                   kWidth - 2 * kMargin, 100, listener)) {
        return false;
    }
    tree_area_ = bar_->AddChild(std::move(area), kMargin, kTreeTop);
    return task_area_.Build(*bar_, kWidth - 2 * kMargin, listener);
}

void PanelBar::Resize(int height, bool shown) {
    bar_->Show(shown);
    bar_->SetSize(kWidth, height);
}

void PanelBar::LayOut(int height, panel::GameListPanelObject* tree, bool shown) {
    // The task area sits 5 pixels above the bottom while it shows; the tree takes the rest.
    int tree_bottom = height - kMargin;
    if (task_area_.shown()) {
        // Example: with height 600, the task area's top is 595 − DownloadTaskArea::kHeight and the
        // tree ends 5 pixels above that; without the task area the tree ends at 595.
        const int area_y = height - kMargin - DownloadTaskArea::kHeight;
        task_area_.area()->MoveTo(kMargin, area_y);
        tree_bottom = area_y - kMargin;
    }
    // Kept at least 40 tall, however short the column gets.
    tree_area_->SetSize(kWidth - 2 * kMargin, std::max(40, tree_bottom - kTreeTop));
    if (tree) {
        // Absolute coordinates because the tree is a native window. It is inset 10 pixels on each
        // side of its background.
        tree->Move(tree_area_->AbsoluteX() + 10, tree_area_->AbsoluteY() + 10,
                   tree_area_->Width() - 20, tree_area_->Height() - 20);
        tree->Show(shown ? 1 : 0);
    }
}

} // namespace lobby
