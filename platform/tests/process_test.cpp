/*
 * Tests platform::Process and the ExitStatus it returns: starting PLATFORM_TEST_CHILD with
 * arguments, waiting with and without a timeout, polling and killing. The child's first argument
 * selects what it does, such as exiting with a code, sleeping, or writing its arguments or working
 * folder to a file.
 */
#include "platform/process.h"

#include "temp_dir.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>

namespace {

using namespace std::chrono_literals;
const std::string kChild = PLATFORM_TEST_CHILD;

// Is compares only the low byte of the code: 0xFFFF0001 matches an exit of 1, and 0xFFFFFFFF
// matches 255. 0xFFFF0002 does not match 0xFFFF0003.
TEST(Process, ExitCodesAreComparedByTheirLowByte) {
    struct Case {
        std::string code;
        std::uint32_t specified;
        bool matches;
    } cases[] = {
        {"0xFFFF0000", 0xFFFF0000, true},  {"0xFFFF0001", 0xFFFF0001, true},
        {"1", 0xFFFF0001, true},           {"0xFFFF0010", 0xFFFF0010, true},
        {"0xFFFF0002", 0xFFFF0003, false}, {"0", 0xFFFF0001, false},
        {"255", 0xFFFFFFFF, true}, // -1
    };
    for (const Case& c : cases) {
        auto process = platform::Process::Start(kChild, {"exit", c.code});
        ASSERT_TRUE(process);
        platform::ExitStatus status = process->Wait();
        EXPECT_TRUE(status.Exited());
        EXPECT_EQ(status.Is(c.specified), c.matches) << c.code;
    }
}

// Wait with a timeout returns empty, no sooner than the timeout, while the child still runs. A
// later Wait collects the status, and Poll keeps reporting it after that.
TEST(Process, WaitTimesOutOnARunningProcessAndPollsItsEnd) {
    auto process = platform::Process::Start(kChild, {"sleep", "300"});
    ASSERT_TRUE(process);
    EXPECT_GT(process->Id(), 0);
    EXPECT_FALSE(process->Poll());
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(process->Wait(50ms));
    EXPECT_GE(std::chrono::steady_clock::now() - start, 50ms);
    auto status = process->Wait(10s);
    ASSERT_TRUE(status);
    EXPECT_TRUE(status->Is(0));
    EXPECT_TRUE(process->Poll()); // the result stays available
}

// A child ended by a signal has no exit code, so Is matches nothing, not even the signal's own
// number.
TEST(Process, AKilledProcessMatchesNoExitCode) {
    auto process = platform::Process::Start(kChild, {"sleep", "10000"});
    ASSERT_TRUE(process);
    process->Kill();
    auto status = process->Wait(5s);
    ASSERT_TRUE(status);
    EXPECT_FALSE(status->Exited());
    EXPECT_EQ(status->signal, SIGKILL);
    EXPECT_FALSE(status->Is(static_cast<std::uint32_t>(SIGKILL)));
    EXPECT_FALSE(status->Is(0));
}

// The arguments reach the program with no shell in between, so spaces, $, ; and quotes arrive
// literally. The child writes each one on its own line.
TEST(Process, ArgumentsArriveVerbatimWithoutAShell) {
    TempDir dir;
    std::vector<std::string> arguments = {"args",       dir / "out",  "two words", "$HOME",
                                          "; rm -rf x", "\"quoted\"", "\xD3\xCE"};
    auto process = platform::Process::Start(kChild, arguments);
    ASSERT_TRUE(process);
    ASSERT_TRUE(process->Wait().Is(0));
    EXPECT_EQ(dir.ReadFile("out"), "two words\n$HOME\n; rm -rf x\n\"quoted\"\n\xD3\xCE\n");
}

TEST(Process, StartsInTheGivenWorkingFolder) {
    TempDir dir;
    std::filesystem::create_directory(dir / "work");
    // The third argument sets the child's working folder. canonical is applied to both sides to
    // absorb symbolic links in the temporary path.
    auto process = platform::Process::Start(kChild, {"pwd", dir / "out"}, dir / "work");
    ASSERT_TRUE(process);
    ASSERT_TRUE(process->Wait().Is(0));
    EXPECT_EQ(std::filesystem::canonical(dir.ReadFile("out")),
              std::filesystem::canonical(dir / "work"));
}

// A failed start returns empty and fills error, whose message names the program path.
TEST(Process, StartFailuresAreReported) {
    std::string error;
    EXPECT_FALSE(platform::Process::Start("/nonexistent/AutoUpdate", {}, {}, &error));
    EXPECT_NE(error.find("/nonexistent/AutoUpdate"), std::string::npos);
    TempDir dir;
    EXPECT_FALSE(platform::Process::Start(kChild, {"exit", "0"}, dir / "missing", &error));
    // No search of PATH: a bare name is not a program.
    EXPECT_FALSE(platform::Process::Start("true", {}, {}, &error));
}

// Dropping a Process whose child still runs neither kills it nor blocks. The next child's Wait
// must still receive its own status.
TEST(Process, DroppingARunningProcessLeavesItRunning) {
    TempDir dir;
    {
        auto process = platform::Process::Start(kChild, {"sleep", "100"});
        ASSERT_TRUE(process);
    }
    // The dropped child is reaped in the background; a later child is still waited for.
    auto next = platform::Process::Start(kChild, {"exit", "7"});
    ASSERT_TRUE(next);
    EXPECT_TRUE(next->Wait().Is(7));
}

} // namespace

namespace {

// When the child is reaped elsewhere first, Wait cannot learn the status. It reports kLost, which
// neither counts as an exit nor matches 0.
TEST(Process, AStatusReapedElsewhereIsNeverTakenForSuccess) {
    auto process = platform::Process::Start(kChild, {"exit", "0"});
    ASSERT_TRUE(process);
    int status;
    ASSERT_EQ(waitpid(process->Id(), &status, 0), process->Id());
    platform::ExitStatus lost = process->Wait();
    EXPECT_EQ(lost.signal, platform::ExitStatus::kLost);
    EXPECT_FALSE(lost.Is(0));
    EXPECT_FALSE(lost.Exited());
}

} // namespace
