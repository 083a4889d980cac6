/*
 * Tests packing version texts into one integer, and building the hardware code. The code starts
 * with the vendor byte for one processor or the processor count for several. Three register values
 * follow as eight lowercase hex digits each, then a 16-character disk serial that is right-aligned
 * with spaces, cut to its last 16, or all '0' when absent, for 41 characters in all.
 */
#include "login_panel/hardware_code.h"
#include "login_panel/version_number.h"

#include <gtest/gtest.h>

using login_panel::HardwareCode;
using login_panel::HardwareFacts;
using login_panel::VersionNumber;

TEST(VersionNumber, PacksValidTextsAndRefusesOutOfRangeParts) {
    struct Case {
        const char* text;
        int32_t expected;
    };
    const Case cases[] = {
        {"2.2010.1.15", 0x008FB42F},
        {"2,2010,1,15", 0x008FB42F},
        {"0.2000.1.1", (2000 << 9) | (1 << 5) | 1},
        {"3.8191.12.31", (3 << 22) | (8191 << 9) | (12 << 5) | 31},
        {"4.2010.1.15", 0},
        {"2.1999.1.1", 0},
        {"2.2010.13.1", 0},
        {"2.2010.1.32", 0},
        {"2.2010.0.1", 0},
        {"2.2010.1", 0},
        {"", 0},
        {"2.2010.1.x", 0},
        {"-1.2010.1.1", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VersionNumber(c.text), c.expected) << c.text;
    }
    // The default text packs to 9417775, which is the same 0x8FB42F.
    EXPECT_EQ(VersionNumber(login_panel::kDefaultVersionText), 9417775);
}

TEST(HardwareCode, OneProcessorLeadsWithTheVendorByteAndPadsAShortSerial) {
    HardwareFacts facts;
    facts.processor_count = 1;
    facts.vendor_ebx = 0x756E6547; // "Genu"
    facts.leaf1_edx = 0xBFEBFBFF;
    facts.leaf1_eax = 0x000306A9;
    facts.leaf3_edx = 0;
    facts.disk_serial = "WD12345678"; // ten characters: six spaces before it
    EXPECT_EQ(HardwareCode(facts), "Gbfebfbff000306a900000000      WD12345678");
    EXPECT_EQ(HardwareCode(facts).size(), login_panel::kHardwareCodeLength);
}

TEST(HardwareCode, SeveralProcessorsAndNoSerial) {
    HardwareFacts facts;
    facts.processor_count = 4;
    facts.leaf1_edx = 1;
    facts.leaf1_eax = 2;
    facts.leaf3_edx = 3;
    EXPECT_EQ(HardwareCode(facts), "4000000010000000200000003" + std::string(16, '0'));
}

TEST(HardwareCode, LongSerialKeepsItsLastSixteenCharacters) {
    HardwareFacts facts;
    facts.processor_count = 2;
    facts.disk_serial = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::string code = HardwareCode(facts);
    // Characters from 25 on are the serial, after the leading character and three eight-digit hex
    // values.
    EXPECT_EQ(code.substr(25), "KLMNOPQRSTUVWXYZ");
    EXPECT_EQ(code[0], '2');
}
