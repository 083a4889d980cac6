#include "room/controls/popup_geometry.h"

#include <algorithm>

namespace room::controls {

MenuSize MenuSizeFor(int selectionBarWidth, const std::vector<int>& heights) {
    int sum = 0;
    for (int h : heights) {
        sum += h;
    }
    return {selectionBarWidth + 8, 15 + sum + 20};
}

Point MenuPlace(Point at, MenuSize size, Bounds bounds) {
    if (at.x + size.width > bounds.right) {
        at.x -= size.width;
    }
    at.x = std::max(at.x, bounds.left);
    if (at.y + size.height > bounds.bottom) {
        at.y -= size.height;
    }
    at.y = std::max(at.y, bounds.top);
    return at;
}

} // namespace room::controls
