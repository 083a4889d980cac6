// The AutoUpdate program against the local platform: the lobby's files compared with the
// lobby's key file and replaced the safe way, and the exit status the lobby reads.

#include "lobby/self_update/lobby_self_update.h"
#include "lobby/update/tests/integration/update_fixture.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

// posix_spawn below passes this environment on to the program.
extern char** environ;

namespace update_test {
namespace {

using namespace lobby::self_update;

// status stays -1 when the program could not be spawned or ended without exiting normally.
struct ProgramRun {
    int status = -1;
    std::string out;
    std::string err;
};

// Four bytes, low byte first; U32(16) gives "\x10" followed by three zero bytes. Used to build a
// key file by hand.
std::string U32(std::uint32_t v) {
    return std::string{static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF),
                       static_cast<char>((v >> 16) & 0xFF), static_cast<char>(v >> 24)};
}

class AutoUpdateTest : public LocalPlatformFixture {
  protected:
    // The server holds three files and the program folder two. Lobby differs, Panels/Peltic.so is
    // the same and RES/ResLobby.dat is missing, so a first run should fetch exactly two files.
    void SetUp() override {
        LocalPlatformFixture::SetUp();
        lobby_on_server_ = data_ / "update/VudeVori/Lobby";
        WriteFile(lobby_on_server_ / "Lobby", "new lobby program");
        WriteFile(lobby_on_server_ / "Panels/Peltic.so", "message panel");
        WriteFile(lobby_on_server_ / "RES/ResLobby.dat", std::string(3000, 'r'));
        PublishLobbyKey();
        WriteFile(program_ / "Lobby", "old lobby program");
        fs::permissions(program_ / "Lobby", fs::perms(0755));
        WriteFile(program_ / "Panels/Peltic.so", "message panel");
    }

    // Built from the server's VudeVori folder with the keyword "Lobby", so every listed name
    // starts with "Lobby\\".
    void PublishLobbyKey() {
        std::string error;
        std::string key =
            local_platform::BuildKeyFile((data_ / "update/VudeVori").string(), "Lobby", &error);
        ASSERT_FALSE(key.empty()) << error;
        WriteFile(data_ / "update/VudeVori/Lobby.key", key);
    }

    // stdout and stderr go to files in scratch_, truncated on each call, so a ProgramRun holds
    // only that run's output.
    ProgramRun AutoUpdate(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), AUTO_UPDATE_PATH);
        std::vector<char*> argv;
        for (std::string& a : arguments) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        std::string out = (scratch_ / "out").string(), err = (scratch_ / "err").string();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        ProgramRun run;
        pid_t pid = -1;
        if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
            int status = 0;
            ::waitpid(pid, &status, 0);
            run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        run.out = ReadFile(out);
        run.err = ReadFile(err);
        return run;
    }

    // SERVER0 makes the updater use every listed server.
    ProgramRun AutoUpdate() {
        return AutoUpdate({"reserved", autoServer(), "UPDATEMODE=0;UPDATESITE=SERVER0;"});
    }

    fs::path lobby_on_server_;
};

