/*
 * Tests PlanGrid, which lays a room's tables out in a scrolling view: tables per row, the gap,
 * rows, content height and scroll range. It also tests TablePosition, VisibleTables and TableAt,
 * which work from the GridPlan it returns. PlanGrid's arguments are view width, view height,
 * scroll bar width, table width, table height and table count.
 */
#include "room/window/table_grid.h"

#include <gtest/gtest.h>

namespace room::window {
namespace {

TEST(TableGrid, TablesPerRowAndGapFollowTheContainerWidth) {
    struct Case {
        int width, scroll_bar, table_width;
        int per_row, gap;
    } cases[] = {
        {700, 0, 200, 3, 40},                      // 680 / 200 = 3, (680 mod 200) / 2 = 40
        {700, 16, 200, 3, 32},                     // the bar takes its width off
        {300, 0, 200, 1, 10},                      // narrower than two tables
        {100, 0, 200, 1, 10},  {700, 0, 0, 1, 10}, // a zero layout never divides by zero
    };
    for (const Case& c : cases) {
        // The table height (150) and count (10) stay fixed here; only the width, the scroll bar
        // and the table width vary.
        const GridPlan plan = PlanGrid(c.width, 400, c.scroll_bar, c.table_width, 150, 10);
        EXPECT_EQ(plan.per_row, c.per_row) << c.width << " " << c.table_width;
        EXPECT_EQ(plan.gap, c.gap) << c.width << " " << c.table_width;
    }
}

TEST(TableGrid, PositionsRowsBackgroundAndScrollRange) {
    // Ten tables at three per row need 4 rows; each row takes 150 + 10 = 160 pixels, plus 20 for
    // the margins.
    const GridPlan plan = PlanGrid(700, 400, 0, 200, 150, 10);
    EXPECT_EQ(plan.rows, 4);
    EXPECT_EQ(plan.content_height, 4 * 160 + 20);
    EXPECT_EQ(plan.scroll_range, 4 * 160 + 20 - 400);
    EXPECT_EQ(TablePosition(plan, 0).x, 10);
    // Columns step by table width plus gap: 10 + 200 + 40 = 250, then 490.
    EXPECT_EQ(TablePosition(plan, 1).x, 250);
    EXPECT_EQ(TablePosition(plan, 2).x, 490);
    EXPECT_EQ(TablePosition(plan, 3).x, 10);
    // Table 3 wraps to row 1 at y = 10 + 160 = 170.
    EXPECT_EQ(TablePosition(plan, 3).y, 170);
    // A room that fits has the view's height and nothing to scroll.
    const GridPlan small = PlanGrid(700, 400, 0, 200, 150, 2);
    EXPECT_EQ(small.content_height, 400);
    EXPECT_EQ(small.scroll_range, 0);
    const GridPlan narrow = PlanGrid(150, 400, 0, 200, 150, 3);
    // One table per row, so table 2 is in row 2 at y = 10 + 2 * 160 = 330.
    EXPECT_EQ(TablePosition(narrow, 2).x, 10);
    EXPECT_EQ(TablePosition(narrow, 2).y, 330);
}

TEST(TableGrid, OnlyTheRowsInTheBandAreVisibleHoweverLargeTheRoom) {
    const GridPlan plan = PlanGrid(700, 400, 0, 200, 150, 1000);
    // The pair is first table and one past the last. Rows 0 to 2 meet the band 0 to 400, giving
    // tables 0 to 8 and an end of 9.
    auto [first, last] = VisibleTables(plan, 1000, 0, 400);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, 9); // rows 0..2 meet 0..400
    // A scroll of 16000 is row 16000 / 160 = 100, so the first table is 100 * 3 = 300.
    std::tie(first, last) = VisibleTables(plan, 1000, 160 * 100, 400);
    EXPECT_EQ(first, 300);
    EXPECT_EQ(last, 309);
    std::tie(first, last) = VisibleTables(plan, 1000, plan.scroll_range, 400);
    EXPECT_EQ(last, 1000);
    EXPECT_LE(last - first, 12);
    // With no tables the range is empty at (0, 0).
    EXPECT_EQ(VisibleTables(plan, 0, 0, 400), (std::pair<int, int>{0, 0}));
}

TEST(TableGrid, HitTestFindsTablesAndMissesGaps) {
    const GridPlan plan = PlanGrid(700, 400, 0, 200, 150, 5);
    // Table 0 spans x 10 to 209, the gap runs to 249, and table 1 starts at 250. A y of 175 is in
    // row 1, so x 255 there is table 3 + 1 = 4.
    EXPECT_EQ(TableAt(plan, 5, 15, 15), 0);
    EXPECT_EQ(TableAt(plan, 5, 215, 15), -1); // in the gap
    EXPECT_EQ(TableAt(plan, 5, 255, 15), 1);
    EXPECT_EQ(TableAt(plan, 5, 255, 175), 4);
    EXPECT_EQ(TableAt(plan, 5, 495, 175), -1); // no sixth table
    // Point 5,5 lies in the margin before table 0.
    EXPECT_EQ(TableAt(plan, 5, 5, 5), -1);
}

} // namespace
} // namespace room::window
