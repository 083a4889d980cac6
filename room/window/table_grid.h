#pragma once

// Where the tables of the table view go: as many per row as fit, evenly spread, rows of
// the table's height plus 10. Only the rows that meet the visible band are ever laid out
// or drawn, so the cost of a frame does not grow with the room.

#include "engine/graphics/geometry.h"

#include <utility>

namespace room::window {

struct GridPlan {
    int per_row = 1;
    int gap = 10;
    int table_width = 0;
    int table_height = 0;
    int rows = 0;
    int content_height = 0; // the background: at least the view's height
    int scroll_range = 0;   // content height minus the view's height, at least 0
};

// `width` and `height`: the container; `scrollBarWidth`: 0 while the bar is hidden.
GridPlan PlanGrid(int width, int height, int scrollBarWidth, int table_width, int table_height,
                  int tableCount);

// Content position of the table at `index` (0 = table number 1).
engine::Point TablePosition(const GridPlan& plan, int index);

// Indices [first, last) of the tables that meet the band [scroll, scroll + viewHeight).
std::pair<int, int> VisibleTables(const GridPlan& plan, int tableCount, int scroll, int viewHeight);

// The table under a content point, or -1.
int TableAt(const GridPlan& plan, int tableCount, int x, int y);

} // namespace room::window
