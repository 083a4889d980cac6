/*
 * Checks LeadingDecimal. It skips leading blanks, reads an optional sign and then digits, and
 * stops at the first other character. Text with no digits reads as 0, and values past the signed
 * 64-bit range clamp to INT64_MAX or INT64_MIN.
 */
#include "room/core/decimal_text.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace room {
namespace {

TEST(LeadingDecimal, ReadsBlanksSignAndDigitsUpToTheFirstOtherCharacter) {
    EXPECT_EQ(LeadingDecimal(" \t-42x7"), -42);
    EXPECT_EQ(LeadingDecimal("+15 "), 15);
    EXPECT_EQ(LeadingDecimal("007"), 7);
}

TEST(LeadingDecimal, TextWithoutDigitsReadsZero) {
    EXPECT_EQ(LeadingDecimal(""), 0);
    EXPECT_EQ(LeadingDecimal("  "), 0);
    EXPECT_EQ(LeadingDecimal("-"), 0);
    EXPECT_EQ(LeadingDecimal("abc12"), 0);
}

TEST(LeadingDecimal, SaturatesPastTheSixtyFourBitRange) {
    EXPECT_EQ(LeadingDecimal("9223372036854775807"), INT64_MAX);
    EXPECT_EQ(LeadingDecimal("99999999999999999999"), INT64_MAX);
    EXPECT_EQ(LeadingDecimal("-9223372036854775808"), INT64_MIN);
    EXPECT_EQ(LeadingDecimal("-99999999999999999999"), INT64_MIN);
}

} // namespace
} // namespace room