TEST_F(AutoUpdateTest, ReplacesWhatDiffersAndAsksForARestartThenFindsItUpToDate) {
    ProgramRun first = AutoUpdate();
    // 16 is the low byte of kMustRestart. Peltic.so is identical, so it is neither fetched nor
    // reported.
    EXPECT_EQ(first.status, 16) << first.err;
    EXPECT_EQ(first.out, "fetched Lobby\\Lobby\nfetched Lobby\\RES\\ResLobby.dat\n");
    EXPECT_EQ(ReadFile(program_ / "Lobby"), "new lobby program");
    EXPECT_EQ(ReadFile(program_ / "RES/ResLobby.dat"), std::string(3000, 'r'));
    struct stat info {};
    ASSERT_EQ(::stat((program_ / "Lobby").c_str(), &info), 0);
    // Lobby stays 0755 because it is the top-level program. ResLobby.dat is new and not
    // executable, so it gets 0644.
    EXPECT_EQ(info.st_mode & 0777, 0755u);
    ASSERT_EQ(::stat((program_ / "RES/ResLobby.dat").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u);

    ProgramRun second = AutoUpdate();
    EXPECT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(second.out, "");
}

TEST_F(AutoUpdateTest, SomeFilesFailedAsksToRunAgainNoneFetchedIsAFailedCheck) {
    // The first run replaces Lobby and fails on this file: one replaced, one failed, status 1. The
    // second run finds only this file differing and fails it again: none replaced, status 3.
    fs::remove(lobby_on_server_ / "RES/ResLobby.dat"); // still listed by the key file
    ProgramRun partly = AutoUpdate();
    EXPECT_EQ(partly.status, 1);
    EXPECT_NE(partly.out.find("refused Lobby\\RES\\ResLobby.dat: cannot open"), std::string::npos)
        << partly.out;
    // A failed download leaves not even the RES folder behind.
    EXPECT_FALSE(fs::exists(program_ / "RES"));
    ProgramRun again = AutoUpdate();
    EXPECT_EQ(again.status, 3);
}

TEST_F(AutoUpdateTest, NamesOutsideTheLobbysFolderAreRefused) {
    // A hand-built key file with two names. One climbs out of the lobby's folder and the other
    // lies outside it, so both are refused, and refusals alone give status 3.
    std::string key = "\x89key" + U32(16) + U32(0) + U32(2);
    for (std::string name : {"Lobby\\..\\AutoUpdate", "Other\\x"}) {
        key += U32(36 + name.size()) + U32(0) + U32(1) + U32(0) + std::string(16, '\0') +
               U32(name.size()) + name;
    }
    WriteFile(data_ / "update/VudeVori/Lobby.key", key);
    ProgramRun run = AutoUpdate();
    EXPECT_EQ(run.status, 3);
    EXPECT_NE(run.out.find("refused Lobby\\..\\AutoUpdate: name leaves"), std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("refused Other\\x: not in the lobby's folder"), std::string::npos);
    // Error.Log is removed before listing. The check then shows that the two refused names created
    // no file in the program folder.
    fs::remove(program_ / "Error.Log");
    EXPECT_EQ(FilesBelow(scratch_ / "program"),
              (std::vector<std::string>{"AutoServer.ini", "Lobby", "Panels/Peltic.so"}));
}

TEST_F(AutoUpdateTest, AServerThatCannotBeReachedIsAFailedCheckNeverUpToDate) {
    // A list with one server that cannot be reached gives no key file: a failed check, logged on
    // stderr.
    WriteAutoServer({"http://127.0.0.1:1/"});
    ProgramRun run = AutoUpdate();
    EXPECT_EQ(run.status, 3);
    EXPECT_NE(run.err.find("update check failed"), std::string::npos) << run.err;
    // A chosen site that names no server is no success either.
    WriteAutoServer({site()});
    // With a reachable server listed, a site that names no server still gives 3.
    EXPECT_EQ(AutoUpdate({"reserved", autoServer(), "UPDATEMODE=1;UPDATESITE=SERVER5;"}).status, 3);
    // The same arguments with this site value end in a full update, so the 3 above comes from the
    // site alone.
    EXPECT_EQ(AutoUpdate({"reserved", autoServer(), "UPDATEMODE=1;UPDATESITE=serverroot;"}).status,
              16);
}

TEST_F(AutoUpdateTest, UsageErrorsAndTheHelpWithTheStatusConvention) {
    // No arguments at all, or only two, is a usage error.
    EXPECT_EQ(AutoUpdate({}).status, 64);
    EXPECT_EQ(AutoUpdate({"reserved", autoServer()}).status, 64);
    ProgramRun help = AutoUpdate({"--help"});
    EXPECT_EQ(help.status, 0);
    // The help goes to stdout with status 0 and states the low-byte convention.
    EXPECT_NE(help.out.find("low byte"), std::string::npos);
    EXPECT_NE(help.out.find("16  (0xFFFF0010)"), std::string::npos);
}

TEST_F(AutoUpdateTest, TheLobbysSideRestartsAfterAnUpdateAndContinuesWhenUpToDate) {
    SelfUpdateSettings settings;
    settings.updater_path = AUTO_UPDATE_PATH;
    settings.auto_server_path = autoServer();
    // In a fresh fixture the first call replaces files and restarts; the second finds them current
    // and continues. The manual flag changes only UPDATEMODE.
    EXPECT_EQ(RunLobbySelfUpdate(settings, false, ""), UpdaterReaction::kRestart);
    EXPECT_EQ(RunLobbySelfUpdate(settings, true, ""), UpdaterReaction::kContinue);
}

} // namespace
} // namespace update_test
