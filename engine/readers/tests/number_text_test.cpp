/*
 * Checks that the leading-number parsers behave like atol and atof, with a fallback for blank text
 * and clamping on overflow, and that the six-decimal and long formatters give fixed text. It then
 * checks that numbers in XML attributes and INI values still read and write with a decimal point
 * while the process uses a comma-decimal locale.
 */
#include "engine/text/number_text.h"

#include "engine/readers/ini_file.h"
#include "engine/readers/xml_reader.h"
#include "engine/testing/comma_locale.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>

namespace engine {
namespace {

TEST(NumberText, LeadingNumbersLikeAtolAndAtof) {
    // Text with no digits gives 0, while empty or whitespace-only text gives the fallback 99;
    // values beyond the range of long clamp to LONG_MAX or LONG_MIN.
    struct LongCase {
        const char* text;
        long expected;
    } longs[] = {{"12abc", 12},
                 {"  -5", -5},
                 {"+7", 7},
                 {"abc", 0},
                 {"", 99},
                 {" \t", 99},
                 {"99999999999999999999999", LONG_MAX},
                 {"-99999999999999999999999", LONG_MIN},
                 {"-9223372036854775808", LONG_MIN}};
    for (const auto& c : longs) {
        EXPECT_EQ(ParseLeadingLong(c.text, 99), c.expected) << '"' << c.text << '"';
    }

    struct DoubleCase {
        const char* text;
        double expected;
    } doubles[] = {{"2.5kg", 2.5}, {" -0.125", -0.125}, {"1e3", 1000}, {"x", 0}, {"", 9}};
    for (const auto& c : doubles) {
        EXPECT_DOUBLE_EQ(ParseLeadingDouble(c.text, 9), c.expected) << '"' << c.text << '"';
    }

    EXPECT_EQ(FormatFixed6(0.5), "0.500000");
    // The tiny fraction rounds away at six decimals, which leaves exactly six zeros.
    EXPECT_EQ(FormatFixed6(-1234.0000004), "-1234.000000");
    EXPECT_EQ(FormatLong(LONG_MIN), "-9223372036854775808");
}

// GTK sets LC_NUMERIC from the desktop's locale; documents must read and write the same.
TEST(NumberText, DocumentsIgnoreACommaDecimalLocale) {
    test::CommaDecimalLocale locale;
    if (!locale.active()) {
        GTEST_SKIP() << "no comma-decimal locale can be made here";
    }

    // Under a comma locale, locale-following parsing would stop at the point and read 0, and
    // formatting would print a comma.
    EXPECT_DOUBLE_EQ(ParseLeadingDouble("0.75", 0), 0.75);
    EXPECT_EQ(FormatFixed6(2.5), "2.500000");

    auto reader = CreateXmlReader();
    const char xml[] = "<a Alpha=\"0.75\"/>";
    XmlElement root = reader->ParseXml(xml, std::strlen(xml), 0);
    ASSERT_NE(root, nullptr);
    EXPECT_DOUBLE_EQ(reader->GetAttributeFloat(root, "alpha", 1), 0.75);

    auto ini = CreateIniFile();
    const char text[] = "[Sound]\nVolume=0.25\n";
    ASSERT_TRUE(ini->ParseIni(text, std::strlen(text), 0));
    EXPECT_DOUBLE_EQ(ini->GetIniFloat("Sound", "Volume", 1), 0.25);
    // The value written back takes the same six-decimal, point-separated form that FormatFixed6
    // gives.
    ASSERT_TRUE(ini->SetIniFloat("Sound", "Volume", 0.5));
    EXPECT_EQ(ini->GetIniValue("Sound", "Volume", ""), "0.500000");
}

} // namespace
} // namespace engine
