// The install and update manager against the local platform: what differs is fetched,
// what matches is left alone, the two-hour throttle, manual checks, the task limit and
// the busy flag of a game under check.

#include "lobby/update/background_checks.h"
#include "lobby/update/game_update_manager.h"
#include "scripted_http_server.h"
#include "update_fixture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace update_test {
namespace {

using namespace lobby::update;

// Captions are written as UTF-8 in the source, and the manager takes them as GbkText.
platform::GbkText Caption(const char* text) {
    return platform::GbkText::FromUtf8(text);
}

class GameUpdateTest : public LocalPlatformFixture {
  protected:
    // Each manager reads the server list the fixture wrote and can take a manual clock for the
    // throttle tests.
    GameUpdateManager
    MakeManager(const platform::Clock& clock = platform::SystemClock::Instance()) {
        UpdateSettings settings;
        settings.program_folder = program_.string();
        settings.servers = ReadUpdateServers(autoServer());
        // Download errors go to a file in scratch space, away from the program folder that
        // FilesBelow inspects.
        settings.download.error_log_path = (scratch_ / "Error.Log").string();
        // The callback captures this, so the manager must not outlive the test.
        settings.log = [this](const platform::GbkText& line) { log_.push_back(line.Bytes()); };
        return GameUpdateManager(settings, clock);
    }

    // Runs a request to its end; the names fetched and refused.
    TaskOutcome Install(GameUpdateManager& manager, DownloadRequest request,
                        std::vector<FileReport>* reports = nullptr) {
        // The keyword is copied before the request is moved into Add.
        std::string keyword = request.keyword;
        // The mutex serialises pushes to the reports in case the callback runs on the task's own
        // thread.
        std::mutex mutex;
        EXPECT_EQ(manager.tasks().Add(std::move(request),
                                      [&](const FileReport& report) {
                                          std::lock_guard lock(mutex);
                                          if (reports) {
                                              reports->push_back(report);
                                          }
                                      }),
                  DownloadTasks::AddResult::kAdded);
        // Wait blocks until the task ends, and Remove then frees its slot so later Adds and checks
        // are not refused as too many.
        TaskOutcome outcome = manager.tasks().Wait(keyword);
        EXPECT_TRUE(manager.tasks().Remove(keyword));
        return outcome;
    }

