#pragma once

// The virtual keyboard's keys: two layouts of 68 characters (the second with upper-case
// letters), where each key sits, and where the keyboard opens beside a box.

#include "engine/graphics/geometry.h"

#include <cstdint>

namespace room::keyboard {

inline constexpr int kKeyCount = 68;
inline constexpr int kKeyWidth = 25;
inline constexpr int kKeyHeight = 20;
inline constexpr int kKeyStep = 26;
inline constexpr int kRowStep = 21;

inline constexpr std::uint32_t kKeyTextColour = 0xFF075BC3;
inline constexpr std::uint32_t kDigitTextColour = 0xFF010101;
inline constexpr std::uint32_t kHoverTextColour = 0xFFCB9BFD;
inline constexpr std::uint32_t kHoverBackColour = 0xFF075BC3;

char KeyCharacter(int index, bool upper);
bool IsDigitKey(int index);

// The first key at (3, 3), each next one step right, and after a key that ends a row the
// next one row lower at x 3 again. (Starting the lower rows one step in, at x 29, would put
// the last keys of rows 2 to 5 under the backspace, case and confirm buttons, where they
// could never be pressed.)
engine::Point KeyPosition(int index);

// The keyboard's place for a box at (x, y) of height h inside a parent whose right and
// bottom edges are `right` and `bottom`: 15 pixels right of the box's left edge and below
// it, or flush with the right edge / above the box where it would not fit.
engine::Point PlaceBesideBox(int x, int y, int h, int keyboardWidth, int keyboardHeight, int right,
                             int bottom);

} // namespace room::keyboard
