/*
 * Checks how a launch command is formed from folder, keyword and ticket, and which keywords and
 * tickets are accepted. A keyword must be letters, digits or underscores, at most 64 of them; a
 * ticket must be 1 to 32 printable ASCII bytes with no space.
 */
#include "game_launch/launch_command.h"

#include <gtest/gtest.h>

#include <array>

namespace {

TEST(LaunchCommand, IsTheKeywordProgramWithTheTicketAsItsOnlyArgument) {
    auto command = game_launch::MakeLaunchCommand("/opt/lobby/Lobby/", "wuziqi", "T0K;E$N");
    EXPECT_EQ(command.program, "/opt/lobby/Lobby/Games/wuziqi/wuziqi");
    // The ticket stays one argument exactly as written, shell characters included.
    EXPECT_EQ(command.arguments, std::vector<std::string>{"T0K;E$N"});
    // A folder without a trailing separator gets one, so both forms give a single '/'.
    EXPECT_EQ(game_launch::MakeLaunchCommand("/p", "x", "t").program, "/p/Games/x/x");
    // MakeLaunchCommandIn takes the games folder itself, so "Games" is not added.
    EXPECT_EQ(game_launch::MakeLaunchCommandIn("/tmp/games/", "x", "t").program, "/tmp/games/x/x");
}

TEST(LaunchCommand, KeywordsThatAreNotPlainNamesAreRefused) {
    struct Case {
        const char* keyword;
        bool plain;
    };
    const Case cases[] = {
        {"wuziqi", true},        {"Game_2", true},    {"", false},        {"..", false},
        {"../../bin/sh", false}, {"a/b", false},      {".hidden", false}, {"wu-zi", false},
        {"wu ziqi", false},      {"\xCE\xE5", false}, {"x\n", false},     {"lianliankan", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(game_launch::IsPlainKeyword(c.keyword), c.plain) << '"' << c.keyword << '"';
    }
    EXPECT_FALSE(game_launch::IsPlainKeyword(std::string(65, 'a')));
    EXPECT_TRUE(game_launch::IsPlainKeyword(std::string(64, 'a')));
}

TEST(LaunchCommand, TicketsThatAreNotPrintableTextAreRefused) {
    struct Case {
        std::string ticket;
        bool printable;
    };
    const Case cases[] = {
        {"0123456789ABCDEF0123456789abcdef", true},
        {"a;b|c`d$e", true},
        {"", false},
        {"two words", false},
        {"line\n", false},
        {std::string("nul\0in", 6), false},
        {"\x01", false},
        {"\x7F", false},
        {"\xB0\xA1", false},
        {std::string(33, 'x'), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(game_launch::IsPrintableTicket(c.ticket), c.printable) << '"' << c.ticket << '"';
    }
}

TEST(LaunchCommand, AnUnterminatedTicketFieldStillGivesATerminatedText) {
    std::array<std::uint8_t, 32> field;
    field.fill('k');
    // With no zero byte in the field, all 32 bytes become the ticket.
    EXPECT_EQ(game_launch::TicketFromField(field), std::string(32, 'k'));
    field[5] = 0;
    // The first zero ends the ticket: five 'k's.
    EXPECT_EQ(game_launch::TicketFromField(field), "kkkkk");
}

} // namespace
