/*
 * Runs GameLauncher end to end against a fake client copied into a temporary program folder and
 * the real Shared.so. Each test launches, then checks the outcome, what the client wrote to
 * seen.txt, and whether the ticket's block still exists through shared_.Open. SetUp installs the
 * client, launcher() builds the launcher on first use, and TearDown lets any running client leave
 * before the launcher and the folder go.
 */
#include "game_launch/game_launcher.h"
#include "game_launch/launch_texts.h"
#include "platform/shared_memory.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

namespace fs = std::filesystem;
using game_launch::GameLauncher;
using game_launch::LaunchRequest;

// A program folder with the fake client installed as Games/<keyword>/<keyword>.
class GameLauncherTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The folder carries the process id, so concurrent runs do not share it; remove_all clears
        // anything left by an earlier run.
        folder_ = fs::temp_directory_path() / ("game_launch_test_" + std::to_string(getpid()));
        fs::remove_all(folder_);
        fs::create_directories(game_folder());
        // The keyword "testgame" resolves to Games/testgame/testgame, which is where the launcher
        // looks for the program.
        fs::copy_file(FAKE_GAME_CLIENT, game_folder() / "testgame");
    }
    void TearDown() override {
        // The fake client polls for "leave" for up to ten seconds, so writing it first lets a
        // running client end instead of holding the test.
        std::ofstream(game_folder() / "leave").put('\n');
        launcher_.reset();
        fs::remove_all(folder_);
    }

    fs::path game_folder() const { return folder_ / "Games" / "testgame"; }

    GameLauncher& launcher() {
        // Built lazily, so a test can replace it with its own launcher before any launch happens.
        if (!launcher_) {
            launcher_ = std::make_unique<GameLauncher>(folder_.string(), &shared_);
        }
        return *launcher_;
    }

    static LaunchRequest Request(std::int32_t room) {
        LaunchRequest request;
        request.keyword = "testgame";
        request.data.address = "127.0.0.1";
        request.data.port = "40001";
        request.data.room_number = room;
        // The process id in the ticket keeps block names apart between concurrent runs, because
        // the block is named after the ticket.
        request.data.ticket = "TICKET" + std::to_string(getpid());
        return request;
    }

    // What the client wrote, once it has written it.
    std::string Seen() {
        fs::path seen = game_folder() / "seen.txt";
        // Waits at most 500 × 10 ms = 5 s; the client renames a finished seen.txt.part into place,
        // so existence means the report is complete. A missing file gives an empty string.
        for (int i = 0; i < 500 && !fs::exists(seen); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::ifstream file(seen);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    void LetClientLeave() {
        std::ofstream(game_folder() / "leave").put('\n');
        // Polls ClientRunning with the same 5 s bound, so the launcher has noticed the exit before
        // the next check.
        for (int i = 0; i < 500 && launcher().ClientRunning(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    fs::path folder_;
    // Declared before launcher_, so it is destroyed after it: members go in reverse order, and no
    // block the launcher holds outlives its library.
    game_launch::SharedDataLibrary shared_{SHARED_DATA_FOLDER};
    std::unique_ptr<GameLauncher> launcher_;
};

TEST_F(GameLauncherTest, TheClientGetsTheTicketAloneAndReadsItsBlock) {
    ASSERT_TRUE(shared_.Loaded()) << shared_.Error();
    LaunchRequest request = Request(201);
    auto outcome = launcher().Launch(request);
    EXPECT_TRUE(outcome.started);
    EXPECT_TRUE(outcome.block_written);
    EXPECT_TRUE(outcome.tip.empty());
    EXPECT_EQ(launcher().debug_text(), request.data.ticket);
    // "arguments 1" shows the ticket was the only argument; the room and address came through the
    // block.
    EXPECT_EQ(Seen(), "arguments 1\nticket " + request.data.ticket +
                          "\nroom 201\naddress 127.0.0.1:40001\n");
    EXPECT_TRUE(launcher().ClientRunning());
    EXPECT_TRUE(launcher().ClientProcess());
}

TEST_F(GameLauncherTest, TheBlockIsRemovedOnceTheClientConnectsOrEnds) {
    LaunchRequest request = Request(7);
    ASSERT_TRUE(launcher().Launch(request).started);
    Seen();
    EXPECT_TRUE(shared_.Open(request.data.ticket));
    // Once the client connects, the launcher drops the block, so the name no longer opens.
    launcher().OnClientConnected();
    EXPECT_FALSE(shared_.Open(request.data.ticket));

    // Removing the old report makes Seen wait for the second client's own.
    fs::remove(game_folder() / "seen.txt");
    ASSERT_TRUE(launcher().Launch(request).started);
    Seen();
    EXPECT_TRUE(shared_.Open(request.data.ticket));
    LetClientLeave();
    EXPECT_FALSE(launcher().ClientRunning()) << "noticed by waiting on the process";
    EXPECT_FALSE(shared_.Open(request.data.ticket));
}

TEST_F(GameLauncherTest, ASecondLaunchEndsTheHandlesOfTheFirst) {
    ASSERT_TRUE(launcher().Launch(Request(1)).started);
    EXPECT_NE(Seen().find("room 1\n"), std::string::npos);
    pid_t first = *launcher().ClientProcess();

    fs::remove(game_folder() / "seen.txt");
    auto second = launcher().Launch(Request(2));
    EXPECT_TRUE(second.started);
    // The second block can only be created under the same ticket name if the first launch's handle
    // was closed.
    EXPECT_TRUE(second.block_written) << "the first block let go of the ticket's name";
    EXPECT_NE(Seen().find("room 2\n"), std::string::npos);
    EXPECT_NE(*launcher().ClientProcess(), first);
}

TEST_F(GameLauncherTest, DebugModeWritesTheBlockAndTheTicketButStartsNothing) {
    launcher().SetDebugMode(true);
    LaunchRequest request = Request(3);
    auto outcome = launcher().Launch(request);
    EXPECT_FALSE(outcome.started);
    EXPECT_TRUE(outcome.block_written);
    EXPECT_EQ(outcome.tip, game_launch::DebugModeTip());
    EXPECT_EQ(launcher().debug_text(), request.data.ticket);
    EXPECT_TRUE(launcher().ExpectingClient());
    EXPECT_FALSE(launcher().ClientProcess());
    // A short grace period, so a client started by mistake would have had time to write seen.txt.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(fs::exists(game_folder() / "seen.txt"));
    auto block = shared_.Open(request.data.ticket);
    ASSERT_TRUE(block);
    auto data = game_launch::ReadLaunchBlock(block.Bytes());
    ASSERT_TRUE(data);
    EXPECT_EQ(data->room_number, 3);
}

TEST_F(GameLauncherTest, HostileKeywordsAndTicketsStartNothingAndWriteNothing) {
    // Keywords that are not plain names and tickets that are empty, spaced, with control bytes,
    // longer than 32 bytes or above 0x7F.
    const std::pair<std::string, std::string> cases[] = {
        {"../testgame", "TICKET"},
        {"testgame/../testgame", "TICKET"},
        {"", "TICKET"},
        {"test game", "TICKET"},
        {"testgame", ""},
        {"testgame", "two words"},
        {"testgame", "ctl\x1b[2J"},
        {"testgame", std::string(33, 'T')},
        {"testgame", "\xB0\xA1\xB0\xA1"},
    };
    for (const auto& [keyword, ticket] : cases) {
        LaunchRequest request = Request(9);
        request.keyword = keyword;
        request.data.ticket = ticket;
        auto outcome = launcher().Launch(request);
        EXPECT_FALSE(outcome.started) << keyword << " " << ticket;
        EXPECT_FALSE(outcome.block_written) << keyword << " " << ticket;
        EXPECT_EQ(outcome.tip, game_launch::RefusedLaunchTip());
        // A refused launch leaves the launcher not expecting a client.
        EXPECT_FALSE(launcher().ExpectingClient());
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(fs::exists(game_folder() / "seen.txt"));
}

TEST_F(GameLauncherTest, ANameHeldBySomeoneElseIsNeitherWrittenNorHandedToAClient) {
    LaunchRequest request = Request(4);
    // The name a squatter would take: the object name Shared.so gives the ticket.
    std::string object = "lobby-game-" + std::to_string(getuid()) + "-";
    // Each ticket byte becomes two lowercase hex digits, so 'T' gives "54"; the buffer of 3 holds
    // the two digits and the terminator.
    for (unsigned char c : request.data.ticket) {
        char digits[3];
        std::snprintf(digits, sizeof digits, "%02x", c);
        object += digits;
    }
    // Takes the name first with a 660-byte object, so the launcher's create must fail on it.
    auto squatter = platform::SharedMemory::Create(object, 660);
    ASSERT_TRUE(squatter);
    auto outcome = launcher().Launch(request);
    EXPECT_FALSE(outcome.started);
    EXPECT_FALSE(outcome.block_written);
    EXPECT_EQ(outcome.tip, game_launch::NoLaunchBlockTip());
    // The squatter's memory stays zero, so the launcher wrote nothing into a block it did not
    // create.
    EXPECT_EQ(static_cast<const char*>(squatter->data())[0], 0);
}

TEST_F(GameLauncherTest, AMissingProgramShowsTheErrorCodeAndLeavesNoBlock) {
    LaunchRequest request = Request(5);
    request.keyword = "notinstalled";
    auto outcome = launcher().Launch(request);
    EXPECT_FALSE(outcome.started);
    // The start error reaches the tip as its code; here the program file is absent.
    EXPECT_EQ(outcome.tip, game_launch::StartFailedTip(ENOENT));
    EXPECT_FALSE(shared_.Open(request.data.ticket));
    EXPECT_FALSE(launcher().ExpectingClient());
}

TEST_F(GameLauncherTest, WithoutTheSharedLibraryTheClientStillStarts) {
    // folder_ holds no Shared.so, so this library fails to load.
    game_launch::SharedDataLibrary missing(folder_.string());
    EXPECT_FALSE(missing.Loaded());
    GameLauncher launcher(folder_.string(), &missing);
    auto outcome = launcher.Launch(Request(6));
    EXPECT_TRUE(outcome.started);
    EXPECT_FALSE(outcome.block_written);
    // The client still started and, finding no block, reported so.
    EXPECT_NE(Seen().find("no block"), std::string::npos);
}

} // namespace
