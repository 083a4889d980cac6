#include "platform/text/code_page.h"

#include <gtest/gtest.h>

namespace {

// "游戏大厅" and two characters whose second GBK byte is 0x5C ('\\'): 昞 (0x955C) and
// 乗 (0x815C), plus one whose second byte is 'A' (腁, 0xC441).
constexpr std::string_view kGbk = "\xD3\xCE\xCF\xB7\xB4\xF3\xCC\xFC\x95\x5C\x81\x5C\xC4\x41";
constexpr std::string_view kUtf8 = "游戏大厅昞乗腁";

TEST(CodePage, ConvertsBothWaysIncludingBackslashAndLetterTrailBytes) {
    EXPECT_EQ(platform::GbkToUtf8(kGbk), kUtf8);
    EXPECT_EQ(platform::Utf8ToGbk(kUtf8), kGbk);
    EXPECT_EQ(platform::GbkToUtf8(platform::Utf8ToGbk("a\\b 昞\\c")), "a\\b 昞\\c");
    EXPECT_EQ(platform::GbkToUtf8(""), "");
}

TEST(CodePage, LongTextsConvertWhole) {
    std::string gbk, utf8;
    for (int i = 0; i < 3000; ++i) {
        gbk += kGbk;
        utf8 += kUtf8;
    }
    EXPECT_EQ(platform::GbkToUtf8(gbk), utf8);
    EXPECT_EQ(platform::Utf8ToGbk(utf8), gbk);
}

TEST(CodePage, InvalidGbkBytesBecomeReplacementCharacters) {
    struct Case {
        std::string_view gbk;
        std::string_view utf8;
    } cases[] = {
        {"a\x81", "a\xEF\xBF\xBD"}, // lead byte cut off at the end
        {"\xFF"
         "b",
         "\xEF\xBF\xBD"
         "b"}, // never a GBK byte
        {"\x81\x30z", "\xEF\xBF\xBD"
                      "0z"},                          // lead byte without a trail byte
        {"\x95\x5C\xFF\x95\x5C", "昞\xEF\xBF\xBD昞"}, // damage between good characters
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::GbkToUtf8(c.gbk), c.utf8) << testing::PrintToString(c.gbk);
        EXPECT_FALSE(platform::TryGbkToUtf8(c.gbk).has_value());
    }
    EXPECT_EQ(platform::TryGbkToUtf8(kGbk), std::optional<std::string>(kUtf8));
}

TEST(CodePage, UnconvertibleUtf8BecomesQuestionMarks) {
    struct Case {
        std::string_view utf8;
        std::string_view gbk;
    } cases[] = {
        {"x\xC3", "x?"}, // sequence cut off
        {"\x80y", "?y"}, // stray continuation byte
        {"a😀b", "a?b"},  // valid, but no GBK character: one mark
        {"\xED\xA0\x80"
         "c",
         "???c"}, // encoded surrogate is not UTF-8
        {"昞\xFF昞", "\x95\x5C?\x95\x5C"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::Utf8ToGbk(c.utf8), c.gbk) << testing::PrintToString(c.utf8);
        EXPECT_FALSE(platform::TryUtf8ToGbk(c.utf8).has_value());
    }
}

TEST(CodePage, CharLengthWalksDoubleByteCharactersWhole) {
    std::string_view text = "a\x95\x5C\x81";
    EXPECT_EQ(platform::GbkCharLength(text, 0), 1u);
    EXPECT_EQ(platform::GbkCharLength(text, 1), 2u);
    EXPECT_EQ(platform::GbkCharLength(text, 3), 1u); // lead byte at the end stands alone
    EXPECT_EQ(platform::GbkCharLength("\x81\x7F", 0), 1u);
}

} // namespace
