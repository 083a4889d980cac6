// update-probe as operators and scripts run it: its lines and exit statuses.

#include "update_fixture.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace update_test {
namespace {

struct ProbeRun {
    int status = -1;
    std::string out;
};

class UpdateProbeTest : public LocalPlatformFixture {
  protected:
    // Runs the probe binary with stdout redirected to probe.out in the scratch folder and stderr
    // discarded, then waits for it. The status stays -1 if the spawn fails or the probe does not
    // exit normally.
    ProbeRun Probe(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), UPDATE_PROBE_PATH);
        std::vector<char*> argv;
        for (std::string& a : arguments) {
            // argv points into `arguments`, which outlives the spawn, so the pointers stay valid.
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        std::string out = (scratch_ / "probe.out").string();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        pid_t pid = -1;
        ProbeRun run;
        // The probe inherits this process's environment.
        if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
            int status = 0;
            ::waitpid(pid, &status, 0);
            run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        // If the probe never ran, `out` reads as "<missing>".
        run.out = ReadFile(out);
        return run;
    }

    // Points the probe at the fixture's AutoServer.ini and program folder for the given keyword.
    std::vector<std::string> Options(const std::string& keyword) {
        return {"--autoserver", autoServer(),       "--keyword",
                keyword,        "--program-folder", program_.string()};
    }
};

TEST_F(UpdateProbeTest, InstallsThenFindsTheGameUpToDate) {
    auto options = Options("testgame");
    options.push_back("--check-only");
    ProbeRun check = Probe(options);
    EXPECT_EQ(check.status, 0);
    EXPECT_EQ(check.out, "check: 3 files to fetch\n");
    // A check-only run must not create the games folder.
    EXPECT_FALSE(fs::exists(program_ / "Games"));

    ProbeRun install = Probe(Options("testgame"));
    EXPECT_EQ(install.status, 0);
    EXPECT_EQ(install.out, "check: 3 files to fetch\n"
                           "fetched testgame\\res\\a.txt\n"
                           "fetched testgame\\res\\big.bin\n"
                           "fetched testgame\\testgame\n"
                           "result: done\n");

    // A third run finds the installed files current and exits 0 with nothing fetched.
    ProbeRun again = Probe(Options("testgame"));
    EXPECT_EQ(again.status, 0);
    EXPECT_EQ(again.out, "check: up to date\nresult: up-to-date\n");
}

TEST_F(UpdateProbeTest, ReportsAFailedFileAndEndsStopped) {
    // Removing the file after SetUp published the key file leaves an entry the server can no
    // longer serve.
    fs::remove(gamesOnServer() / "testgame/res/a.txt");
    ProbeRun run = Probe(Options("testgame"));
    // Exit status 1 marks a stopped task, distinct from the 2 used for usage errors and a missing
    // key file.
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out.substr(0, run.out.find('\n')), "check: 3 files to fetch");
    EXPECT_NE(run.out.find("\nrefused testgame\\res\\a.txt: cannot open"), std::string::npos)
        << run.out;
    // The other files are still fetched after the refusal.
    EXPECT_NE(run.out.find("\nfetched testgame\\testgame\n"), std::string::npos);
    EXPECT_TRUE(run.out.ends_with("\nresult: stopped\n")) << run.out;
    EXPECT_FALSE(fs::exists(installed("res/a.txt")));
}

TEST_F(UpdateProbeTest, NoKeyFileAndUsageErrorsExitWithTwo) {
    ProbeRun none = Probe(Options("nosuchgame"));
    EXPECT_EQ(none.status, 2);
    EXPECT_EQ(none.out, "check: no key file\n");

    auto site = Options("testgame");
    // SERVER7 is not in the one-site AutoServer.ini, so the key file is not found.
    site.insert(site.end(), {"--site", "SERVER7"});
    EXPECT_EQ(Probe(site).out, "check: no key file\n");

    // No options, a keyword without the autoserver and program folder, and an unknown option are
    // all usage errors: each exits 2 with nothing on stdout.
    for (std::vector<std::string> bad :
         {std::vector<std::string>{}, std::vector<std::string>{"--keyword", "testgame"},
          std::vector<std::string>{"--bogus", "x"}}) {
        ProbeRun run = Probe(bad);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
    }
}

} // namespace
} // namespace update_test
