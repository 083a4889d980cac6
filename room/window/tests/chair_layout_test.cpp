#include "room/window/chair_layout.h"

#include "engine/readers/ini_file.h"
#include "engine/testing/scratch_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace room::window {
namespace {

ChairLayout Parse(const std::string& text) {
    engine::IniFile ini;
    EXPECT_TRUE(ini.ParseIni(text.data(), text.size(), 0));
    return ParseChairLayout(ini);
}

TEST(ChairLayout, ValuesAreTwoDecimalNumbersAndGarbageReadsZero) {
    struct Case {
        const char* text;
        LayoutPoint point;
    } cases[] = {
        {"12,34", {12, 34}},   {"12,34,", {12, 34}},
        {"", {0, 0}},          {"abc,def", {0, 0}},
        {"7", {7, 0}},         {"-5,9x", {-5, 9}},
        {"0x10,010", {0, 10}}, {" 3, 4", {3, 4}},
        {",8", {0, 8}},        {"99999999999,-99999999999", {16384, -16384}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParseLayoutPoint(c.text), c.point) << c.text;
    }
}

TEST(ChairLayout, MissingValuesAreZeroAndEverySeatIsRead) {
    const ChairLayout layout = Parse("[Desk]\nRectangle=200,150\nDeskPos=20,30\nSeatCnt=2\n"
                                     "[SEAT0]\nSeat=1,2\nHead=3,4\nName=5,6\nWait=7,8\n"
                                     "Ready=9,10\nPlay=11,12\n[SEAT1]\nSeat=50,60\n");
    EXPECT_EQ(layout.size, (LayoutPoint{200, 150}));
    EXPECT_EQ(layout.desk, (LayoutPoint{20, 30}));
    EXPECT_EQ(layout.play, (LayoutPoint{0, 0}));
    EXPECT_EQ(layout.caseSize, (LayoutPoint{0, 0}));
    ASSERT_EQ(layout.seatCount, 2);
    EXPECT_EQ(layout.seats[0].seat, (LayoutPoint{1, 2}));
    EXPECT_EQ(layout.seats[0].head, (LayoutPoint{3, 4}));
    EXPECT_EQ(layout.seats[0].name, (LayoutPoint{5, 6}));
    EXPECT_EQ(layout.seats[0].wait, (LayoutPoint{7, 8}));
    EXPECT_EQ(layout.seats[0].ready, (LayoutPoint{9, 10}));
    EXPECT_EQ(layout.seats[0].play, (LayoutPoint{11, 12}));
    EXPECT_EQ(layout.seats[1].seat, (LayoutPoint{50, 60}));
    EXPECT_EQ(layout.seats[1].head, (LayoutPoint{0, 0}));
}

TEST(ChairLayout, SeatCountIsKeptWithinWhatATableHolds) {
    struct Case {
        const char* value;
        int seats;
    } cases[] = {{"0", 0}, {"4", 4}, {"7", 7}, {"8", 7}, {"200", 7}, {"-3", 0}, {"many", 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(Parse(std::string("[Desk]\nSeatCnt=") + c.value + "\n").seatCount, c.seats)
            << c.value;
    }
    // A negative size would turn the grid's arithmetic upside down.
    EXPECT_EQ(Parse("[Desk]\nRectangle=-20,-1\n").size, (LayoutPoint{0, 0}));
}

TEST(ChairLayout, FilesAreFoundUnderConfigIgnoringCaseAndMissingOnesAreZero) {
    engine::test::ScratchFolder folder;
    std::filesystem::create_directories(folder.path() / "config");
    std::ofstream(folder.path() / "config" / "chair3.INI")
        << "[Desk]\nRectangle=90,80\nSeatCnt=3\n";
    const ChairLayouts layouts = LoadChairLayouts(folder.slash());
    EXPECT_EQ(layouts[3].size, (LayoutPoint{90, 80}));
    EXPECT_EQ(layouts[3].seatCount, 3);
    EXPECT_EQ(layouts[2].size, (LayoutPoint{0, 0}));
    EXPECT_EQ(layouts[2].seatCount, 0);
}

} // namespace
} // namespace room::window
