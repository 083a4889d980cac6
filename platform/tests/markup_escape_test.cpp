/*
 * Checks that EscapeMarkup replaces the five markup characters with entities and passes every
 * other byte unchanged.
 */
#include "platform/text/markup_escape.h"

#include <gtest/gtest.h>

namespace {

TEST(MarkupEscape, MarkupCharactersBecomeEntitiesAndOtherBytesPass) {
    struct Case {
        std::string input;
        std::string expected;
    };
    // Existing entities are escaped again, and the NUL case is built with an explicit length
    // because a plain literal would end at the NUL.
    const Case cases[] = {
        {"", ""},
        {"plain", "plain"},
        {"<script>x()</script>", "&lt;script&gt;x()&lt;/script&gt;"},
        {"a&b \"q\" 'r'", "a&amp;b &quot;q&quot; &#39;r&#39;"},
        {"&amp;", "&amp;amp;"},
        // GBK "你好" and a trail byte 0x5C stay as they are.
        {"\xC4\xE3\xBA\xC3\x95\x5C", "\xC4\xE3\xBA\xC3\x95\x5C"},
        {std::string("a\0b", 3), std::string("a\0b", 3)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::EscapeMarkup(c.input), c.expected) << c.input;
    }
}

} // namespace
