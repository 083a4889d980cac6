/*
 * Lays the tables out in a grid. PlanGrid computes tables per row, the spread gap, the row count
 * and the scroll size. TablePosition, VisibleTables and TableAt then read that plan with the same
 * fixed 10-pixel margin and row gap, so they must be given the plan PlanGrid made.
 */
#include "room/window/table_grid.h"

#include <algorithm>

namespace room::window {

namespace {
constexpr int kMargin = 10;
constexpr int kRowGap = 10;
} // namespace

GridPlan PlanGrid(int width, int height, int scrollBarWidth, int table_width, int table_height,
                  int tableCount) {
    GridPlan plan;
    plan.table_width = std::max(table_width, 0);
    plan.table_height = std::max(table_height, 0);
    const int room = width - scrollBarWidth - 2 * kMargin;
    const int fit = plan.table_width > 0 && room > 0 ? room / plan.table_width : 0;
    // When fewer than two tables fit, one goes per row at the margin's gap, which also keeps
    // per_row from being 0 for the divisions elsewhere.
    if (fit < 2) {
        plan.per_row = 1;
        plan.gap = kMargin;
    } else {
        plan.per_row = fit;
        // The leftover width is split between the fit - 1 gaps: width 800, bar 16 and tables 180
        // wide give room 764, fit 4 and gap 44 / 3 = 14.
        plan.gap = (room % plan.table_width) / (fit - 1);
    }
    const int count = std::max(tableCount, 0);
    plan.rows = (count + plan.per_row - 1) / plan.per_row;
    const long long content =
        static_cast<long long>(plan.rows) * (plan.table_height + kRowGap) + 2 * kMargin;
    plan.content_height = static_cast<int>(std::max<long long>(height, content));
    plan.scroll_range = std::max(plan.content_height - height, 0);
    return plan;
}

engine::Point TablePosition(const GridPlan& plan, int index) {
    const int row = index / plan.per_row;
    const int column = index % plan.per_row;
    return {kMargin + column * (plan.table_width + plan.gap),
            kMargin + row * (plan.table_height + kRowGap)};
}

std::pair<int, int> VisibleTables(const GridPlan& plan, int tableCount, int scroll,
                                  int viewHeight) {
    const int pitch = plan.table_height + kRowGap;
    if (tableCount <= 0 || pitch <= 0 || viewHeight <= 0) {
        return {0, 0};
    }
    // Row r covers [10 + r * pitch, 10 + r * pitch + table height).
    const int above = scroll - kMargin - plan.table_height;
    // A row is visible once its bottom passes scroll. With table height 100 (pitch 110), scroll 0
    // and view 300, above is -110 so rows start at 0, and bottom 290 ends them at row 3,
    // exclusive.
    const int firstRow = above < 0 ? 0 : above / pitch + 1;
    const int bottom = scroll + viewHeight - kMargin;
    const int lastRow = bottom <= 0 ? 0 : (bottom + pitch - 1) / pitch;
    const int first = std::min(firstRow * plan.per_row, tableCount);
    const int last = std::min(lastRow * plan.per_row, tableCount);
    return {first, std::max(first, last)};
}

int TableAt(const GridPlan& plan, int tableCount, int x, int y) {
    const int pitchY = plan.table_height + kRowGap;
    const int pitchX = plan.table_width + plan.gap;
    if (pitchY <= 0 || pitchX <= 0 || x < kMargin || y < kMargin) {
        return -1;
    }
    const int row = (y - kMargin) / pitchY;
    const int column = (x - kMargin) / pitchX;
    // Points in the margin after a row, in the horizontal gap or in the row gap hit no table.
    if (column >= plan.per_row || (y - kMargin) % pitchY >= plan.table_height ||
        (x - kMargin) % pitchX >= plan.table_width) {
        return -1;
    }
    const long long index = static_cast<long long>(row) * plan.per_row + column;
    return index < tableCount ? static_cast<int>(index) : -1;
}

} // namespace room::window
