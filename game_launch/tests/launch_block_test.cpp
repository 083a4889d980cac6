/*
 * Checks BuildLaunchBlock and ReadLaunchBlock against a hand-written 660-byte fixture, then checks
 * how overlong texts are cut and which blocks the reader refuses. The fixture and GomokuLaunch
 * describe the same launch, so building one must give the other byte for byte.
 */
#include "game_launch/launch_block.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

// Reads a fixture of "offset bytes... # comment" lines into a zeroed 660-byte block.
game_launch::LaunchBlock ReadFixture(const std::string& name) {
    game_launch::LaunchBlock block{};
    std::ifstream file(std::string(LOBBY_TEST_DATA_DIR) + "/" + name);
    EXPECT_TRUE(file) << name;
    std::string line;
    while (std::getline(file, line)) {
        // Everything after '#' is a comment; a line with no offset left is skipped.
        line = line.substr(0, line.find('#'));
        std::istringstream fields(line);
        std::size_t offset = 0;
        // The stream is new for each line, so the offset is read in decimal before std::hex
        // applies to the bytes.
        if (!(fields >> offset)) {
            continue;
        }
        unsigned byte = 0;
        while (fields >> std::hex >> byte) {
            // at() throws past byte 659, so a fixture overrunning the block fails the test.
            block.at(offset++) = static_cast<std::uint8_t>(byte);
        }
    }
    return block;
}

game_launch::LaunchData GomokuLaunch() {
    game_launch::LaunchData data;
    data.address = "127.0.0.1";
    data.port = "41234";
    data.room_number = 201;
    data.area_number = 1;
    data.number_id = 12345;
    data.ticket = "ABCD-1234=Z~";
    // The non-ASCII bytes are written as escapes, so the source file's encoding cannot change
    // them.
    data.game_name = "\xCE\xE5\xD7\xD3\xC6\xE5";
    data.room_name = "\xD7\xD4\xD3\xC9\xB7\xBF";
    return data;
}

TEST(LaunchBlock, MatchesTheHandWrittenBlock) {
    game_launch::LaunchBlock expected = ReadFixture("launch_block.txt");
    game_launch::LaunchBlock built = game_launch::BuildLaunchBlock(GomokuLaunch());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        ASSERT_EQ(built[i], expected[i]) << "at offset " << i;
    }
}

TEST(LaunchBlock, TheClientReadsBackTheHandWrittenBlock) {
    game_launch::LaunchBlock fixture = ReadFixture("launch_block.txt");
    auto data = game_launch::ReadLaunchBlock(fixture);
    ASSERT_TRUE(data);
    game_launch::LaunchData expected = GomokuLaunch();
    EXPECT_EQ(data->address, expected.address);
    EXPECT_EQ(data->port, expected.port);
    EXPECT_EQ(data->room_number, 201);
    EXPECT_EQ(data->area_number, 1);
    EXPECT_EQ(data->number_id, 12345);
    EXPECT_EQ(data->ticket, expected.ticket);
    EXPECT_EQ(data->game_name, expected.game_name);
    EXPECT_EQ(data->room_name, expected.room_name);
}

TEST(LaunchBlock, OverlongTextsAreCutAndStayTerminated) {
    game_launch::LaunchData data;
    data.address = std::string(40, 'a');
    data.ticket = std::string(80, 't');
    data.room_name = std::string(300, 'r');
    game_launch::LaunchBlock block = game_launch::BuildLaunchBlock(data);
    // The address field starts at 8 and holds 32 bytes: 31 characters are kept and byte 31 stays
    // the terminator.
    EXPECT_EQ(block[8 + 30], 'a');
    EXPECT_EQ(block[8 + 31], 0);
    // The ticket field starts at 84 and holds 64 bytes: byte 63 is the terminator.
    EXPECT_EQ(block[84 + 62], 't');
    EXPECT_EQ(block[84 + 63], 0);
    // The room name field ends at byte 659, the block's last byte, which stays zero.
    EXPECT_EQ(block[659], 0);
    auto read = game_launch::ReadLaunchBlock(block);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->address.size(), 31u);
    EXPECT_EQ(read->room_name.size(), 127u);
}

TEST(LaunchBlock, TheReaderRefusesShortOrForeignBlocksAndBoundsUnterminatedTexts) {
    game_launch::LaunchBlock block = ReadFixture("launch_block.txt");
    // A 659-byte span, one byte short, is refused.
    EXPECT_FALSE(game_launch::ReadLaunchBlock(std::span(block).first(659)));
    // A first byte other than the fixture's 0x94 makes the reader refuse the block.
    block[0] = 0x95;
    EXPECT_FALSE(game_launch::ReadLaunchBlock(block));
    block[0] = 0x94;
    // Fills the 128-byte room name field from 532 to the end with no terminator; the reader stops
    // at the field's end.
    std::fill(block.begin() + 532, block.end(), 'x');
    auto read = game_launch::ReadLaunchBlock(block);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->room_name, std::string(128, 'x'));
}

} // namespace
