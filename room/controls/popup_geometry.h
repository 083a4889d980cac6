#pragma once

// The sizes and places of the pop-ups, apart from their elements: the pop-up menu's size
// from its items and where it opens, and the tip label's size around its text.

#include "engine/graphics/geometry.h"

#include <vector>

namespace room::controls {

inline constexpr int kMenuItemHeight = 20;
inline constexpr int kMenuSeparatorHeight = 10;
// Items stack from y 15 at x 15; `heights` in the order added.
engine::Size MenuSizeFor(int selectionBarWidth, const std::vector<int>& heights);
// Where the menu opens for a point inside `bounds`: to the left or above the point when it
// would pass the right or bottom edge, never before the left or top edge.
engine::Point MenuPlace(engine::Point at, engine::Size size, const engine::Rect& bounds);

// The tip label's element size for a label of the given size.
inline engine::Size TipLabelSize(int labelWidth, int labelHeight) {
    return {labelWidth + 20, labelHeight + 20};
}

} // namespace room::controls
