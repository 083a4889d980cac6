// Tab captions cut by bytes on whole GBK characters.

#include "lobby/rooms/tab_caption.h"

#include <gtest/gtest.h>

namespace {

using lobby::rooms::CutTabCaption;

TEST(TabCaption, ShortCaptionsStayLongOnesAreCutOnWholeCharacters) {
    struct Case {
        std::string caption, shown;
    } cases[] = {
        {"", ""},
        {"0123456789", "0123456789"},   // 10 bytes: whole
        {"0123456789A", "01234567..."}, // 11 bytes: 8 and "..."
        {"\xCE\xE5\xD7\xD3\xC6\xE5\xB7\xBF\xBC\xE4", "\xCE\xE5\xD7\xD3\xC6\xE5\xB7\xBF\xBC\xE4"},
        // Five double-byte characters and one more: cut after four (8 bytes).
        {"\xCE\xE5\xD7\xD3\xC6\xE5\xB7\xBF\xBC\xE4x", "\xCE\xE5\xD7\xD3\xC6\xE5\xB7\xBF..."},
        // A double-byte character across the limit is kept whole: 9 bytes.
        {"1234567\xCE\xE5"
         "abc",
         "1234567\xCE\xE5..."},
        // "覾" ends in 0x5C, the byte of '\\': still one character.
        {"123456\xD3\x5C"
         "abcd",
         "123456\xD3\x5C..."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CutTabCaption(platform::GbkText::FromBytes(c.caption)).Bytes(), c.shown)
            << c.caption;
    }
}

} // namespace
