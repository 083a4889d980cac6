#pragma once

// The arithmetic of the engine controls, kept free of elements and painters so every
// division can be checked on its own: each one whose divisor can be 0 is guarded.

#include <vector>

namespace engine {

struct PieceRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const PieceRect&) const = default;
};

struct PieceSize {
    int width = 0;
    int height = 0;
};

// Rectangles of the pieces of a sliced panel at (x, y, width, height) for the natural
// sizes of its frames. Empty for a frame count that is not a sliced layout (1, 5, 6, 7,
// 10 and above): the panel then draws its current frame like any element. A piece whose
// computed width or height is not positive is returned with that size; it draws nothing.
std::vector<PieceRect> SlicedPieceRects(int x, int y, int width, int height, bool vertical,
                                        const std::vector<PieceSize>& pieces);

// Slider: the thumb's offset along the track for a value (0 when the range or the track
// is empty), and the value for a thumb offset (the minimum when either is empty).
int SliderThumbOffset(float value, float minimum, float maximum, int track_length);
float SliderValueAt(int thumb_offset, float minimum, float maximum, int track_length);

struct ScrollRange {
    int range = 0;
    int page = 0;
    int line = 0;
};

// The scroll bar's normalisation of a requested range, page step and line step.
ScrollRange NormaliseScrollRange(int range, int page, int line);
int ClampScrollPosition(int position, int range);
// Thumb offset in the track for a position, and the position for a thumb offset; both 0
// when the range or the track is empty.
int ScrollThumbOffset(int position, int range, int track_length);
int ScrollPositionAt(int thumb_offset, int range, int track_length);

} // namespace engine
