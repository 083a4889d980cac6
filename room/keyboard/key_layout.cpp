/*
 * Maps a key index to its character and pixel position, and places the keyboard beside a box. One
 * string lists the keys in order. The characters that end its rows drive both the position walk
 * and the row breaks.
 */
#include "room/keyboard/key_layout.h"

#include <cctype>
#include <string_view>

namespace room::keyboard {

namespace {

// In key order, rows of 14, 14, 14, 13 and 13 keys.
constexpr std::string_view kLower = "~!@#$%^&*()_+|"
                                    "`1234567890-=\\"
                                    "qwertyuiop{}[]"
                                    "asdfghjkl:\";'"
                                    "zxcvbnm<>?,./";
// Keeps the character table and kKeyCount from drifting apart.
static_assert(kLower.size() == kKeyCount);

// The last character of each of the five rows.
bool EndsRow(char c) {
    return c == '|' || c == '\\' || c == ']' || c == '\'' || c == '/';
}

} // namespace

char KeyCharacter(int index, bool upper) {
    // Indices out of range give character 0, which no key has.
    if (index < 0 || index >= kKeyCount) {
        return 0;
    }
    const char c = kLower[static_cast<std::size_t>(index)];
    // Only letters change; upper case of '1' or '[' is the same character.
    return upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
}

bool IsDigitKey(int index) {
    const char c = KeyCharacter(index, false);
    return c >= '0' && c <= '9';
}

engine::Point KeyPosition(int index) {
    engine::Point at{3, 3};
    // Walks every earlier key. Index 14 moves 13 steps right, then '|' at 13 starts row 2 at (3,
    // 24).
    for (int i = 0; i < index && i < kKeyCount; ++i) {
        if (EndsRow(kLower[static_cast<std::size_t>(i)])) {
            at = {3, at.y + kRowStep};
        } else {
            at.x += kKeyStep;
        }
    }
    return at;
}

engine::Point PlaceBesideBox(int x, int y, int h, int keyboardWidth, int keyboardHeight, int right,
                             int bottom) {
    engine::Point at{x + 15, y + h};
    // The 15-pixel offset counts in the fit test as well.
    if (x + keyboardWidth + 15 > right) {
        at.x = right - keyboardWidth;
    }
    if (y + h + keyboardHeight > bottom) {
        at.y = y - keyboardHeight;
    }
    return at;
}

} // namespace room::keyboard