    std::vector<std::string> log_;
};

// Only the permission bits are compared; a failed stat leaves the mode at 0.
mode_t ModeOf(const fs::path& path) {
    struct stat info {};
    ::stat(path.c_str(), &info);
    return info.st_mode & 0777;
}

// The key file lists three files, and the total is their declared sizes: 50003 and 15 bytes plus
// the program's length.
TEST_F(GameUpdateTest, AFreshInstallFetchesEveryFileAndMakesOnlyTheProgramExecutable) {
    GameUpdateManager manager = MakeManager();
    CheckResult check = manager.CheckGame("testgame", Caption("Test"), CheckMode::kAutomatic);
    ASSERT_EQ(check.status, CheckStatus::kFilesToFetch);
    EXPECT_EQ(check.server, "SERVERROOT");
    EXPECT_EQ(check.request.items.size(), 3u);
    EXPECT_EQ(check.request.total, 50'003u + 15u + game_files_["testgame"].size());
    // A successful check records this server's site as the download base.
    EXPECT_EQ(manager.DownloadBase(), site() + "VudeVori/Games/");

    EXPECT_EQ(Install(manager, check.request), TaskOutcome::kDone);
    for (const auto& [name, content] : game_files_) {
        EXPECT_EQ(ReadFile(installed(name)), content) << name;
    }
    // Only the game's program gets 0755; its data files get 0644.
    EXPECT_EQ(ModeOf(installed("testgame")), 0755u);
    EXPECT_EQ(ModeOf(installed("res/a.txt")), 0644u);
    EXPECT_EQ(ModeOf(installed("res/big.bin")), 0644u);
    // FilesBelow lists the whole games folder, so no temporary or partial file may remain.
    EXPECT_EQ(FilesBelow(program_ / "Games"),
              (std::vector<std::string>{"testgame/res/a.txt", "testgame/res/big.bin",
                                        "testgame/testgame"}));
}

// Once installed, the game matches. Then a hand-edited file and a deleted one must be exactly what
// is fetched again, under their key-file names with '\\'.
TEST_F(GameUpdateTest, OnlyDifferingAndMissingFilesAreFetched) {
    GameUpdateManager manager = MakeManager();
    ASSERT_EQ(Install(manager,
                      manager.CheckGame("testgame", Caption("Test"), CheckMode::kManual).request),
              TaskOutcome::kDone);
    EXPECT_EQ(manager.CheckGame("testgame", Caption("Test"), CheckMode::kManual).status,
              CheckStatus::kUpToDate);

    WriteFile(installed("res/a.txt"), "changed by hand\n");
    fs::remove(installed("testgame"));
    CheckResult check = manager.CheckGame("testgame", Caption("Test"), CheckMode::kManual);
    ASSERT_EQ(check.status, CheckStatus::kFilesToFetch);
    std::vector<std::string> names;
    for (const DownloadItem& item : check.request.items) {
        names.push_back(item.name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"testgame\\res\\a.txt", "testgame\\testgame"}));
    // The total now covers only the two refetched files: 15 bytes plus the program's length.
    EXPECT_EQ(check.request.total, 15u + game_files_["testgame"].size());
    EXPECT_EQ(Install(manager, check.request), TaskOutcome::kDone);
    EXPECT_EQ(ReadFile(installed("res/a.txt")), game_files_["res/a.txt"]);
    EXPECT_EQ(manager.CheckGame("testgame", Caption("Test"), CheckMode::kManual).status,
              CheckStatus::kUpToDate);
}

// The clock starts at 1000, so the first check's time is not 0, which GameEntry reads as never
// checked.
TEST_F(GameUpdateTest, AutomaticChecksAreThrottledForTwoHoursManualOnesAreNot) {
    platform::ManualClock clock(1000);
    GameUpdateManager manager = MakeManager(clock);
    EXPECT_EQ(manager.CheckGame("testgame", Caption("Test"), CheckMode::kAutomatic).status,
              CheckStatus::kFilesToFetch);
    // Exactly kRecheckAfterMs later still counts as recent.
    clock.Advance(GameUpdateManager::kRecheckAfterMs);
    EXPECT_EQ(manager.CheckGame("testgame", Caption("Test"), CheckMode::kAutomatic).status,
              CheckStatus::kRecentlyChecked);
    // A manual check always asks the server, and restarts the two hours.
    EXPECT_EQ(manager.CheckGame("testgame", Caption("Test"), CheckMode::kManual).status,
              CheckStatus::kFilesToFetch);
    clock.Advance(1000);
    EXPECT_EQ(manager.CheckGame("testgame", Caption("Test"), CheckMode::kAutomatic).status,
              CheckStatus::kRecentlyChecked);
    // The manual check set the time to 7201000 and the clock now reads 14402000, so 7201000 ms
    // have passed, which is past two hours, and the server is asked.
    clock.Advance(GameUpdateManager::kRecheckAfterMs);
    EXPECT_EQ(manager.CheckGame("testgame", Caption("Test"), CheckMode::kAutomatic).status,
              CheckStatus::kFilesToFetch);
    // A stopped download or a rejected version makes the next entry check again.
    manager.ForgetCheck("TESTGAME");
    EXPECT_EQ(manager.CheckGame("testgame", Caption("Test"), CheckMode::kAutomatic).status,
              CheckStatus::kFilesToFetch);
    manager.ForgetCheckedGames();
    EXPECT_EQ(manager.CheckGame("testgame", Caption("Test"), CheckMode::kAutomatic).status,
              CheckStatus::kFilesToFetch);
}

// The tick starts 256 ms before the 32-bit wrap; 0x200 later it reads 0x100, and the unsigned
// elapsed time is 512 ms.
TEST_F(GameUpdateTest, TheThrottleHoldsAcrossTheWrapOfTheTick) {
    platform::ManualClock clock(0xFFFFFF00u);
    GameUpdateManager manager = MakeManager(clock);
    EXPECT_EQ(manager.CheckGame("testgame", Caption("Test"), CheckMode::kAutomatic).status,
              CheckStatus::kFilesToFetch);
    clock.Advance(0x200); // past the wrap
    EXPECT_EQ(manager.CheckGame("testgame", Caption("Test"), CheckMode::kAutomatic).status,
              CheckStatus::kRecentlyChecked);
}

// Manual checks reach the servers every time, so each kNoKeyFile here reflects a fresh answer
// rather than a throttle.
TEST_F(GameUpdateTest, NoServerWithAKeyFileIsReportedAsSuchNotAsUpToDate) {
    GameUpdateManager manager = MakeManager();
    EXPECT_EQ(manager.CheckGame("nosuchgame", Caption("None"), CheckMode::kManual).status,
              CheckStatus::kNoKeyFile);
    // An earlier success elsewhere does not make a later failure look like one.
    EXPECT_EQ(manager.CheckGame("testgame", Caption("Test"), CheckMode::kManual).status,
              CheckStatus::kFilesToFetch);
    EXPECT_EQ(manager.CheckGame("nosuchgame", Caption("None"), CheckMode::kManual).status,
              CheckStatus::kNoKeyFile);
}

// The other server is listed first as SERVERROOT and serves no key file. Choosing "server1" must
// skip it, and the result names SERVER1, so the chosen name matches in any case.
TEST_F(GameUpdateTest, TheChosenSiteIsTheOnlyServerAsked) {
    ScriptedHttpServer other;
    WriteAutoServer({other.site(), site()});
    GameUpdateManager manager = MakeManager();
    CheckResult check =
        manager.CheckGame("testgame", Caption("Test"), CheckMode::kManual, "server1");
    EXPECT_EQ(check.status, CheckStatus::kFilesToFetch);
    EXPECT_EQ(check.server, "SERVER1");
    EXPECT_EQ(other.Requests("/VudeVori/Games/testgame.key"), 0);
    EXPECT_EQ(
        manager.CheckGame("testgame", Caption("Test"), CheckMode::kManual, "SERVERROOT").status,
        CheckStatus::kNoKeyFile);
}

TEST_F(GameUpdateTest, AThirdDownloadIsRefusedWhileTwoRun) {
    // A server whose files wait until the test lets them go keeps two tasks running.
    ScriptedHttpServer slow;
    GameUpdateManager manager = MakeManager();
    DownloadRequest requests[3];
    for (int i = 0; i < 3; ++i) {
        std::string keyword = "slow" + std::to_string(i);
        slow.Answer("/" + keyword, {"abc", std::string::npos, true, true});
        DownloadItem item{keyword + "\\x",
                          slow.site() + keyword,
                          (program_ / "Games" / keyword / "x").string(),
                          3,
                          {},
                          false};
        // The digest is the true MD5 of "abc", so each finished file passes its check and the task
        // ends as done.
        std::string digest = Md5Of("abc");
        std::copy(digest.begin(), digest.end(), item.digest.begin());
        requests[i] =
            DownloadRequest{platform::GbkText::FromBytes(keyword), keyword, 3, {item}, {}};
    }
    // A second Add of a queued game is refused as already queued, and the third game is refused
    // while two run.
    EXPECT_EQ(manager.tasks().Add(requests[0]), DownloadTasks::AddResult::kAdded);
    EXPECT_EQ(manager.tasks().Add(requests[0]), DownloadTasks::AddResult::kAlreadyQueued);
    EXPECT_EQ(manager.tasks().Add(requests[1]), DownloadTasks::AddResult::kAdded);
    EXPECT_EQ(manager.tasks().Add(requests[2]), DownloadTasks::AddResult::kTooMany);
    // A check while two tasks run leads to the same refusal and does not count as a check.
    EXPECT_EQ(manager.CheckGame("testgame", Caption("Test"), CheckMode::kAutomatic).status,
              CheckStatus::kTooManyTasks);
    EXPECT_EQ(manager.CheckGame("slow0", Caption("S"), CheckMode::kManual).status,
              CheckStatus::kTaskRunning);
    // Remove refuses a task that still runs.
    EXPECT_FALSE(manager.tasks().Remove("slow0")); // still running

    // Waiting for slow1's request ensures both tasks are running before Release lets them finish.
    ASSERT_TRUE(slow.WaitForRequests("/slow1", 1));
    slow.Release();
    EXPECT_EQ(manager.tasks().Wait("slow0"), TaskOutcome::kDone);
    EXPECT_EQ(manager.tasks().Wait("slow1"), TaskOutcome::kDone);
    // A finished task holds its slot until Remove, so slow2 fits only after slow0 is removed, and
    // with slow1 and slow2 both kept a check is refused again.
    EXPECT_TRUE(manager.tasks().Remove("slow0"));
    EXPECT_EQ(manager.tasks().Add(requests[2]), DownloadTasks::AddResult::kAdded);
    EXPECT_EQ(manager.tasks().Wait("slow2"), TaskOutcome::kDone);
    EXPECT_EQ(manager.CheckGame("testgame", Caption("Test"), CheckMode::kAutomatic).status,
              CheckStatus::kTooManyTasks);
    // Removing slow1 frees a slot, so the check goes ahead.
    manager.tasks().Remove("slow1");
    EXPECT_EQ(manager.CheckGame("testgame", Caption("Test"), CheckMode::kAutomatic).status,
              CheckStatus::kFilesToFetch);
}

// Stopping mid-file must leave no file below Games, whole or partial.
TEST_F(GameUpdateTest, AStoppedTaskEndsAsStoppedAndLeavesNoPartOfItsFile) {
    ScriptedHttpServer slow;
    GameUpdateManager manager = MakeManager();
    slow.Answer("/held", {"abc", std::string::npos, true, true});
    DownloadItem item{"g\\held", slow.site() + "held", (program_ / "Games/g/held").string(), 3, {},
                      false};
    ASSERT_EQ(manager.tasks().Add(DownloadRequest{Caption("G"), "g", 3, {item}, {}}),
              DownloadTasks::AddResult::kAdded);
    ASSERT_TRUE(slow.WaitForRequests("/held", 1));
    // Stop is asked while the server holds the body back; Release then unblocks the transfer so
    // the task can end.
    EXPECT_TRUE(manager.tasks().Stop("g"));
    slow.Release();
    EXPECT_EQ(manager.tasks().Wait("g"), TaskOutcome::kStopped);
    EXPECT_EQ(FilesBelow(program_ / "Games"), std::vector<std::string>{});
}

// The held key file keeps the first check in progress. A second check of the same game, in either
// mode and any letter case, returns kBusy at once instead of waiting.
TEST_F(GameUpdateTest, ASecondCheckOfAGameUnderCheckIsRefusedAsBusy) {
    ScriptedHttpServer slow;
    slow.Answer("/VudeVori/Games/testgame.key",
                {ReadFile(gamesOnServer() / "testgame.key"), std::string::npos, true, true});
    WriteAutoServer({slow.site()});
    GameUpdateManager manager = MakeManager();
    std::thread first([&] {
        EXPECT_EQ(manager.CheckGame("testgame", Caption("Test"), CheckMode::kManual).status,
                  CheckStatus::kFilesToFetch);
    });
    ASSERT_TRUE(slow.WaitForRequests("/VudeVori/Games/testgame.key", 1));
    EXPECT_EQ(manager.CheckGame("testgame", Caption("Test"), CheckMode::kManual).status,
              CheckStatus::kBusy);
    EXPECT_EQ(manager.CheckGame("TestGame", Caption("Test"), CheckMode::kAutomatic).status,
              CheckStatus::kBusy);
    // Other games are not held up by it.
    EXPECT_EQ(manager.CheckGame("othergame", Caption("Other"), CheckMode::kManual).status,
              CheckStatus::kNoKeyFile);
    slow.Release();
    first.join();
    // Only the first check reached the server; the refused ones sent no request.
    EXPECT_EQ(slow.Requests("/VudeVori/Games/testgame.key"), 1);
}

// BackgroundChecks runs each check on a thread of its own and calls done from there.
TEST_F(GameUpdateTest, BackgroundChecksReportFromTheirOwnThreadAndRefuseASecondOfTheSameGame) {
    ScriptedHttpServer slow;
    slow.Answer("/VudeVori/Games/testgame.key",
                {ReadFile(gamesOnServer() / "testgame.key"), std::string::npos, true, true});
    WriteAutoServer({slow.site()});
    GameUpdateManager manager = MakeManager();
    BackgroundChecks checks(manager);
    std::mutex mutex;
    std::vector<CheckStatus> results;
    std::vector<std::thread::id> threads;
    auto done = [&](const CheckResult& result) {
        std::lock_guard lock(mutex);
        results.push_back(result.status);
        threads.push_back(std::this_thread::get_id());
    };
    // The first check is held at its key file request, so the second, started after it, must
    // report first.
    checks.Start("testgame", Caption("Test"), CheckMode::kAutomatic, "", done);
    ASSERT_TRUE(slow.WaitForRequests("/VudeVori/Games/testgame.key", 1));
    checks.Start("testgame", Caption("Test"), CheckMode::kManual, "", done);
    // The second ends while the first still waits for its key file.
    for (int i = 0; i < 500; ++i) {
        {
            // Polls for up to five seconds, 500 times 10 ms, until the refused check reports.
            std::lock_guard lock(mutex);
            if (!results.empty()) {
                break;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    {
        std::lock_guard lock(mutex);
        ASSERT_EQ(results, std::vector<CheckStatus>{CheckStatus::kBusy});
    }
    slow.Release();
    // WaitAll returns only after both checks have reported, so the results can be read without the
    // lock.
    checks.WaitAll();
    EXPECT_EQ(results, (std::vector<CheckStatus>{CheckStatus::kBusy, CheckStatus::kFilesToFetch}));
    // threads[1] belongs to the check that fetched the key file, which reported from a thread
    // other than the test's.
    EXPECT_NE(threads[1], std::this_thread::get_id());
}

} // namespace
} // namespace update_test
