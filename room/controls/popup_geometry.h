#pragma once

// The sizes and places of the pop-ups, apart from their elements: the pop-up menu's size
// from its items and where it opens, and the tip label's size around its text.

#include <vector>

namespace room::controls {

struct MenuSize {
    int width = 0;
    int height = 0;
    bool operator==(const MenuSize&) const = default;
};
inline constexpr int kMenuItemHeight = 20;
inline constexpr int kMenuSeparatorHeight = 10;
// Items stack from y 15 at x 15; `heights` in the order added.
MenuSize MenuSizeFor(int selectionBarWidth, const std::vector<int>& heights);
struct Point {
    int x = 0;
    int y = 0;
    bool operator==(const Point&) const = default;
};
struct Bounds {
    int left = 0, top = 0, right = 0, bottom = 0;
};
// Where the menu opens for a point inside `bounds`: to the left or above the point when it
// would pass the right or bottom edge, never before the left or top edge.
Point MenuPlace(Point at, MenuSize size, Bounds bounds);

// The tip label's element size for a label of the given size.
inline MenuSize TipLabelSize(int labelWidth, int labelHeight) {
    return {labelWidth + 20, labelHeight + 20};
}

} // namespace room::controls
