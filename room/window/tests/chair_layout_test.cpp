/*
 * Checks how chair layouts are read: single points from text, whole layouts from INI text, seat
 * counts and sizes kept within bounds, and files found under config. It also checks the shipped
 * layouts against the skin's picture sizes, so that the start button meets no seat piece.
 */
#include "room/window/chair_layout.h"

#include "engine/readers/ini_file.h"
#include "engine/testing/scratch_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace room::window {
namespace {

ChairLayout Parse(const std::string& text) {
    engine::IniFile ini;
    // The INI text must parse, or the layout under test would be read from an empty file.
    EXPECT_TRUE(ini.ParseIni(text.data(), text.size(), 0));
    return ParseChairLayout(ini);
}

TEST(ChairLayout, ValuesAreTwoDecimalNumbersAndGarbageReadsZero) {
    struct Case {
        const char* text;
        engine::Point point;
    } cases[] = {
        {"12,34", {12, 34}},   {"12,34,", {12, 34}},
        {"", {0, 0}},          {"abc,def", {0, 0}},
        {"7", {7, 0}},         {"-5,9x", {-5, 9}},
        {"0x10,010", {0, 10}}, {" 3, 4", {3, 4}},
        {",8", {0, 8}},        {"99999999999,-99999999999", {16384, -16384}},
    };
    // The cases show that only decimal digits count: 0x10 stops after its 0, 010 reads 10, a lone
    // value leaves y at 0, and out-of-range numbers end at 16384 or -16384.
    for (const Case& c : cases) {
        EXPECT_EQ(ParseLayoutPoint(c.text), c.point) << c.text;
    }
}

TEST(ChairLayout, MissingValuesAreZeroAndEverySeatIsRead) {
    const ChairLayout layout = Parse("[Desk]\nRectangle=200,150\nDeskPos=20,30\nSeatCnt=2\n"
                                     "[SEAT0]\nSeat=1,2\nHead=3,4\nName=5,6\nWait=7,8\n"
                                     "Ready=9,10\nPlay=11,12\n[SEAT1]\nSeat=50,60\n");
    EXPECT_EQ(layout.size, (engine::Size{200, 150}));
    EXPECT_EQ(layout.desk, (engine::Point{20, 30}));
    // Values absent from the file, here the desk's play point and case size, read as zero.
    EXPECT_EQ(layout.play, (engine::Point{0, 0}));
    EXPECT_EQ(layout.case_size, (engine::Size{0, 0}));
    ASSERT_EQ(layout.seat_count, 2);
    EXPECT_EQ(layout.seats[0].seat, (engine::Point{1, 2}));
    EXPECT_EQ(layout.seats[0].head, (engine::Point{3, 4}));
    EXPECT_EQ(layout.seats[0].name, (engine::Point{5, 6}));
    EXPECT_EQ(layout.seats[0].wait, (engine::Point{7, 8}));
    EXPECT_EQ(layout.seats[0].ready, (engine::Point{9, 10}));
    EXPECT_EQ(layout.seats[0].play, (engine::Point{11, 12}));
    EXPECT_EQ(layout.seats[1].seat, (engine::Point{50, 60}));
    // A seat section with only Seat given leaves its other points at zero.
    EXPECT_EQ(layout.seats[1].head, (engine::Point{0, 0}));
}

TEST(ChairLayout, SeatCountIsKeptWithinWhatATableHolds) {
    struct Case {
        const char* value;
        int seats;
    } cases[] = {{"0", 0}, {"4", 4}, {"7", 7}, {"8", 7}, {"200", 7}, {"-3", 0}, {"many", 0}};
    // These cases keep seat counts within 0..7, with non-numbers reading 0.
    for (const Case& c : cases) {
        EXPECT_EQ(Parse(std::string("[Desk]\nSeatCnt=") + c.value + "\n").seat_count, c.seats)
            << c.value;
    }
    // A negative size would turn the grid's arithmetic upside down.
    EXPECT_EQ(Parse("[Desk]\nRectangle=-20,-1\n").size, (engine::Size{0, 0}));
}

TEST(ChairLayout, FilesAreFoundUnderConfigIgnoringCaseAndMissingOnesAreZero) {
    engine::test::ScratchFolder folder;
    std::filesystem::create_directories(folder.path() / "config");
    // The upper-case INI extension is still found, and the number in the file name picks slot 3;
    // slot 2 has no file and stays zero.
    std::ofstream(folder.path() / "config" / "chair3.INI")
        << "[Desk]\nRectangle=90,80\nSeatCnt=3\n";
    const ChairLayouts layouts = LoadChairLayouts(folder.slash());
    EXPECT_EQ(layouts[3].size, (engine::Size{90, 80}));
    EXPECT_EQ(layouts[3].seat_count, 3);
    EXPECT_EQ(layouts[2].size, (engine::Size{0, 0}));
    EXPECT_EQ(layouts[2].seat_count, 0);
}

// Whether the two boxes share a pixel; unlike engine::Overlaps, an empty box counts.
bool Meets(const engine::Rect& a, const engine::Rect& b) {
    // Strict comparisons mean boxes touching only at an edge do not meet.
    return a.x < b.Right() && b.x < a.Right() && a.y < b.Bottom() && b.y < a.Bottom();
}

// The size a skin picture is drawn at, from its source drawing; `frames` side by side.
engine::Rect SkinSize(const std::string& file, int frames = 1) {
    std::ifstream in(std::string(LOBBY_SOURCE_DIR) + "/skin/zarnet/" + file);
    std::stringstream text;
    text << in.rdbuf();
    std::smatch m;
    const std::string svg = text.str();
    // Only the first svg tag's width and height attributes are read, in that order and as whole
    // numbers.
    static const std::regex size(R"re(<svg[^>]*width="([0-9]+)"[^>]*height="([0-9]+)")re");
    EXPECT_TRUE(std::regex_search(svg, m, size)) << file;
    // With no match an empty box is returned; for the button, the ASSERT_GT below then stops the
    // test.
    return m.empty() ? engine::Rect{}
                     : engine::Rect{0, 0, std::stoi(m[1]) / frames, std::stoi(m[2])};
}

engine::Rect At(engine::Point p, const engine::Rect& size) {
    return {p.x, p.y, size.width, size.height};
}

TEST(ChairLayout, TheShippedStartButtonCoversNoPartOfAnySeat) {
    const engine::Rect button = SkinSize("start_button.svg", 4);
    const engine::Rect seat = SkinSize("seat.svg");
    const engine::Rect avatar = SkinSize("face_default.svg");
    const engine::Rect wait = SkinSize("wait.svg");
    const engine::Rect ready = SkinSize("ready.svg");
    // Nickname text is taken as a 100 by 15 box at the name point.
    const engine::Rect nickname{0, 0, 100, 15};
    ASSERT_GT(button.width, 0);
    const ChairLayouts layouts = LoadChairLayouts(std::string(LOBBY_SOURCE_DIR) + "/room/data/");
    // Every shipped layout file from 1 seat on is checked; seat counts over kMostSeats are
    // expected to be cut to it.
    for (int seats = 1; seats < kLayoutFileCount; ++seats) {
        const ChairLayout& layout = layouts[static_cast<std::size_t>(seats)];
        SCOPED_TRACE("Chair" + std::to_string(seats) + ".ini");
        ASSERT_EQ(layout.seat_count, std::min<int>(seats, kMostSeats));
        const engine::Rect start = At(layout.start_button, button);
        // The start button must lie wholly inside the table's rectangle.
        EXPECT_TRUE(start.x >= 0 && start.y >= 0 && start.x + start.width <= layout.size.width &&
                    start.y + start.height <= layout.size.height);
        for (int i = 0; i < layout.seat_count; ++i) {
            const SeatLayout& s = layout.seats[static_cast<std::size_t>(i)];
            for (const engine::Rect& piece :
                 {At(s.seat, seat), At(s.head, avatar), At(s.wait, wait), At(s.ready, ready),
                  At(s.name, nickname)}) {
                EXPECT_FALSE(Meets(start, piece))
                    << "seat " << i << " piece at " << piece.x << "," << piece.y;
            }
        }
    }
}

} // namespace
} // namespace room::window
