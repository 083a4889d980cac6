// The updater's exit status as the lobby reads it, and the lobby's reaction to each, with
// stand-in updaters that end with a scripted status.

#include "lobby/self_update/lobby_self_update.h"
#include "platform/text/code_page.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace {

using namespace lobby::self_update;
using namespace std::chrono_literals;
using platform::ExitStatus;

// The second field is left zero; the cases that set it to SIGKILL or kLost expect a failure.
ExitStatus Exit(int code) {
    return ExitStatus{static_cast<std::uint8_t>(code), 0};
}

// The run counter matters only for status 1: the second "run again" fails. 16 restarts on either
// run, and 4, 64 and 255 are not updater codes, so they fail.
TEST(UpdaterStatus, EachStatusAndTheLobbysReaction) {
    struct Case {
        std::optional<ExitStatus> status;
        int run;
        UpdaterReaction reaction;
    } cases[] = {
        {Exit(0), 1, UpdaterReaction::kContinue},
        {Exit(1), 1, UpdaterReaction::kRunAgain},
        {Exit(1), 2, UpdaterReaction::kUpdaterFailed},
        {Exit(2), 1, UpdaterReaction::kClose},
        {Exit(3), 1, UpdaterReaction::kLobbyCheckFailed},
        {Exit(16), 1, UpdaterReaction::kRestart},
        {Exit(16), 2, UpdaterReaction::kRestart},
        {Exit(4), 1, UpdaterReaction::kUpdaterFailed},
        {Exit(64), 1, UpdaterReaction::kUpdaterFailed},
        {Exit(255), 1, UpdaterReaction::kUpdaterFailed},
        {ExitStatus{0, SIGKILL}, 1, UpdaterReaction::kUpdaterFailed},
        {ExitStatus{0, ExitStatus::kLost}, 1, UpdaterReaction::kUpdaterFailed},
        {std::nullopt, 1, UpdaterReaction::kUpdaterFailed},
    };
    for (const Case& c : cases) {
        // The message prints -1 for the empty status, so a failing case can be told apart.
        EXPECT_EQ(ReactToUpdater(c.status, c.run), c.reaction)
            << (c.status ? static_cast<int>(c.status->code) : -1) << " run " << c.run;
    }
    // The codes travel as their low byte.
    EXPECT_EQ(ExitStatusOf(kUpToDate), 0);
    EXPECT_EQ(ExitStatusOf(kRunAgain), 1);
    EXPECT_EQ(ExitStatusOf(kMustClose), 2);
    EXPECT_EQ(ExitStatusOf(kCheckFailed), 3);
    EXPECT_EQ(ExitStatusOf(kMustRestart), 16);
}

TEST(UpdaterStatus, ArgumentsAreAVectorWithTheSiteAsGiven) {
    EXPECT_EQ(UpdaterArguments("/r/Lobby/AutoServer.ini", true, "SERVER1"),
              (std::vector<std::string>{"reserved", "/r/Lobby/AutoServer.ini",
                                        "UPDATEMODE=1;UPDATESITE=SERVER1;"}));
    // An empty site becomes SERVER0. A path with spaces and quotes stays one argument, unquoted,
    // because the arguments travel as a vector.
    EXPECT_EQ(UpdaterArguments("/a b/\"x\"", false, "")[2], "UPDATEMODE=0;UPDATESITE=SERVER0;");
    EXPECT_EQ(UpdaterArguments("/a b/\"x\"", false, "")[1], "/a b/\"x\"");
}

TEST(UpdaterStatus, TextsForTheUser) {
    EXPECT_EQ(ReactionText(UpdaterReaction::kContinue, true).Bytes(),
              platform::Utf8ToGbk("无需更新，目前已是最新版本！"));
    // An automatic check that finds nothing new shows no text.
    EXPECT_EQ(ReactionText(UpdaterReaction::kContinue, false).Bytes(), "");
    // A failed check never reads as "nothing to update".
    for (bool manual : {true, false}) {
        // Both a manual and an automatic failure must give text, and it must not contain the
        // up-to-date phrase.
        std::string text = ReactionText(UpdaterReaction::kUpdaterFailed, manual).Bytes();
        EXPECT_FALSE(text.empty());
        EXPECT_EQ(text.find(platform::Utf8ToGbk("无需更新")), std::string::npos);
    }
}

class ScriptedUpdaterTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The pid in the name keeps test processes apart. The old log is removed because the
        // script picks its status by counting the lines already logged.
        log_ = std::filesystem::temp_directory_path() /
               ("scripted_updater_" + std::to_string(::getpid()) + ".log");
        std::filesystem::remove(log_);
        ::setenv("SCRIPTED_UPDATER_LOG", log_.c_str(), 1);
    }
    void TearDown() override { std::filesystem::remove(log_); }

    // manual is true and the site is SERVER2, so every logged line should read the same expected
    // string.
    UpdaterReaction Run(const char* statuses, std::chrono::milliseconds limit = 10s) {
        ::setenv("SCRIPTED_UPDATER_STATUSES", statuses, 1);
        SelfUpdateSettings settings;
        settings.updater_path = SCRIPTED_UPDATER_PATH;
        settings.auto_server_path = "/install/Lobby/AutoServer.ini";
        settings.time_limit = limit;
        // Counts the pump calls, which shows that the wait served the lobby's windows.
        settings.pump = [this] { ++pumps_; };
        return RunLobbySelfUpdate(settings, true, "SERVER2");
    }

    std::vector<std::string> Runs() {
        std::vector<std::string> lines;
        std::ifstream log(log_);
        for (std::string line; std::getline(log, line);) {
            lines.push_back(line);
        }
        return lines;
    }

    std::filesystem::path log_;
    int pumps_ = 0;
};

TEST_F(ScriptedUpdaterTest, RunAgainRunsOnceMoreWithTheSameArguments) {
    // "1,0" means the first run gives 1, which is kRunAgain, and the second gives 0, which is
    // kContinue.
    EXPECT_EQ(Run("1,0"), UpdaterReaction::kContinue);
    std::string expected =
        "reserved|/install/Lobby/AutoServer.ini|UPDATEMODE=1;UPDATESITE=SERVER2;";
    EXPECT_EQ(Runs(), (std::vector<std::string>{expected, expected}));
}

TEST_F(ScriptedUpdaterTest, ASecondRunAgainIsAFailedCheck) {
    // The third status is never used: a second 1 ends the check after two runs.
    EXPECT_EQ(Run("1,1,0"), UpdaterReaction::kUpdaterFailed);
    EXPECT_EQ(Runs().size(), 2u);
}

TEST_F(ScriptedUpdaterTest, CloseRestartAndFailedLobbyCheck) {
    EXPECT_EQ(Run("2"), UpdaterReaction::kClose);
    // Clearing the log makes the next script start from its first status again.
    std::filesystem::remove(log_);
    EXPECT_EQ(Run("16"), UpdaterReaction::kRestart);
    std::filesystem::remove(log_);
    EXPECT_EQ(Run("3"), UpdaterReaction::kLobbyCheckFailed);
    std::filesystem::remove(log_);
    // Ended by a signal, so Exited() is false and the reaction is a failure.
    EXPECT_EQ(Run("kill"), UpdaterReaction::kUpdaterFailed);
}

TEST_F(ScriptedUpdaterTest, AnUpdaterThatHangsIsKilledAtTheTimeLimit) {
    auto start = std::chrono::steady_clock::now();
    // The updater would sleep 60 s but is killed at 300 ms. Polling every 20 ms leaves time for
    // many pump calls.
    EXPECT_EQ(Run("sleep", 300ms), UpdaterReaction::kUpdaterFailed);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    // The lobby's windows were served while it waited.
    EXPECT_GT(pumps_, 3);
}

TEST(SelfUpdate, AnUpdaterThatCannotBeStartedIsAFailedCheck) {
    SelfUpdateSettings settings;
    // Starting fails, RunOnce gives no status, and the failure is logged.
    settings.updater_path = "/nonexistent/AutoUpdate";
    settings.auto_server_path = "/x/AutoServer.ini";
    std::string logged;
    settings.log = [&](const platform::GbkText& line) { logged += line.Bytes(); };
    EXPECT_EQ(RunLobbySelfUpdate(settings, false, ""), UpdaterReaction::kUpdaterFailed);
    EXPECT_NE(logged.find("update check failed"), std::string::npos);
}

} // namespace
