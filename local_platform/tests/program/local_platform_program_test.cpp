// The local-platform program as an operator runs it: it prints its ports, stops cleanly
// on SIGINT and SIGTERM even with clients connected, refuses a bad command line or data
// folder, pushes a catalogue that names the ports its rooms are really served on, and its
// build-key command writes a game's key file.

#include "local_platform/key_file.h"
#include "local_platform/room_catalogue.h"
#include "platform/file_io.h"
#include "platform/text/code_page.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>
#include <vector>

// Handed to posix_spawn, so each child gets the test's own environment.
extern char** environ;

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

const std::string kDemo = std::string(LOBBY_SOURCE_DIR) + "/local_platform/demo_data";

// The folder name carries the test name and the pid. The folder is emptied and recreated, so
// output left from an earlier run cannot satisfy a check.
fs::path Scratch(const std::string& name) {
    fs::path folder =
        fs::temp_directory_path() / ("lp_program_" + name + "_" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

// A missing or unreadable file reads as an empty string.
std::string Read(const fs::path& path) {
    return platform::ReadWholeFile(path.string()).value_or("");
}

// The program started with its standard output and error in files of `scratch`.
class Program {
  public:
    // LOCAL_PLATFORM_PATH goes in front as argv[0] and is also the path spawned. Standard output
    // and error are opened truncated with mode 0600 as out.txt and err.txt. If the spawn fails,
    // pid_ stays -1 and started() returns false.
    Program(std::vector<std::string> arguments, const fs::path& scratch)
        : out_(scratch / "out.txt"), err_(scratch / "err.txt") {
        arguments.insert(arguments.begin(), LOCAL_PLATFORM_PATH);
        std::vector<char*> argv;
        for (std::string& a : arguments) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        posix_spawn_file_actions_addopen(&actions, 2, err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
            pid_ = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
    }
    // A program still running is killed and reaped, so no test leaves a child behind. After
    // WaitForExit has reaped it, pid_ is -1 and nothing is done.
    ~Program() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    bool started() const { return pid_ > 0; }
    void Signal(int number) const { ::kill(pid_, number); }

    // The exit status, or -1 when the program did not exit normally within the limit.
    int WaitForExit(std::chrono::milliseconds limit = 10s) {
        // Polls every 10 ms. Once the child is reaped, pid_ is cleared so the destructor does not
        // signal that pid again.
        auto until = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < until) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(10ms);
        }
        return -1;
    }

    // The value of a "name=value" line the program printed, waiting for it to appear.
    std::string PrintedValue(const std::string& name, std::chrono::milliseconds limit = 10s) {
        // Rereads the whole output file on each poll and returns only once the line's newline has
        // arrived, so a half-written line is never returned. For example, "auth-port=40123\n"
        // gives "40123". Only the first occurrence counts, and an empty string comes back at the
        // limit.
        auto until = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < until) {
            std::string text = Read(out_);
            size_t at = text.find(name + "=");
            size_t end = at == std::string::npos ? at : text.find('\n', at);
            if (end != std::string::npos) {
                return text.substr(at + name.size() + 1, end - at - name.size() - 1);
            }
            std::this_thread::sleep_for(10ms);
        }
        return {};
    }

    std::string errors() const { return Read(err_); }
    std::string output() const { return Read(out_); }

  private:
    fs::path out_;
    fs::path err_;
    pid_t pid_ = -1;
};

// Returns the connected descriptor, or -1 after closing it when connect fails. A refused
// connection once the program has stopped gives -1.
int ConnectLoopback(int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The "<key>=<id>:<port>" lines the program printed, by room id.
std::map<int32_t, int> PrintedRooms(const std::string& output, const std::string& key) {
    // Lines that do not start with "key=" or do not parse as two integers are skipped, and a
    // repeated room id keeps its last port. "room=201:40001" maps 201 to 40001.
    std::map<int32_t, int> rooms;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        int room = 0, port = 0;
        if (line.rfind(key + "=", 0) == 0 &&
            std::sscanf(line.c_str() + key.size() + 1, "%d:%d", &room, &port) == 2) {
            rooms[room] = port;
        }
    }
    return rooms;
}

