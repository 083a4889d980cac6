/*
 * Checks the chat's HTML fragments: the colour taken from a line's ARGB value, escaping of any
 * markup in the text, no cutting of long text, and call-friend addresses built and parsed around a
 * 64-bit player key.
 */
#include "room/window/chat_fragment.h"

#include <gtest/gtest.h>

namespace room::window {
namespace {

TEST(ChatFragment, ColourIsTheLow24BitsInHex) {
    // The alpha byte is dropped and the hex is lower case.
    EXPECT_EQ(LineFragment("hi", 0xFFFF0000), "<FONT COLOR=\"#ff0000\">hi</FONT>");
    EXPECT_EQ(LineFragment("x", 0xFF009600), "<FONT COLOR=\"#009600\">x</FONT>");
}

TEST(ChatFragment, MarkupAndScriptFromPlayersStayText) {
    // A nickname and a line of a hostile player, as a chat line shows them together.
    const std::string line = "<b onmouseover=\"x()\">Eve</b>说：<script>alert('1')</script>&amp;";
    const std::string fragment = LineFragment(line, 0xFF000000);
    // Angle brackets, double and single quotes and ampersands all become entities, even an already
    // escaped &amp;.
    EXPECT_EQ(fragment, "<FONT COLOR=\"#000000\">&lt;b onmouseover=&quot;x()&quot;&gt;Eve&lt;/b&gt;"
                        "说：&lt;script&gt;alert(&#39;1&#39;)&lt;/script&gt;&amp;amp;</FONT>");
    EXPECT_EQ(fragment.find("<script"), std::string::npos);
    EXPECT_EQ(fragment.find("<b"), std::string::npos);
}

TEST(ChatFragment, LongTextsAreNeverCut) {
    const std::string text(5000, 'a');
    EXPECT_NE(LineFragment(text, 0xFF000000).find(text), std::string::npos);
}

TEST(ChatFragment, FriendLinksCarryThePlayerKeyBothWays) {
    const std::uint64_t key = (std::uint64_t{3} << 32) | 12345;
    std::uint64_t read = 0;
    EXPECT_TRUE(ParseCallFriendAddress(CallFriendAddress(key), &read));
    EXPECT_EQ(read, key);
    // As WebKit reports the navigation: scheme in lower case, maybe a trailing slash.
    EXPECT_TRUE(ParseCallFriendAddress("callfriend:12345/", &read));
    EXPECT_EQ(read, 12345u);
    EXPECT_TRUE(ParseCallFriendAddress("cmdcallfriend:" + std::to_string(key), &read));
    EXPECT_EQ(read, key);
    // Empty or non-digit keys, signs, other schemes and a bare number are rejected.
    for (const char* address : {"http://example.org/", "callfriend:", "callfriend:12a",
                                "callfriend:-1", "about:blank", "callfriends:1", "12345"}) {
        EXPECT_FALSE(ParseCallFriendAddress(address, &read)) << address;
    }
    // The link's scheme is upper case and its decimal key is 3 * 2^32 + 12345 = 12884914233; the
    // caption is escaped like chat text.
    EXPECT_EQ(CallFriendLink(key, "<i>x</i>"),
              "<a href=\"CALLFRIEND:12884914233\">&lt;i&gt;x&lt;/i&gt;</a>");
}

} // namespace
} // namespace room::window
