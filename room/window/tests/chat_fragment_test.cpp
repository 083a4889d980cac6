#include "room/window/chat_fragment.h"

#include <gtest/gtest.h>

namespace room::window {
namespace {

TEST(ChatFragment, ColourIsTheLow24BitsInHex) {
    EXPECT_EQ(LineFragment("hi", 0xFFFF0000), "<FONT COLOR=\"#ff0000\">hi</FONT>");
    EXPECT_EQ(LineFragment("x", 0xFF009600), "<FONT COLOR=\"#009600\">x</FONT>");
}

TEST(ChatFragment, MarkupAndScriptFromPlayersStayText) {
    // A nickname and a line of a hostile player, as a chat line shows them together.
    const std::string line = "<b onmouseover=\"x()\">Eve</b>说：<script>alert('1')</script>&amp;";
    const std::string fragment = LineFragment(line, 0xFF000000);
    EXPECT_EQ(fragment, "<FONT COLOR=\"#000000\">&lt;b onmouseover=&quot;x()&quot;&gt;Eve&lt;/b&gt;"
                        "说：&lt;script&gt;alert(&#39;1&#39;)&lt;/script&gt;&amp;amp;</FONT>");
    EXPECT_EQ(fragment.find("<script"), std::string::npos);
    EXPECT_EQ(fragment.find("<b"), std::string::npos);
}

TEST(ChatFragment, LongTextsAreNeverCut) {
    const std::string text(5000, 'a');
    EXPECT_NE(LineFragment(text, 0xFF000000).find(text), std::string::npos);
}

TEST(ChatFragment, CallFriendLinksRoundTrip) {
    std::int64_t id = 0;
    EXPECT_TRUE(ParseCallFriendAddress(CallFriendAddress(12345), &id));
    EXPECT_EQ(id, 12345);
    EXPECT_TRUE(ParseCallFriendAddress("callfriend:4294967296/", &id));
    EXPECT_EQ(id, 4294967296);
    for (const char* address : {"http://example.org/", "callfriend:", "callfriend:12a",
                                "CALLFRIEND:12", "cmdcallfriend:12", "callfriend:-"}) {
        EXPECT_FALSE(ParseCallFriendAddress(address, &id)) << address;
    }
}

} // namespace
} // namespace room::window
