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

struct Box {
    int x = 0, y = 0, width = 0, height = 0;
    bool Meets(const Box& o) const {
        return x < o.x + o.width && o.x < x + width && y < o.y + o.height && o.y < y + height;
    }
};

// The size a skin picture is drawn at, from its source drawing; `frames` side by side.
Box SkinSize(const std::string& file, int frames = 1) {
    std::ifstream in(std::string(LOBBY_SOURCE_DIR) + "/skin/zarnet/" + file);
    std::stringstream text;
    text << in.rdbuf();
    std::smatch m;
    const std::string svg = text.str();
    static const std::regex size(R"re(<svg[^>]*width="([0-9]+)"[^>]*height="([0-9]+)")re");
    EXPECT_TRUE(std::regex_search(svg, m, size)) << file;
    return m.empty() ? Box{} : Box{0, 0, std::stoi(m[1]) / frames, std::stoi(m[2])};
}

Box At(LayoutPoint p, Box size) {
    return {p.x, p.y, size.width, size.height};
}

TEST(ChairLayout, TheShippedStartButtonCoversNoPartOfAnySeat) {
    const Box button = SkinSize("start_button.svg", 4);
    const Box seat = SkinSize("seat.svg");
    const Box avatar = SkinSize("face_default.svg");
    const Box wait = SkinSize("wait.svg");
    const Box ready = SkinSize("ready.svg");
    const Box nickname{0, 0, 100, 15};
    ASSERT_GT(button.width, 0);
    const ChairLayouts layouts = LoadChairLayouts(std::string(LOBBY_SOURCE_DIR) + "/room/data/");
    for (int seats = 1; seats < kLayoutFileCount; ++seats) {
        const ChairLayout& layout = layouts[static_cast<std::size_t>(seats)];
        SCOPED_TRACE("Chair" + std::to_string(seats) + ".ini");
        ASSERT_EQ(layout.seatCount, std::min<int>(seats, kMostSeats));
        const Box start = At(layout.startButton, button);
        EXPECT_TRUE(start.x >= 0 && start.y >= 0 && start.x + start.width <= layout.size.x &&
                    start.y + start.height <= layout.size.y);
        for (int i = 0; i < layout.seatCount; ++i) {
            const SeatLayout& s = layout.seats[static_cast<std::size_t>(i)];
            for (const Box& piece : {At(s.seat, seat), At(s.head, avatar), At(s.wait, wait),
                                     At(s.ready, ready), At(s.name, nickname)}) {
                EXPECT_FALSE(start.Meets(piece))
                    << "seat " << i << " piece at " << piece.x << "," << piece.y;
            }
        }
    }
}

} // namespace
} // namespace room::window
