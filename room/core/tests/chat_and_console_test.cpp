/*
 * Checks the room's text output: how received chat messages turn into shown lines with colours,
 * the fixed formats of tips, console output and notices, how several room logs share one file, and
 * the console's answers to its commands. Most cases call the real functions with fixed inputs and
 * compare exact strings and colours. The console test wires a RoomLink to a fake socket, a manual
 * clock and a fake window, so commands run without a server and the bytes the socket would send
 * can be counted.
 */
#include "platform/text/code_page.h"
#include "room/core/chat_lines.h"
#include "room/core/room_console.h"
#include "room/core/room_log.h"
#include "room/core/tests/room_test_harness.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

using namespace room;

// Each case gives a channel, a colour index and a text, with the expected shown text and ARGB
// value; an empty `shown` means ReceivedChatLine returns nothing. Per the cases, a chat prefix is
// stripped whatever its case, a prefix with nothing after it gives no line, channels 0, 1 and 5
// without a prefix give no line, and colour 99 falls back to opaque black.
TEST(ChatLines, ReceivedLinesByPrefixAndChannel) {
    struct Case {
        std::uint8_t channel;
        std::int32_t colour;
        std::string text;
        std::optional<std::string> shown;
        std::uint32_t argb;
    };
    const Case cases[] = {
        {0, 1, "chat:room:hello", "hello", 0xFFFF0000},
        {4, 1, "CHAT:SERVER:all", "all", 0xFF800000},
        {2, 0, "CHAT:ROOM:", std::nullopt, 0},
        {2, 2, "100% sure", "100% sure", 0xFF009600},
        {3, 7, "blue", "blue", 0xFF0000FF},
        {3, 12, "dark", "dark", 0xFFAA0000},
        {3, 99, "black", "black", 0xFF000000},
        {0, 1, "user", std::nullopt, 0},
        {1, 1, "table", std::nullopt, 0},
        {5, 1, "all", std::nullopt, 0},
        {2, 1, "", std::nullopt, 0},
    };
    for (const Case& c : cases) {
        // The 1 and 2 in the middle come back as AREAID:1 and NUMID:2 in the error text checked
        // below.
        ChatMessage message{c.channel, c.colour, 1, 2, c.text};
        auto line = ReceivedChatLine(message, nullptr);
        // ASSERT ends the test on a mismatch, so `*c.shown` is only read when both sides hold a
        // value.
        ASSERT_EQ(line.has_value(), c.shown.has_value()) << c.text;
        if (line) {
            EXPECT_EQ(line->text, *c.shown);
            EXPECT_EQ(line->argb, c.argb) << c.text;
        }
    }
    // Channel 6 gives no line but fills the error text, which prints the colour as eight hex
    // digits: 3 becomes 0x00000003.
    std::string error;
    EXPECT_FALSE(ReceivedChatLine(ChatMessage{6, 3, 1, 2, "bad"}, &error));
    EXPECT_EQ(error, "CHAT:ERROR,0x00000003,AREAID:1,NUMID:2,MSG:bad");
}

TEST(ChatLines, TipsConsoleAndNoticeFormats) {
    // A system tip puts a fixed bracketed title before the text and is always opaque red.
    EXPECT_EQ(SystemTip("hi").text, "【系统提示】hi");
    EXPECT_EQ(SystemTip("hi").argb, 0xFFFF0000u);
    // A full alpha byte is added to the RGB value: 0x000000FF becomes 0xFF0000FF, and the notice's
    // 0x123456 becomes 0xFF123456.
    EXPECT_EQ(ColouredTip(0x000000FF, "x").argb, 0xFF0000FFu);
    // Only hour, minute and second are set, and each is padded to two digits: 9, 5 and 7 print as
    // [09:05:07].
    std::tm time{};
    time.tm_hour = 9;
    time.tm_min = 5;
    time.tm_sec = 7;
    EXPECT_EQ(ConsoleOutput("STEP:STEP_NORMAL.", time).text, "[09:05:07]STEP:STEP_NORMAL.");
    EXPECT_EQ(NoticeLine("T", "body", 0x123456).text, "【T】body");
    EXPECT_EQ(NoticeLine("T", "body", 0x123456).argb, 0xFF123456u);
}

