/*
 * Draws one table with DrawTable into a 100 x 80 painter, using solid-colour art. The result is
 * reduced to an 8 x 6 grid of letters, one per 10-pixel block, and compared with golden rows.
 * Chair layouts come from INI text through ParseChairLayout. TableShown and its SeatShown entries
 * say which seats are taken and in what state. Other tests cover the cut nickname, the avatar
 * resource names and files, and the seat hit test.
 */
#include "room/window/table_drawing.h"

#include "engine/graphics/painter.h"
#include "engine/readers/ini_file.h"
#include "engine/resources/texture.h"
#include "room/core/room_messages.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace room::window {
namespace {

// Tables are drawn from plain one-colour pictures on a 10-pixel grid, so each 10 x 10
// block of the result shows one piece; the golden images below are those blocks, one
// character each, read at the blocks' centres.
constexpr std::uint32_t kBlack = 0xFF000000;
// Each art colour maps to one letter. A colour not in this map reads as '?', so blended pixels or
// text landing on a block centre would show up.
const std::map<std::uint32_t, char> kLegend = {
    {kBlack, '.'},     {0xFF204080, 'D'}, {0xFFE02020, 'P'}, {0xFF808080, 'L'},
    {0xFF30C030, 'S'}, {0xFFFFA000, 'W'}, {0xFF00E0E0, 'R'}, {0xFF8000FF, 'A'},
};

// Fills a new texture row by row with one ARGB colour.
std::unique_ptr<engine::Texture> Solid(int w, int h, std::uint32_t colour) {
    auto t = engine::Texture::Create(w, h);
    for (int y = 0; y < h; ++y) {
        std::fill_n(t->Row(y), w, colour);
    }
    return t;
}

struct Art {
    // The desk is 60 x 40, six blocks wide and four high; the play marker covers two blocks and
    // every other piece covers one.
    std::unique_ptr<engine::Texture> desk = Solid(60, 40, 0xFF204080);
    std::unique_ptr<engine::Texture> play = Solid(20, 10, 0xFFE02020);
    std::unique_ptr<engine::Texture> lock = Solid(10, 10, 0xFF808080);
    std::unique_ptr<engine::Texture> seat = Solid(10, 10, 0xFF30C030);
    std::unique_ptr<engine::Texture> wait = Solid(10, 10, 0xFFFFA000);
    std::unique_ptr<engine::Texture> ready = Solid(10, 10, 0xFF00E0E0);
    std::unique_ptr<engine::Texture> avatar = Solid(10, 10, 0xFF8000FF);

