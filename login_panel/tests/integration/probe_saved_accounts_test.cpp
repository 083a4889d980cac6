/*
 * Integration tests that run the login-probe executable's "saved-accounts" subcommands, "list" and
 * "add", as a child process. Each test checks the exit status, standard output, standard error and
 * the file the probe leaves behind. Each test gets a fresh folder named after the process id.
 * Probe writes the given input to a file there, spawns the probe with its three standard streams
 * redirected to files in that folder, waits for it and reads both outputs back. Fixture copies a
 * prepared data file into the folder so the probe only ever changes the copy, and one test decodes
 * the written file directly with DecodeSavedAccounts.
 */
#include "login_panel/saved_accounts/saved_accounts_file.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

extern char** environ;

using namespace login_panel;
namespace fs = std::filesystem;

namespace {

// Hardware code given to the probe with --hardware-code and to DecodeSavedAccounts. The prepared
// fixtures are expected to list with it, except other_machine.dat.
const std::string kHereCode = "Gbfebfbff000906ea00000000 S3Z9NB0K123456X";

// Reads the whole file as raw bytes; a file that cannot be opened yields an empty string.
std::string ReadAll(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// status stays -1 when the spawn fails or the child does not exit normally; out and err hold the
// redirected streams.
struct ProbeRun {
    int status = -1;
    std::string out;
    std::string err;
};

class ProbeSavedAccounts : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id in the name keeps concurrently running test binaries apart, and
        // remove_all clears anything left by an earlier run with the same id.
        folder_ = fs::temp_directory_path() / ("probe_saved_" + std::to_string(::getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    // Runs login-probe with an argument vector, `input` on its standard input.
    ProbeRun Probe(std::vector<std::string> args, const std::string& input = "") {
        // Every call reuses these three names; the output files are opened with O_TRUNC, so each
        // run starts them empty.
        fs::path in = folder_ / "stdin", out = folder_ / "stdout", err = folder_ / "stderr";
        std::ofstream(in, std::ios::binary) << input;
        // The executable path doubles as argv[0] and as the path posix_spawn runs; posix_spawn
        // does not search PATH, so it must be a full path.
        args.insert(args.begin(), {LOGIN_PROBE_PATH, "saved-accounts"});
        std::vector<char*> argv;
        // The pointers come from the strings in args, which is not changed again, so they stay
        // valid until the spawn returns.
        for (std::string& a : args) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // These actions run in the child before the program starts, placing the files on
        // descriptors 0, 1 and 2.
        posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        ProbeRun run;
        pid_t pid = -1;
        if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
            int status = 0;
            ::waitpid(pid, &status, 0);
            // A child ended by a signal is reported as -1, like a failed spawn.
            run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        run.out = ReadAll(out);
        run.err = ReadAll(err);
        return run;
    }

    // Copies the named file from the test data folder into this test's folder and returns the
    // copy's path; overwrite_existing lets a test fetch the same fixture twice.
    std::string Fixture(const std::string& name) {
        fs::path copy = folder_ / name;
        fs::copy_file(fs::path(LOBBY_TEST_DATA_DIR) / "saved_accounts" / name, copy,
                      fs::copy_options::overwrite_existing);
        return copy.string();
    }

    fs::path folder_;
};

} // namespace

// list prints each entry's account, flag and password length, never the password bytes.
TEST_F(ProbeSavedAccounts, ListsEveryEntryWithoutItsPassword) {
    ProbeRun run = Probe({"list", Fixture("two_accounts.dat"), "--hardware-code", kHereCode});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "account=alice flag=1 password-length=8\n"
                       "account=张三 flag=0 password-length=0\n");
}

// A damaged file still lists the records that decode, reports each refused record on standard
// error, and exits with 1.
TEST_F(ProbeSavedAccounts, ADamagedFileListsWhatDecodesAndFails) {
    ProbeRun damaged =
        Probe({"list", Fixture("damaged_records.dat"), "--hardware-code", kHereCode});
    EXPECT_EQ(damaged.status, 1);
    EXPECT_EQ(damaged.out, "account=erin flag=1 password-length=7\n"
                           "account=frank flag=0 password-length=0\n");
    EXPECT_NE(damaged.err.find("record 2 refused: record length 600"), std::string::npos)
        << damaged.err;
    EXPECT_NE(damaged.err.find("5 record(s) do not decode"), std::string::npos);

    // No --hardware-code here: an unreadable file fails before any decoding.
    ProbeRun missing = Probe({"list", (folder_ / "none.dat").string()});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("cannot read"), std::string::npos);
}

// Adds 李四 with the password read from standard input ("-"), adds alice with flag 0, then re-adds
// 李四. The final list shows alice first, so re-adding moves an entry to the end, and flag 0 stores
// no password.
TEST_F(ProbeSavedAccounts, AddSavesTheWayTheDialogDoes) {
    std::string file = (folder_ / "Userinfo.dat").string();
    ProbeRun first =
        Probe({"add", file, "--account", "李四", "--password", "-", "--hardware-code", kHereCode},
              "pw-li\n");
    ASSERT_EQ(first.status, 0) << first.err;
    ProbeRun second = Probe({"add", file, "--account", "alice", "--password", "kept-nowhere",
                             "--flag", "0", "--hardware-code", kHereCode});
    ASSERT_EQ(second.status, 0) << second.err;
    ProbeRun again = Probe(
        {"add", file, "--account", "李四", "--password", "pw-li2", "--hardware-code", kHereCode});
    ASSERT_EQ(again.status, 0) << again.err;

    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    // The probe writes the saved file with owner-only permissions.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ProbeRun list = Probe({"list", file, "--hardware-code", kHereCode});
    EXPECT_EQ(list.out, "account=alice flag=0 password-length=0\n"
                        "account=李四 flag=1 password-length=6\n");
    // list shows only the length (6), so the stored bytes are checked by decoding the file
    // directly.
    SavedAccountsContent content = DecodeSavedAccounts(ReadAll(file), kHereCode);
    ASSERT_EQ(content.entries.size(), 2u);
    EXPECT_EQ(content.entries[1].password.Bytes(), "pw-li2");
}

// A file written with another hardware code does not decode with kHereCode, so add must refuse and
// leave every byte as it was.
TEST_F(ProbeSavedAccounts, AddLeavesAFileThatDoesNotDecodeAlone) {
    std::string file = Fixture("other_machine.dat");
    std::string before = ReadAll(file);
    ProbeRun run =
        Probe({"add", file, "--account", "x", "--password", "y", "--hardware-code", kHereCode});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("was not changed"), std::string::npos) << run.err;
    EXPECT_EQ(ReadAll(file), before);
    // A non-numeric --flag makes add fail with status 1.
    EXPECT_EQ(Probe({"add", file, "--account", "x", "--password", "y", "--flag", "one"}).status, 1);
}

// Without --hardware-code the probe uses this machine's code for both add and list. The last check
// expects that code to differ from kHereCode, so listing with kHereCode fails.
TEST_F(ProbeSavedAccounts, WithoutAHardwareCodeThisMachinesIsUsed) {
    std::string file = (folder_ / "Userinfo.dat").string();
    ASSERT_EQ(Probe({"add", file, "--account", "zoe", "--password", "pw"}).status, 0);
    ProbeRun list = Probe({"list", file});
    EXPECT_EQ(list.status, 0) << list.err;
    EXPECT_EQ(list.out, "account=zoe flag=1 password-length=2\n");
    EXPECT_EQ(Probe({"list", file, "--hardware-code", kHereCode}).status, 1);
}
