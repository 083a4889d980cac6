// room-probe against the local platform program: its authentication server and its room
// servers, started on free loopback ports with the demo data.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <thread>

// Declared so that Spawn can hand each child the test process's own environment.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// Reads the whole file into a string; a file that does not exist yet gives an empty string, so
// polling before the platform has written anything finds nothing instead of failing.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

// Starts argv[0] as a path (posix_spawn does no PATH search), with stdin from /dev/null, stdout
// truncated into `out` and stderr into `out` + ".err". It returns the child's pid, or -1 when the
// spawn fails. argv is taken by value so that data() yields the writable char* that args points
// into; those strings outlive the posix_spawn call.
pid_t Spawn(std::vector<std::string> argv, const std::string& out) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, (out + ".err").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char*> args;
    for (std::string& a : argv) {
        args.push_back(a.data());
    }
    args.push_back(nullptr);
    pid_t pid = -1;
    // posix_spawn reports failure through its return value, not errno, so any nonzero value means
    // no child.
    if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) {
        pid = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// status stays -1 unless the probe was spawned, reaped and exited normally; then it holds the exit
// code.
struct Result {
    int status = -1;
    std::string output;
};

// The platform program, once for the whole suite.
class Platform {
  public:
    // The scratch directory carries the test's pid so that parallel runs do not share files. Port
    // 0 for each service lets the platform pick free ports and print them to its stdout, which the
    // loop below polls.
    Platform() {
        scratch_ = fs::temp_directory_path() / ("room-probe-test-" + std::to_string(::getpid()));
        fs::create_directories(scratch_ / "client");
        const std::string out = (scratch_ / "platform.out").string();
        pid_ = Spawn({LOCAL_PLATFORM_PATH, "--data",
                      std::string(LOBBY_SOURCE_DIR) + "/local_platform/demo_data", "--auth-port",
                      "0", "--http-port", "0", "--room-port", "0", "--client-files",
                      (scratch_ / "client").string()},
                     out);
        // Each "room=<id>:<port>" line maps a room id, possibly negative, to its port; the
        // required newline keeps a half-written line from being parsed.
        static const std::regex roomLine("room=(-?[0-9]+):([0-9]+)\n");
        // Polls every 25 ms for at most 400 rounds, about 10 seconds, and stops after the first
        // round that found any room line. If "auth-port=" never appears, auth_port_ stays 0, which
        // the first test asserts against.
        for (int i = 0; i < 400 && rooms_.empty(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
            const std::string text = ReadFile(out);
            const size_t a = text.find("auth-port=");
            if (a != std::string::npos) {
                // Parsing starts right after the 10 characters of "auth-port=", and atoi stops at
                // the first non-digit.
                auth_port_ = std::atoi(text.c_str() + a + 10);
            }
            for (auto it = std::sregex_iterator(text.begin(), text.end(), roomLine);
                 it != std::sregex_iterator(); ++it) {
                rooms_[std::stoi((*it)[1])] = std::stoi((*it)[2]);
            }
        }
    }
    // SIGTERM and then waitpid, so the platform has exited before its scratch directory is
    // removed; the error_code overload keeps remove_all from throwing out of the destructor.
    ~Platform() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
        std::error_code ignored;
        fs::remove_all(scratch_, ignored);
    }

    // Runs room-probe once against one room with the demo login, appending `extra`. The ini path
    // lies in the directory given to the platform as --client-files. A room without a known port
    // is sent to port 1, so the probe still runs and its exit status can be checked. Each run
    // writes its own numbered output file.
    Result Probe(int room, std::vector<std::string> extra, const char* account = "huiyuan") {
        std::vector<std::string> argv = {ROOM_PROBE_PATH,
                                         "--ini",
                                         (scratch_ / "client" / "Lobby.ini").string(),
                                         "--host",
                                         "127.0.0.1",
                                         "--port",
                                         std::to_string(rooms_.count(room) ? rooms_[room] : 1),
                                         "--room",
                                         std::to_string(room),
                                         "--account",
                                         account,
                                         "--password",
                                         "demo123",
                                         "--login",
                                         "--auth-host",
                                         "127.0.0.1",
                                         "--auth-port",
                                         std::to_string(auth_port_)};
        argv.insert(argv.end(), extra.begin(), extra.end());
        const std::string out = (scratch_ / ("probe" + std::to_string(++runs_) + ".out")).string();
        Result result;
        pid_t pid = Spawn(argv, out);
        int status = 0;
        // The status is taken only if waitpid reaped this very child and it exited normally;
        // otherwise it stays -1.
        if (pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) {
            result.status = WEXITSTATUS(status);
        }
        // The output is read even when the spawn or the wait failed, so assertion messages show
        // whatever the probe printed.
        result.output = ReadFile(out);
        return result;
    }

    const std::map<int, int>& rooms() const { return rooms_; }
    int authPort() const { return auth_port_; }

  private:
    fs::path scratch_;
    pid_t pid_ = -1;
    int auth_port_ = 0;
    int runs_ = 0;
    std::map<int, int> rooms_;
};

// A function-local static: the platform starts on the first call, is shared by every test and is
// stopped at program exit.
Platform& TheP() {
    static Platform platform;
    return platform;
}

TEST(RoomProbe, WalksEveryRoomOfTheDemoCatalogueToItsNormalState) {
    Platform& platform = TheP();
    // If the auth port never appeared, the test stops here rather than probing every room.
    ASSERT_GT(platform.authPort(), 0);
    // The room-module rooms of the catalogue; the directly started game has no room server.
    for (int room : {101, 102, 103, 201, 202, 301, 302, 401, 501, 502}) {
        ASSERT_TRUE(platform.rooms().count(room)) << room;
        // Each room must reach step=7 with positive table and player counts, start with the
        // unseated own values that --stand later restores, answer the bank query, and never echo
        // the password.
        Result r = platform.Probe(room, {"--bank-info"});
        EXPECT_EQ(r.status, 0) << room << "\n" << r.output;
        EXPECT_NE(r.output.find("step=7\n"), std::string::npos) << r.output;
        EXPECT_TRUE(std::regex_search(r.output, std::regex("room=" + std::to_string(room) +
                                                           " tables=[1-9][0-9]* players=[1-9]")))
            << r.output;
        EXPECT_NE(r.output.find("own: state=0 table=65535 seat=255 wallet="), std::string::npos);
        EXPECT_NE(r.output.find("bank: result=0 wallet="), std::string::npos);
        EXPECT_EQ(r.output.find("demo123"), std::string::npos);
        EXPECT_NE(r.output.rfind("closed: "), std::string::npos);
    }
}

// The expected lines must appear in this order, because each search begins where the previous
// match was found. Bank numbers: a deposit of 100 gives wallet 9900 and bank 50100, a withdrawal
// of 50 gives 9950 and 50050, and the transfer of 30 leaves the wallet at 9950 and the bank at
// 50020.
TEST(RoomProbe, ActionsEachWaitForTheirAnswer) {
    Result r = TheP().Probe(401, {"--sit", "7:0", "--ready", "--chat", "大家好", "--deposit", "100",
                                  "--withdraw", "50", "--transfer", "100002:30", "--use-prop",
                                  "301:1:喇叭测试", "--wait-game", "30", "--stay", "8", "--stand"});
    EXPECT_EQ(r.status, 0) << r.output;
    const char* expected[] = {
        "seat-answer: result=0\n",
        "own: state=1 table=7 seat=0",
        "own: state=2 table=7 seat=0",
        "chat: channel=2 area=1 id=100001 text=CHAT:ROOM:大家好\n",
        "bank: result=0 wallet=9900 bank=50100\n",
        "bank: result=0 wallet=9950 bank=50050\n",
        "bank: result=0 wallet=9950 bank=50020\n",
        "prop: result=0 id=301 count=1\n",
        "game-start: table=7\n",
        "own: state=1 table=7 seat=0",
        "game-end: text=本局游戏结束",
        "seat-answer: result=0\n",
        "own: state=0 table=65535 seat=255",
    };
    size_t at = 0;
    for (const char* line : expected) {
        const size_t found = r.output.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << "\n" << r.output;
        at = found;
    }
}

TEST(RoomProbe, RefusalsAndLocalChecks) {
    Platform& platform = TheP();
    // Amounts outside 1..2147483647 and accounts outside 32 bits: refused, nothing sent.
    for (std::vector<std::string> bad : {std::vector<std::string>{"--deposit", "2147483648"},
                                         {"--withdraw", "0"},
                                         {"--transfer", "4294979641:10"}}) {
        // 2147483648 is one past the int32 maximum, 0 is below 1, and 4294979641 exceeds
        // 4294967295. Each must exit 1 before any "step=" line is printed.
        Result r = platform.Probe(101, bad);
        EXPECT_EQ(r.status, 1) << r.output;
        EXPECT_EQ(r.output.find("step="), std::string::npos) << r.output;
    }
    // The server refuses what the wallet cannot pay.
    Result poor = platform.Probe(101, {"--deposit", "2000000000"});
    EXPECT_EQ(poor.status, 1) << poor.output;
    EXPECT_NE(poor.output.find("bank: result=1 "), std::string::npos) << poor.output;
    // A wrong password never reaches the room.
    Result wrong = platform.Probe(101, {}, "nobody");
    EXPECT_NE(wrong.status, 0);
    // A room the server does not have: refused at the join.
    Result missing = platform.Probe(999, {});
    EXPECT_EQ(missing.status, 2) << missing.output;
}

} // namespace