    static engine::FrameSource Frame(const engine::Texture& t) {
        return {&t, 0, 0, t.Width(), t.Height(), 255};
    }
    // Returns the pieces in the order desk, play, lock, seat, wait, ready. The avatar is not part
    // of it; each seat carries its own avatar frame.
    TableArt Table() const {
        return {Frame(*desk), Frame(*play), Frame(*lock),
                Frame(*seat), Frame(*wait), Frame(*ready)};
    }
};

ChairLayout Layout(const std::string& text) {
    engine::IniFile ini;
    // EXPECT rather than ASSERT, so a layout that fails to parse still returns and the golden
    // comparison shows what was drawn.
    EXPECT_TRUE(ini.ParseIni(text.data(), text.size(), 0));
    return ParseChairLayout(ini);
}

// The table number goes below the sampled rows (y 60), so text never meets a block centre.
const char* kDesk = "[Desk]\nRectangle=80,60\nDeskPos=10,10\nPlayPos=30,20\nLockPos=30,40\n"
                    "NumPos=20,62\n";

// Clears to black, draws the table at the origin, then samples each block at its centre (bx * 10 +
// 5, by * 10 + 5). The six rows cover y 0 to 59, so names and the number drawn lower never appear.
std::vector<std::string> Render(const ChairLayout& layout, const TableShown& table,
                                const Art& art) {
    engine::Painter painter;
    EXPECT_TRUE(painter.Init(100, 80));
    painter.BeginScene();
    painter.FillRect(nullptr, {0, 0, 100, 80}, kBlack);
    DrawTable(painter, nullptr, 0, 0, layout, art.Table(), table);
    painter.EndScene(false);
    const engine::Texture& px = painter.BackBuffer()->Pixels();
    std::vector<std::string> rows;
    for (int by = 0; by < 6; ++by) {
        std::string row;
        for (int bx = 0; bx < 8; ++bx) {
            auto it = kLegend.find(px.At(bx * 10 + 5, by * 10 + 5));
            row += it == kLegend.end() ? '?' : it->second;
        }
        rows.push_back(row);
    }
    return rows;
}

// A taken seat in the given state, with a nickname and the shared avatar frame.
SeatShown Seated(std::int16_t state, const Art& art, const char* name = "p") {
    SeatShown seat;
    seat.occupied = true;
    seat.state = state;
    seat.nickname = platform::GbkText::FromBytes(name);
    seat.avatar = Art::Frame(*art.avatar);
    return seat;
}

TEST(TableDrawing, TwoSeatsOneWaitingPlayer) {
    Art art;
    const ChairLayout layout =
        Layout(std::string(kDesk) + "SeatCnt=2\n[SEAT0]\nSeat=0,20\nHead=0,30\nWait=0,0\n"
                                    "Ready=0,50\nName=0,70\n[SEAT1]\nSeat=70,20\nHead=70,30\n"
                                    "Wait=70,0\nReady=70,50\nName=50,70\n");
    TableShown table;
    table.number = 1;
    table.seats = 2;
    table.seat[0] = Seated(US_READY, art);
    // The US_READY seat 0 shows the Wait picture at its Wait position (top left), and no Ready
    // picture appears at y 50. Empty seat 1 still shows its seat at x 70 but no avatar.
    const std::vector<std::string> golden = {
        "W.......", //
        ".DDDDDD.", //
        "SDDDDDDS", //
        "ADDDDDD.", //
        ".DDDDDD.", //
        "........",
    };
    EXPECT_EQ(Render(layout, table, art), golden);
}

TEST(TableDrawing, ThreeSeatsPlayingTable) {
    Art art;
    const ChairLayout layout =
        Layout(std::string(kDesk) + "SeatCnt=3\n[SEAT0]\nSeat=0,20\nHead=0,30\nReady=0,50\n"
                                    "Wait=0,0\n[SEAT1]\nSeat=70,20\nHead=70,30\nReady=70,50\n"
                                    "Wait=70,0\n[SEAT2]\nSeat=40,0\nHead=30,0\nReady=50,0\n"
                                    "Wait=20,0\n");
    TableShown table;
    table.number = 2;
    table.state = DS_GAME;
    table.seats = 3;
    table.seat[0] = Seated(US_GAMING, art);
    table.seat[1] = Seated(US_SITDOWN, art);
    table.seat[2] = Seated(US_GAMING, art);
    // On a DS_GAME table the play marker fills blocks 3 and 4 of row 2. Each US_GAMING seat shows
    // its Ready picture: seat 0 at 0,50 and seat 2 at 50,0. The US_SITDOWN seat shows neither Wait
    // nor Ready.
    const std::vector<std::string> golden = {
        "...ASR..", //
        ".DDDDDD.", //
        "SDDPPDDS", //
        "ADDDDDDA", //
        ".DDDDDD.", //
        "R.......",
    };
    EXPECT_EQ(Render(layout, table, art), golden);
}

TEST(TableDrawing, FourSeatsLockedWithAShortTableRecord) {
    Art art;
    const ChairLayout layout =
        Layout(std::string(kDesk) + "SeatCnt=4\n[SEAT0]\nSeat=0,20\nHead=0,30\n[SEAT1]\n"
                                    "Seat=70,20\nHead=70,30\n[SEAT2]\nSeat=30,0\nHead=40,0\n"
                                    "[SEAT3]\nSeat=30,50\nHead=40,50\n");
    TableShown table;
    table.number = 3;
    table.locked = true;
    table.seats = 4;
    // Seat 1 is ready but its section has no Wait key, so its Wait picture lands at 0,0.
    table.seat[1] = Seated(US_READY, art); // Wait is 0,0 for every seat here
    table.seat[3] = Seated(US_STAND, art);
    // The lock shows at LockPos 30,40 (row 4, column 3). Empty seats 0 and 2 show only their seat
    // picture, and US_STAND seat 3 gets no Wait or Ready picture.
    const std::vector<std::string> golden = {
        "W..S....", //
        ".DDDDDD.", //
        "SDDDDDDS", //
        ".DDDDDDA", //
        ".DDLDDD.", //
        "...SA...",
    };
    EXPECT_EQ(Render(layout, table, art), golden);
    // A table record with fewer seats than the layout draws only its own seats.
    table.seats = 2;
    // With seats = 2, seats 2 and 3 are not drawn, so their seat and avatar blocks in rows 0 and 5
    // stay black.
    EXPECT_EQ(Render(layout, table, art)[5], "........");
    EXPECT_EQ(Render(layout, table, art)[0], "W.......");
}

// Runs SeatNickname on raw GBK bytes and returns the bytes it keeps.
std::string Cut(std::string nickname) {
    return SeatNickname(platform::GbkText::FromBytes(std::move(nickname))).Bytes();
}

TEST(TableDrawing, NicknamesAreCutOnWholeCharacters) {
    // Ten bytes pass as they are; twelve are cut to the first eight bytes plus "...".
    EXPECT_EQ(Cut("abcdefghij"), "abcdefghij");
    EXPECT_EQ(Cut("abcdefghijkl"), "abcdefgh...");
    const std::string six = "\xC4\xE3\xBA\xC3\xC4\xE3\xBA\xC3\xC4\xE3\xBA\xC3"; // 你好你好你好
    EXPECT_EQ(Cut(six), six.substr(0, 8) + "...");
    // A double-byte character across the 7-byte mark is kept whole...
    EXPECT_EQ(Cut("abcdef\xC4\xE3xyzw"), "abcdef\xC4\xE3...");
    // ...and a lead byte without a trail byte counts as one byte.
    EXPECT_EQ(Cut("abcdef\xC4 yzwvu"), "abcdef\xC4 ...");
}

// A non-zero face is split into its high and low bytes (0x0203 gives 2 and 3) for both the
// resource name and the file path. With face 0 the sex picks the female or male picture, and any
// other sex value picks the default.
TEST(TableDrawing, AvatarSourcesByFaceAndSex) {
    struct Case {
        std::int32_t face;
        std::uint8_t sex;
        const char* name;
        const char* file;
    } cases[] = {
        {0x0203, '1', "HANDFACE.2-3", "FACE\\2\\3.PNG"},
        {0, '0', "HANDFACE.FEMALE", "FACE\\Female.PNG"},
        {0, '1', "HANDFACE.MALE", "FACE\\Male.PNG"},
        {0, 7, "HANDFACE.DEFAULT", "FACE\\default.PNG"},
    };
    for (const Case& c : cases) {
        const AvatarSource source = AvatarFor(c.face, c.sex);
        EXPECT_EQ(source.resource_name, c.name);
        EXPECT_EQ(source.file, c.file);
    }
}

// The layout has no desk art keys, and the seat pictures are 10 x 10. Seat 1 therefore covers x 70
// to 79 and y 20 to 29: y 29 hits it and y 30 misses.
TEST(TableDrawing, SeatHitTestUsesTheSeatPicture) {
    Art art;
    const ChairLayout layout =
        Layout("[Desk]\nSeatCnt=2\n[SEAT0]\nSeat=0,20\n[SEAT1]\nSeat=70,20\n");
    EXPECT_EQ(SeatAt(layout, art.Table(), 2, 5, 25), 0);
    EXPECT_EQ(SeatAt(layout, art.Table(), 2, 75, 29), 1);
    EXPECT_EQ(SeatAt(layout, art.Table(), 2, 75, 30), -1);
    // The seat count passed in is 1, so seat 1's area no longer counts.
    EXPECT_EQ(SeatAt(layout, art.Table(), 1, 75, 25), -1); // the table has one seat
}

} // namespace
} // namespace room::window
