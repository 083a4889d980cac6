/*
 * Pure geometry for sliced panels, sliders and scroll bars. SlicedPieceRects lays out pieces
 * according to how many frames there are. The slider and scroll functions map a value or position
 * to a thumb offset and back, clamping into range and returning a fixed fallback when the range or
 * the track is empty. The scroll conversions multiply in 64 bits before dividing.
 */
#include "engine/ui/ui_control_math.h"

#include <algorithm>
#include <cmath>

namespace engine {

// Pieces are ordered left to right, then top to bottom. With 2 or 3 pieces the first and last are
// end caps, and a middle piece stretches between them. With 4 pieces there are only corners. The
// 8-piece case is a 3x3 grid without its centre, and the 9-piece case is the full grid. For
// example, three horizontal pieces at X=10 with W=100 and cap widths 8 and 12 give a middle piece
// at 18, 80 wide, and a right cap at 98.
std::vector<PieceRect> SlicedPieceRects(int X, int Y, int W, int H, bool vertical,
                                        const std::vector<PieceSize>& p) {
    auto w = [&](int i) { return p[i].width; };
    auto h = [&](int i) { return p[i].height; };
    switch (p.size()) {
    case 2:
        if (vertical) {
            return {{X, Y, w(0), h(0)}, {X, Y + H - h(0), w(1), h(1)}};
        }
        return {{X, Y, w(0), h(0)}, {X + W - w(0), Y, w(1), h(1)}};
    case 3:
        if (vertical) {
            return {{X, Y, w(0), h(0)},
                    {X, Y + h(0), w(1), H - h(0) - h(2)},
                    {X, Y + H - h(2), w(2), h(2)}};
        }
        return {{X, Y, w(0), h(0)},
                {X + w(0), Y, W - w(0) - w(2), h(1)},
                {X + W - w(2), Y, w(2), h(2)}};
    case 4:
        return {{X, Y, w(0), h(0)},
                {X + W - w(1), Y, w(1), h(1)},
                {X, Y + H - h(2), w(2), h(2)},
                {X + W - w(3), Y + H - h(3), w(3), h(3)}};
    case 8:
        return {{X, Y, w(0), h(0)},
                {X + w(0), Y, W - w(0) - w(2), h(1)},
                {X + W - w(2), Y, w(2), h(2)},
                {X, Y + h(0), w(3), H - h(0) - h(6)},
                {X + W - w(4), Y + h(2), w(4), H - h(2) - h(7)},
                {X, Y + H - h(5), w(5), h(5)},
                {X + w(5), Y + H - h(6), W - w(5) - w(7), h(6)},
                {X + W - w(7), Y + H - h(7), w(7), h(7)}};
    case 9:
        // Piece 4 is the centre, stretched between the edge widths and the top and bottom middle
        // heights.
        return {{X, Y, w(0), h(0)},
                {X + w(0), Y, W - w(0) - w(2), h(1)},
                {X + W - w(2), Y, w(2), h(2)},
                {X, Y + h(0), w(3), H - h(0) - h(6)},
                {X + w(3), Y + h(1), W - w(3) - w(5), H - h(1) - h(7)},
                {X + W - w(5), Y + h(2), w(5), H - h(2) - h(8)},
                {X, Y + H - h(6), w(6), h(6)},
                {X + w(6), Y + H - h(7), W - w(6) - w(8), h(7)},
                {X + W - w(8), Y + H - h(8), w(8), h(8)}};
    default:
        return {};
    }
}

int SliderThumbOffset(float value, float minimum, float maximum, int track_length) {
    const float span = maximum - minimum;
    // Written as !(span > 0) so that a NaN span is also caught; equal or reversed bounds give 0.
    if (!(span > 0.0f) || track_length <= 0) {
        return 0;
    }
    // The value is clamped into the range and the result truncated. Value 5 in 0..10 on a
    // 200-pixel track gives ratio 0.5 and offset 100.
    const float ratio = std::clamp((value - minimum) / span, 0.0f, 1.0f);
    return static_cast<int>(ratio * static_cast<float>(track_length));
}

float SliderValueAt(int thumb_offset, float minimum, float maximum, int track_length) {
    // The negated comparison also sends NaN bounds to the minimum.
    if (track_length <= 0 || !(maximum > minimum)) {
        return minimum;
    }
    const float ratio =
        std::clamp(static_cast<float>(thumb_offset) / static_cast<float>(track_length), 0.0f, 1.0f);
    // Offset 50 on a 200-pixel track over 0..10 gives ratio 0.25 and value 2.5.
    return minimum + ratio * (maximum - minimum);
}

ScrollRange NormaliseScrollRange(int range, int page, int line) {
    if (range <= 0) {
        // A non-positive range yields all zeros.
        return {};
    }
    ScrollRange r;
    r.range = range;
    // Page is held in [1, range]. With range 100, page 0 becomes 1 and page 150 becomes 100. Line
    // is limited in the same way.
    r.page = page <= 0 ? 1 : std::min(range, page);
    r.line = line <= 0 ? 1 : (line > range ? range : line);
    return r;
}

int ClampScrollPosition(int position, int range) {
    if (range <= 0 || position < 0) {
        return 0;
    }
    // Keeps the position in [0, range].
    return std::min(position, range);
}

int ScrollThumbOffset(int position, int range, int track_length) {
    if (range <= 0 || track_length <= 0) {
        return 0;
    }
    const long long offset =
        static_cast<long long>(ClampScrollPosition(position, range)) * track_length / range;
    return static_cast<int>(offset);
}

int ScrollPositionAt(int thumb_offset, int range, int track_length) {
    if (range <= 0 || track_length <= 0) {
        return 0;
    }
    const int offset = std::clamp(thumb_offset, 0, track_length);
    // The inverse: offset 30 on a 120-pixel track with range 200 gives 6000 / 120 = 50. Truncation
    // can make a round trip land one step short.
    return static_cast<int>(static_cast<long long>(offset) * range / track_length);
}

} // namespace engine
