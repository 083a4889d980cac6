#include "room/window/table_grid.h"

#include <algorithm>

namespace room::window {

namespace {
constexpr int kMargin = 10;
constexpr int kRowGap = 10;
} // namespace

GridPlan PlanGrid(int width, int height, int scrollBarWidth, int tableWidth, int tableHeight,
                  int tableCount) {
    GridPlan plan;
    plan.tableWidth = std::max(tableWidth, 0);
    plan.tableHeight = std::max(tableHeight, 0);
    const int room = width - scrollBarWidth - 2 * kMargin;
    const int fit = plan.tableWidth > 0 && room > 0 ? room / plan.tableWidth : 0;
    if (fit < 2) {
        plan.perRow = 1;
        plan.gap = kMargin;
    } else {
        plan.perRow = fit;
        plan.gap = (room % plan.tableWidth) / (fit - 1);
    }
    const int count = std::max(tableCount, 0);
    plan.rows = (count + plan.perRow - 1) / plan.perRow;
    const long long content =
        static_cast<long long>(plan.rows) * (plan.tableHeight + kRowGap) + 2 * kMargin;
    plan.contentHeight = static_cast<int>(std::max<long long>(height, content));
    plan.scrollRange = std::max(plan.contentHeight - height, 0);
    return plan;
}

engine::Point TablePosition(const GridPlan& plan, int index) {
    const int row = index / plan.perRow;
    const int column = index % plan.perRow;
    return {kMargin + column * (plan.tableWidth + plan.gap),
            kMargin + row * (plan.tableHeight + kRowGap)};
}

std::pair<int, int> VisibleTables(const GridPlan& plan, int tableCount, int scroll,
                                  int viewHeight) {
    const int pitch = plan.tableHeight + kRowGap;
    if (tableCount <= 0 || pitch <= 0 || viewHeight <= 0) {
        return {0, 0};
    }
    // Row r covers [10 + r * pitch, 10 + r * pitch + table height).
    const int above = scroll - kMargin - plan.tableHeight;
    const int firstRow = above < 0 ? 0 : above / pitch + 1;
    const int bottom = scroll + viewHeight - kMargin;
    const int lastRow = bottom <= 0 ? 0 : (bottom + pitch - 1) / pitch;
    const int first = std::min(firstRow * plan.perRow, tableCount);
    const int last = std::min(lastRow * plan.perRow, tableCount);
    return {first, std::max(first, last)};
}

int TableAt(const GridPlan& plan, int tableCount, int x, int y) {
    const int pitchY = plan.tableHeight + kRowGap;
    const int pitchX = plan.tableWidth + plan.gap;
    if (pitchY <= 0 || pitchX <= 0 || x < kMargin || y < kMargin) {
        return -1;
    }
    const int row = (y - kMargin) / pitchY;
    const int column = (x - kMargin) / pitchX;
    if (column >= plan.perRow || (y - kMargin) % pitchY >= plan.tableHeight ||
        (x - kMargin) % pitchX >= plan.tableWidth) {
        return -1;
    }
    const long long index = static_cast<long long>(row) * plan.perRow + column;
    return index < tableCount ? static_cast<int>(index) : -1;
}

} // namespace room::window