// Runs a program to its end with its output in `out`; its exit status, or -1.
int RunToEnd(std::vector<std::string> arguments, const fs::path& out) {
    // arguments[0] must be the program's path. Standard input is /dev/null, so the child cannot
    // wait on the test's input. Only standard output is captured, and the wait has no time limit.
    std::vector<char*> argv;
    for (std::string& a : arguments) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = -1;
    int status = 0;
    const bool spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    if (!spawned || ::waitpid(pid, &status, 0) != pid) {
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

TEST(LocalPlatformProgram, StopsCleanlyOnEitherSignalWithClientsConnected) {
    // The whole run repeats for each signal, each time in a fresh scratch folder.
    for (int signalNumber : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signalNumber);
        fs::path scratch = Scratch("signal");
        // Port 0 lets the program choose free ports, which are then read back from its printed
        // lines.
        Program program({"--data", kDemo, "--auth-port", "0", "--http-port", "0"}, scratch);
        ASSERT_TRUE(program.started());
        int authPort = std::atoi(program.PrintedValue("auth-port").c_str());
        int httpPort = std::atoi(program.PrintedValue("http-port").c_str());
        ASSERT_GT(authPort, 0) << program.errors();
        ASSERT_GT(httpPort, 0);
        EXPECT_EQ(program.PrintedValue("online"),
                  "http://127.0.0.1:" + std::to_string(httpPort) + "/online");
        EXPECT_EQ(program.PrintedValue("web"),
                  "http://127.0.0.1:" + std::to_string(httpPort) + "/");
        // Idle clients on both servers must not hold the stop up.
        int authClient = ConnectLoopback(authPort);
        int httpClient = ConnectLoopback(httpPort);
        ASSERT_GE(authClient, 0);
        ASSERT_GE(httpClient, 0);
        // The signal arrives while both idle connections are still open.
        program.Signal(signalNumber);
        EXPECT_EQ(program.WaitForExit(), 0);
        // Exit status 0 together with the "stopped" line on standard error tells a clean stop from
        // a kill.
        EXPECT_NE(program.errors().find("local-platform: stopped"), std::string::npos);
        // A refused connection shows that the lobby listener was closed.
        EXPECT_EQ(ConnectLoopback(authPort), -1);
        ::close(authClient);
        ::close(httpClient);
        fs::remove_all(scratch);
    }
}

TEST(LocalPlatformProgram, RefusesABadCommandLineOrDataFolder) {
    fs::path scratch = Scratch("refusals");
    struct Case {
        std::vector<std::string> arguments;
        int status;
        const char* says;
    };
    // Usage errors exit 2 and a missing data folder exits 1. The cases are no arguments, --data
    // with no value, "data" with no dashes, and build-key without --keyword and --out.
    const Case cases[] = {
        {{}, 2, "usage:"},
        {{"--data"}, 2, "usage:"},
        {{"data", kDemo}, 2, "usage:"},
        {{"--data", (scratch / "missing").string()}, 1, "no accounts.ini"},
        {{"build-key", "--games", kDemo}, 2, "usage:"},
    };
    for (const Case& c : cases) {
        // All cases share one scratch folder, but each Program truncates out.txt and err.txt when
        // it starts, so errors() shows only that case's text.
        Program program(c.arguments, scratch);
        ASSERT_TRUE(program.started());
        EXPECT_EQ(program.WaitForExit(), c.status) << c.says;
        EXPECT_NE(program.errors().find(c.says), std::string::npos) << program.errors();
    }
    fs::remove_all(scratch);
}

TEST(LocalPlatformProgram, BuildKeyWritesTheKeyFileOfAGameFolder) {
    fs::path scratch = Scratch("build_key");
    fs::path games = scratch / "Games";
    fs::create_directories(games / "chess" / "res");
    std::ofstream(games / "chess" / "chess") << "program bytes";
    // A 3000-byte file in a subfolder gives the key a nested entry as well as the top-level
    // program file.
    std::ofstream(games / "chess" / "res" / "board.png") << std::string(3000, 'b');
    fs::path out = scratch / "chess.key";

    Program program(
        {"build-key", "--games", games.string(), "--keyword", "chess", "--out", out.string()},
        scratch);
    ASSERT_TRUE(program.started());
    ASSERT_EQ(program.WaitForExit(), 0) << program.errors();
    std::string error;
    // The written file must match the library's BuildKeyFile byte for byte and start with the key
    // magic.
    EXPECT_EQ(Read(out), local_platform::BuildKeyFile(games.string(), "chess", &error));
    EXPECT_EQ(Read(out).substr(0, 4), "\x89key");
    struct stat info {};
    // stat reads back the permission bits the program gave the new file.
    ASSERT_EQ(::stat(out.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u); // served to everyone by the web side

    Program missing({"build-key", "--games", games.string(), "--keyword", "go", "--out",
                     (scratch / "go.key").string()},
                    scratch);
    // A keyword with no folder exits 1, says so, and leaves no output file behind.
    EXPECT_EQ(missing.WaitForExit(), 1);
    EXPECT_NE(missing.errors().find("no game folder"), std::string::npos);
    EXPECT_FALSE(fs::exists(scratch / "go.key"));
    fs::remove_all(scratch);
}

// With --room-port 0 the rooms listen on a free port, and the catalogue a client gets at
// login names that port: a room entered from it is reached.
TEST(LocalPlatformProgram, TheCatalogueOfTheLoginNamesThePortItsRoomsListenOn) {
    fs::path scratch = Scratch("room_ports");
    fs::path client = scratch / "client";
    // --client-files makes the program write the client's settings into client, and the login
    // probe below then reads Lobby.ini from there.
    Program program({"--data", kDemo, "--auth-port", "0", "--http-port", "0", "--room-port", "0",
                     "--client-files", client.string()},
                    scratch);
    ASSERT_TRUE(program.started());
    // The room lines are read only once web= has appeared, so the test relies on them having been
    // printed by then.
    ASSERT_FALSE(program.PrintedValue("web").empty()) << program.errors();
    const std::map<int32_t, int> served = PrintedRooms(program.output(), "room");
    // Room 201 must be served, and with free room ports no room may be printed as unserved.
    ASSERT_TRUE(served.count(201)) << program.output();
    EXPECT_TRUE(PrintedRooms(program.output(), "unserved").empty()) << program.output();

    // The probe logs in as the demo member against the printed lobby port. Its exit status must be
    // 0, and the catalogue it received is then read from client/vimbry.zip.
    const int probe =
        RunToEnd({LOGIN_PROBE_PATH, "--ini", (client / "Lobby.ini").string(), "--host", "127.0.0.1",
                  "--port", program.PrintedValue("auth-port"), "--account", "huiyuan", "--password",
                  "demo123", "--dir", client.string()},
                 scratch / "probe.txt");
    ASSERT_EQ(probe, 0) << Read(scratch / "probe.txt");
    const std::string catalogue = platform::GbkToUtf8(Read(client / "vimbry.zip"));
    const std::vector<local_platform::RoomPlan> rooms =
        local_platform::ParseCatalogueRooms(catalogue);
    ASSERT_FALSE(rooms.empty()) << catalogue;
    // Every room in the received catalogue must be one the program printed as served, on the same
    // port.
    for (const local_platform::RoomPlan& room : rooms) {
        ASSERT_TRUE(served.count(room.id)) << room.id;
        EXPECT_EQ(room.port, served.at(room.id)) << room.id;
    }
    // A connection to room 201's port shows that something is listening there.
    const int room = ConnectLoopback(served.at(201));
    EXPECT_GE(room, 0);
    ::close(room);
    fs::remove_all(scratch);
}

// A room port another program holds is named on the output, so a script can take free ports
// instead; the rest of the platform still serves.
TEST(LocalPlatformProgram, RoomsWhosePortIsTakenArePrintedAsUnserved) {
    fs::path scratch = Scratch("room_taken");
    // The Gomoku rooms' fixed port, held here (or already by another program).
    int holder = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(17102);
    (void)!::bind(holder, reinterpret_cast<sockaddr*>(&address), sizeof address);
    (void)!::listen(holder, 1);
    // No --room-port is given, so the rooms keep their catalogue ports. Rooms 201 and 202 must
    // both be reported unserved on 17102, while the rest of the program still prints its web line.
    Program program({"--data", kDemo, "--auth-port", "0", "--http-port", "0"}, scratch);
    ASSERT_TRUE(program.started());
    ASSERT_FALSE(program.PrintedValue("web").empty()) << program.errors();
    const std::map<int32_t, int> unserved = PrintedRooms(program.output(), "unserved");
    // A missing entry reads as 0, so the failure shows which room went unreported and at() never
    // throws.
    EXPECT_EQ(unserved.count(201) ? unserved.at(201) : 0, 17102) << program.output();
    EXPECT_EQ(unserved.count(202) ? unserved.at(202) : 0, 17102) << program.output();
    // Room 201 must not also be printed as served.
    EXPECT_FALSE(PrintedRooms(program.output(), "room").count(201)) << program.output();
    ::close(holder);
    fs::remove_all(scratch);
}