// Opening the first log empties text left by an earlier run. The second log, opened on the same
// path while the first is still open, adds to the file and does not empty it again.
TEST(RoomLog, RoomsOfOneProcessShareTheFileWithoutEmptyingIt) {
    const std::string path = ::testing::TempDir() + "/zarnet.log";
    {
        std::ofstream old(path);
        old << "from an earlier run\n";
    }
    {
        RoomLog first(path);
        first.Line("first room");
        {
            RoomLog second(path);
            second.Line("second room");
        }
        // A 5000-character line is stored as 4095 characters and a newline: the file holds 4095
        // x's before a newline and never a run of 4096.
        first.Line(std::string(5000, 'x'));
        first.Line("line\nforged");
    }
    std::ifstream in(path);
    std::stringstream all;
    all << in.rdbuf();
    const std::string text = all.str();
    EXPECT_EQ(text.find("from an earlier run"), std::string::npos);
    EXPECT_NE(text.find("[Line.0 "), std::string::npos);
    EXPECT_NE(text.find("] first room\n"), std::string::npos);
    EXPECT_NE(text.find("[Line.1 "), std::string::npos);
    EXPECT_NE(text.find("] second room\n"), std::string::npos);
    EXPECT_NE(text.find(std::string(4095, 'x') + "\n"), std::string::npos);
    EXPECT_EQ(text.find(std::string(4096, 'x')), std::string::npos);
    // Printable shows a newline as \x0A, so a message's text cannot start a new log line.
    EXPECT_EQ(Printable("a\nb"), "a\\x0Ab");
}

// Each console action is recorded in a field so the test can check it afterwards.
// ToggleTextConsole returns the new attached state.
class FakeWindow : public ConsoleWindow {
  public:
    void HideConsole() override { hidden = true; }
    bool ToggleTextConsole() override { return attached = !attached; }
    void ToggleDebug() override { debug = !debug; }
    void ClearChat() override { cleared = true; }
    void Locate(std::uint16_t table, std::uint8_t seat) override {
        located = std::to_string(table) + ":" + std::to_string(seat);
    }
    bool hidden = false, attached = false, debug = false, cleared = false;
    std::string located;
};

TEST(RoomConsole, Commands) {
    platform::ManualClock clock;
    room_test::FakeSocket socket;
    RoomEventQueue events;
    RoomLog log("");
    RoomLink link(socket, clock, events, log);
    FakeWindow window;
    RoomConsole console(link, window);
    // MORE and more switch the console log on and then off again, so the command is a toggle
    // whatever its case. STEP and CLOSE both print the closed step.
    EXPECT_EQ(console.Run("help").output, std::vector<std::string>{"COMMAND HELP:"});
    EXPECT_EQ(console.Run("MORE").output, std::vector<std::string>{"CONSOLE LOG: OPEN."});
    EXPECT_EQ(console.Run("more").output, std::vector<std::string>{"CONSOLE LOG: CLOSE."});
    EXPECT_EQ(console.Run("STEP").output, std::vector<std::string>{"STEP:STEP_CLOSE."});
    EXPECT_EQ(console.Run("CLOSE").output, std::vector<std::string>{"STEP:STEP_CLOSE."});
    // An empty nickname still counts as a run command but prints nothing.
    auto nickname = console.Run("FIND:NICKNAME:");
    EXPECT_TRUE(nickname.ran);
    EXPECT_TRUE(nickname.output.empty());
    // With no players or tables loaded, both lookups answer with their not-found text, ending in
    // the number that was asked for.
    EXPECT_EQ(console.Run("FIND:NUMBERID:5").output, std::vector<std::string>{"查无此人#5"});
    EXPECT_EQ(console.Run("FIND:DESK:3").output, std::vector<std::string>{"查无此桌#3"});
    EXPECT_EQ(console.Run("ONLINE").output, std::vector<std::string>{"当前房间在线人数:0"});
    // Not seated (nor connected): the start command sends nothing.
    const std::size_t sent = socket.raw.size();
    EXPECT_EQ(console.Run("start").output, std::vector<std::string>{"START: NOT SENT."});
    EXPECT_EQ(socket.raw.size(), sent);
    // An unknown command is reported as not run and prints the invalid-command line.
    auto invalid = console.Run("FLY");
    EXPECT_FALSE(invalid.ran);
    EXPECT_EQ(invalid.output, std::vector<std::string>{"INVALID COMMAND."});
    // QUIT reaches the window through HideConsole.
    console.Run("QUIT");
    EXPECT_TRUE(window.hidden);
}

} // namespace
