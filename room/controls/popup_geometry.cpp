/*
 * Sizes the pop-up menu from its item heights and keeps its opening point inside bounds.
 */
#include "room/controls/popup_geometry.h"

#include <algorithm>

namespace room::controls {

engine::Size MenuSizeFor(int selectionBarWidth, const std::vector<int>& heights) {
    int sum = 0;
    for (int h : heights) {
        sum += h;
    }
    // A bar width of 140 with heights 20, 20 and 10 gives 148×85.
    return {selectionBarWidth + 8, 15 + sum + 20};
}

engine::Point MenuPlace(engine::Point at, engine::Size size, const engine::Rect& bounds) {
    // At x 600, a 148-wide menu with a right edge at 640 opens at 452.
    if (at.x + size.width > bounds.Right()) {
        at.x -= size.width;
    }
    at.x = std::max(at.x, bounds.x);
    if (at.y + size.height > bounds.Bottom()) {
        at.y -= size.height;
    }
    at.y = std::max(at.y, bounds.y);
    return at;
}

} // namespace room::controls
