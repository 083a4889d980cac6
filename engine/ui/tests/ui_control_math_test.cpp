/*
 * Checks the arithmetic behind the sliced panel, slider and scroll bar controls by calling each
 * helper directly against hand-worked numbers. SlicedPieceRects turns piece sizes and a box into
 * rectangles, and the slider and scroll helpers convert between values and thumb offsets; each
 * must stay finite and clamped when a range or track is zero.
 */
#include "engine/ui/ui_control_math.h"

#include <gtest/gtest.h>

#include <cmath>

namespace engine {
namespace {

TEST(SlicedPieces, NineSlicesOfEightPixelsFillTheCentre) {
    std::vector<PieceSize> sizes(9, {8, 8});
    auto r = SlicedPieceRects(0, 0, 100, 50, false, sizes);
    ASSERT_EQ(r.size(), 9u);
    // With 8-pixel borders in a 100 x 50 box the centre is 100 - 16 = 84 by 50 - 16 = 34 from (8,
    // 8), and the last corner starts at (92, 42).
    EXPECT_EQ(r[4], (PieceRect{8, 8, 84, 34}));
    EXPECT_EQ(r[8], (PieceRect{92, 42, 8, 8}));
    EXPECT_EQ(r[1], (PieceRect{8, 0, 84, 8}));
}

TEST(SlicedPieces, LayoutsByFrameCount) {
    struct Case {
        std::vector<PieceSize> sizes;
        bool vertical;
        std::vector<PieceRect> expected;
    };
    // Every case lays out into (5, 7, 40, 20); with three pieces in a row the middle one runs from
    // x 8 and is 40 - 3 - 4 = 33 wide, and the last starts at 5 + 40 - 4 = 41.
    const std::vector<Case> cases = {
        // Two pieces: the second placed by the size of the first.
        {{{10, 6}, {4, 6}}, false, {{5, 7, 10, 6}, {5 + 40 - 10, 7, 4, 6}}},
        {{{6, 10}, {6, 4}}, true, {{5, 7, 6, 10}, {5, 7 + 20 - 10, 6, 4}}},
        {{{3, 6}, {2, 6}, {4, 6}}, false, {{5, 7, 3, 6}, {8, 7, 33, 6}, {41, 7, 4, 6}}},
        {{{6, 3}, {6, 2}, {6, 4}}, true, {{5, 7, 6, 3}, {5, 10, 6, 13}, {5, 23, 6, 4}}},
        {{{2, 3}, {4, 5}, {6, 7}, {8, 9}},
         false,
         {{5, 7, 2, 3}, {41, 7, 4, 5}, {5, 20, 6, 7}, {37, 18, 8, 9}}},
        // Eight pieces: the left edge shortened by piece 6, the right one by piece 7.
        {{{2, 2}, {1, 3}, {4, 4}, {5, 1}, {6, 1}, {3, 3}, {1, 2}, {7, 5}},
         false,
         {{5, 7, 2, 2},
          {7, 7, 34, 3},
          {41, 7, 4, 4},
          {5, 9, 5, 16},
          {39, 11, 6, 11},
          {5, 24, 3, 3},
          {8, 25, 30, 2},
          {38, 22, 7, 5}}},
        {{{1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}}, false, {}},
        {{{1, 1}}, false, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SlicedPieceRects(5, 7, 40, 20, c.vertical, c.sizes), c.expected)
            << c.sizes.size() << (c.vertical ? " vertical" : "");
    }
}

TEST(SliderMath, EmptyRangesAndTracksNeverDivideByZero) {
    // The offset is the value's share of the track: 50 in 0..100 over 80 pixels gives 40, and 150
    // clamps to 80.
    EXPECT_EQ(SliderThumbOffset(50, 0, 100, 80), 40);
    EXPECT_EQ(SliderThumbOffset(150, 0, 100, 80), 80);
    EXPECT_EQ(SliderThumbOffset(5, 5, 5, 80), 0);   // SetRange(a, a)
    EXPECT_EQ(SliderThumbOffset(50, 0, 100, 0), 0); // thumb as long as the slider
    // The inverse: 20 of 80 pixels is a quarter of 0..100, so 25; an empty range or track, or a
    // negative position, yields the minimum.
    EXPECT_FLOAT_EQ(SliderValueAt(20, 0, 100, 80), 25);
    EXPECT_FLOAT_EQ(SliderValueAt(20, 7, 7, 80), 7);
    EXPECT_FLOAT_EQ(SliderValueAt(20, 0, 100, 0), 0);
    EXPECT_FLOAT_EQ(SliderValueAt(-5, 10, 20, 80), 10);
    EXPECT_FALSE(std::isnan(SliderValueAt(0, 0, 0, 0)));
}

TEST(ScrollMath, RangeNormalisationAndThumb) {
    const ScrollRange a = NormaliseScrollRange(50, 0, 100);
    EXPECT_EQ(a.range, 50);
    EXPECT_EQ(a.page, 1);
    EXPECT_EQ(a.line, 50);
    const ScrollRange b = NormaliseScrollRange(0, 10, 1);
    EXPECT_EQ(b.range + b.page + b.line, 0);
    const ScrollRange c = NormaliseScrollRange(100, 300, -4);
    EXPECT_EQ(c.page, 100);
    EXPECT_EQ(c.line, 1);

    EXPECT_EQ(ClampScrollPosition(120, 100), 100);
    EXPECT_EQ(ClampScrollPosition(-3, 100), 0);
    EXPECT_EQ(ClampScrollPosition(7, 0), 0);
    // Position 50 of range 100 on a 60-pixel track puts the thumb at 30, and ScrollPositionAt maps
    // 30 back to 50 and clamps 90 to 100.
    EXPECT_EQ(ScrollThumbOffset(50, 100, 60), 30);
    EXPECT_EQ(ScrollThumbOffset(50, 0, 60), 0);
    EXPECT_EQ(ScrollThumbOffset(50, 100, 0), 0);
    EXPECT_EQ(ScrollPositionAt(30, 100, 60), 50);
    EXPECT_EQ(ScrollPositionAt(90, 100, 60), 100);
    EXPECT_EQ(ScrollPositionAt(30, 100, 0), 0);
}

} // namespace
} // namespace engine
