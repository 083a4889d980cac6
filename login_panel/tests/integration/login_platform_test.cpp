// The whole login conversation against the local platform, over the real network link
// library: directly, through real SOCKS5 and HTTP proxies, with line-server failover, and
// the two command-line programs end to end.

#include "local_platform/password_hash.h"
#include "local_platform/platform_server.h"
#include "login_panel/line_servers.h"
#include "login_panel/login_link.h"
#include "network_link/link_library.h"
#include "platform/text/code_page.h"
#include "platform/tick.h"
#include "test_support/proxy_daemons.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

// Passed to posix_spawn so the spawned programs inherit the test's environment.
extern char** environ;

using namespace login_panel;
namespace fs = std::filesystem;

namespace {

// Reads the whole file as bytes; a file that cannot be opened gives an empty string.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The process id in the name keeps parallel runs apart, and wiping the folder first drops
// leftovers from an earlier run.
fs::path Scratch(const std::string& name) {
    fs::path folder =
        fs::temp_directory_path() / ("login_it_" + name + "_" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

// A data folder for the platform: accounts of every kind and two pushed files.
fs::path MakeDataFolder() {
    // Five accounts: huiyuan fills every record field, putong only a few, suoding is locked, weihu
    // carries result 1 with its own message and qita carries result 110. notice.txt is pushed to
    // every account under a Common subfolder and converted to GBK; vip.txt is pushed only to
    // huiyuan.
    fs::path data = Scratch("data");
    std::ofstream accounts(data / "accounts.ini");
    auto hash = [](const char* pw) { return local_platform::HashPassword(pw, 1000); };
    accounts
        << "[huiyuan]\npassword = " << hash("demo123")
        << "\nid = 100001\nnickname = 会员小明\nsex = 1\nface = 0x0103\nn4 = 5000\nmember = 3\n"
        << "[putong]\npassword = " << hash("demo123") << "\nid = 100002\nnickname = 普通\n"
        << "[suoding]\npassword = " << hash("demo123") << "\nlocked = 1\n"
        << "[weihu]\npassword = " << hash("demo123") << "\nresult = 1\nmessage = 服务器维护中\n"
        << "[qita]\npassword = " << hash("demo123") << "\nresult = 110\n";
    accounts.close();
    fs::create_directories(data / "files");
    std::ofstream(data / "files" / "notice.txt") << "公告：欢迎！\n";
    std::ofstream(data / "files" / "vip.txt") << std::string(20000, 'v'); // several chunks
    std::ofstream(data / "pushed.ini")
        << "[file]\nname = Common\\公告.txt\nsource = files/notice.txt\nconvert = gbk\n"
        << "[file]\nname = vip.txt\nsource = files/vip.txt\naccounts = huiyuan\n";
    std::ofstream(data / "platform.ini") << "[PLATFORM]\nAREAID = 0\nCHUNK = 1000\n";
    return data;
}

struct Outcome {
    bool complete = false;
    bool refused = false;
    std::vector<std::string> statuses; // UTF-8
    panel::LoginResultRecord record{};
};

// The login ends either on a status in kErrorColour or on completion; a refusal only sets the
// flag, and the status shown with it is what ends the wait.
class WaitingListener : public LoginLinkListener {
  public:
    explicit WaitingListener(LineServers* lines) : lines_(lines) {}
    void OnStatus(const platform::GbkText& text, uint32_t argb) override {
        std::lock_guard guard(mutex_);
        outcome.statuses.push_back(text.ToUtf8());
        if (argb == kErrorColour) {
            Finish();
        }
    }
    void OnBusy(bool) override {}
    void OnLoginAccepted(const panel::LoginResultRecord&) override {}
    void OnLoginComplete() override {
        std::lock_guard guard(mutex_);
        outcome.complete = true;
        Finish();
    }
    void OnLoginRefused(int) override {
        std::lock_guard guard(mutex_);
        outcome.refused = true;
    }
    // Hands the link the next server from the LineServers list; with no list, or when the list has
    // none left, the link is told there is nothing more to try.
    bool NextLineServer(uint16_t& port, std::string& host) override {
        if (!lines_) {
            return false;
        }
        auto next = lines_->NextServer();
        if (!next) {
            return false;
        }
        port = next->port;
        host = next->host;
        return true;
    }
    // Kept so a test can check that the password never reaches the log.
    void Log(const platform::GbkText& line) override {
        std::lock_guard guard(mutex_);
        log += line.Bytes() + "\n";
    }
    // The lock is dropped around WatchdogTick because any status the tick raises calls OnStatus,
    // which takes this same non-recursive mutex. Each pass then waits up to 50 ms, for at most 15
    // seconds of real time.
    bool Wait(LoginLink& link) {
        std::unique_lock guard(mutex_);
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (!ended_ && std::chrono::steady_clock::now() < until) {
            guard.unlock();
            link.WatchdogTick();
            guard.lock();
            changed_.wait_for(guard, std::chrono::milliseconds(50));
        }
        return ended_;
    }
    Outcome outcome;
    std::string log;

  private:
    // Called with mutex_ already held by OnStatus or OnLoginComplete.
    void Finish() {
        ended_ = true;
        changed_.notify_all();
    }
    LineServers* lines_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool ended_ = false;
};

class LoginPlatformTest : public ::testing::Test {
  protected:
    // One platform server and one library serve every test in the suite; they are heap objects
    // held in statics so they outlive each test. Ports of 0 let the server pick its own, and
    // authPort() reports the one chosen.
    static void SetUpTestSuite() {
        data = new fs::path(MakeDataFolder());
        local_platform::ServerOptions options;
        options.data_folder = data->string();
        options.auth_port = 0;
        options.http_port = 0;
        options.log = [](const std::string&) {};
        server = new local_platform::PlatformServer(options);
        std::string error;
        ASSERT_TRUE(server->Open(&error)) << error;
        serverThread = new std::thread([] { server->Run(); });
        library = network_link::LinkLibrary::Load(CORDEX_PATH, &error).release();
        ASSERT_NE(library, nullptr) << error;
    }
    // The server is stopped before its thread is joined, since Run returns only after Stop.
    static void TearDownTestSuite() {
        server->Stop();
        serverThread->join();
        delete serverThread;
        delete server;
        delete library;
        fs::remove_all(*data);
        delete data;
    }
    // Each test gets an empty client folder, which is where the pushed files land.
    void SetUp() override { folder_ = Scratch("client"); }
    void TearDown() override { fs::remove_all(folder_); }

    // Makes a fresh socket and LoginLink for each login, with the link's files going into folder_.
    // A port of 0 means the suite server's auth port. The socket is released before the link goes
    // out of scope at the end of the function, and the record is read from the link after that.
    Outcome Login(const std::string& account, const std::string& password,
                  const ProxyRecord& proxy = {}, LineServers* lines = nullptr, uint16_t port = 0,
                  std::string host = "127.0.0.1") {
        network_link::LinkSocket* socket = library->CreateSocket(network_link::kKindServerSocket);
        EXPECT_NE(socket, nullptr);
        WaitingListener listener(lines);
        LoginLink link(*socket, listener, channel::DefaultChannelKeys(),
                       platform::SystemClock::Instance(), folder_.string());
        socket->SetSink(&link);
        LoginRequestFields request;
        request.account = platform::GbkText::FromBytes(account);
        request.password = platform::GbkText::FromBytes(password);
        // The same version number is expected back in record.VersionNumber.
        EXPECT_TRUE(link.SetRequest(request, 0x008FB42F));
        link.SetProxy(proxy);
        link.Start(port ? port : server->authPort(), host);
        EXPECT_TRUE(listener.Wait(link)) << "the login never ended";
        socket->Release();
        Outcome outcome = listener.outcome;
        outcome.record = link.record();
        last_log_ = listener.log;
        return outcome;
    }

    static fs::path* data;
    static local_platform::PlatformServer* server;
    static std::thread* serverThread;
    static network_link::LinkLibrary* library;
    fs::path folder_;
    std::string last_log_;
};

fs::path* LoginPlatformTest::data = nullptr;
local_platform::PlatformServer* LoginPlatformTest::server = nullptr;
std::thread* LoginPlatformTest::serverThread = nullptr;
network_link::LinkLibrary* LoginPlatformTest::library = nullptr;

ProxyRecord ProxyOf(uint16_t type, int port, const char* user = "", const char* password = "") {
    ProxyRecord proxy;
    proxy.type = type;
    SetProxyField(proxy.host, "127.0.0.1");
    SetProxyField(proxy.port, std::to_string(port));
    SetProxyField(proxy.user, user);
    SetProxyField(proxy.password, password);
    return proxy;
}

// sex = 1 arrives in N2 as the character '1', face 0x0103 in N3, n4 in N4 and member = 3 in N14.
// The backslash in the pushed name puts the notice into a Common subfolder, and its text must be
// the GBK form because of convert = gbk.
void ExpectMemberLoggedIn(const Outcome& outcome, const fs::path& folder) {
    ASSERT_TRUE(outcome.complete);
    ASSERT_GE(outcome.statuses.size(), 2u);
    EXPECT_EQ(outcome.statuses[0], "连接服务器成功,准备登录...");
    EXPECT_EQ(outcome.statuses[1], "正在登录...");
    EXPECT_EQ(outcome.record.N1, 100001);
    EXPECT_STREQ(outcome.record.T1, "huiyuan");
    EXPECT_EQ(platform::GbkToUtf8(outcome.record.T4), "会员小明");
    EXPECT_EQ(outcome.record.N2, '1');
    EXPECT_EQ(outcome.record.N3, 0x0103);
    EXPECT_EQ(outcome.record.N4, 5000);
    EXPECT_EQ(outcome.record.N14, 3);
    EXPECT_EQ(outcome.record.VersionNumber, 0x008FB42F);
    EXPECT_EQ(ReadFile(folder / "Common" / "公告.txt"), platform::Utf8ToGbk("公告：欢迎！\n"));
    // All 20000 bytes must arrive whole, although the file is sent in several chunks.
    EXPECT_EQ(ReadFile(folder / "vip.txt"), std::string(20000, 'v'));
}

} // namespace

TEST_F(LoginPlatformTest, DirectLoginFillsTheRecordAndWritesThePushedFiles) {
    ExpectMemberLoggedIn(Login("huiyuan", "demo123"), folder_);
    // The log must not contain the password anywhere.
    EXPECT_EQ(last_log_.find("demo123"), std::string::npos);

    // The folder is emptied between the two logins, so the missing vip.txt shows it was pushed
    // only to huiyuan.
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    Outcome plain = Login("putong", "demo123");
    ASSERT_TRUE(plain.complete);
    EXPECT_EQ(plain.record.N14, 0);
    EXPECT_TRUE(fs::exists(folder_ / "Common" / "公告.txt"));
    EXPECT_FALSE(fs::exists(folder_ / "vip.txt")); // another account's file
}

TEST_F(LoginPlatformTest, RefusalsFromThePlatformShowTheirTexts) {
    struct Case {
        const char* account;
        const char* password;
        const char* text;
    };
    // One case per refusal kind: unknown account, wrong password, locked account, the server's own
    // message for result 1, and the fixed text for result 110.
    const Case cases[] = {
        {"nobody", "demo123", "您所输入的帐号不存在，请重新输入。"},
        {"huiyuan", "wrong", "您所输入的密码不正确，请重新输入。"},
        {"suoding", "demo123", "账号被大厅服务器锁定"},
        {"weihu", "demo123", "服务器维护中"},
        {"qita", "demo123", "您的帐号已在其他区登陆，请使用正确的帐号登陆本区！"},
    };
    for (const Case& c : cases) {
        Outcome outcome = Login(c.account, c.password);
        EXPECT_FALSE(outcome.complete) << c.account;
        EXPECT_TRUE(outcome.refused) << c.account;
        ASSERT_FALSE(outcome.statuses.empty());
        EXPECT_EQ(outcome.statuses.back(), c.text) << c.account;
        // A refused login leaves the record's account id at zero.
        EXPECT_EQ(outcome.record.N1, 0);
    }
}

TEST_F(LoginPlatformTest, ThroughARealSocks5Proxy) {
    test_support::ProxyDaemon socks(test_support::ProxyDaemon::Kind::kSocks5);
    ASSERT_TRUE(socks.running()) << socks.error();
    ExpectMemberLoggedIn(Login("huiyuan", "demo123", ProxyOf(kProxySocks5, socks.port())), folder_);
}

TEST_F(LoginPlatformTest, ThroughARealSocks5ProxyWithCredentials) {
    test_support::ProxyDaemon socks(test_support::ProxyDaemon::Kind::kSocks5WithCredentials,
                                    "puser", "ppass");
    // The credential-checking SOCKS5 daemon may not be available on every machine; the test is
    // skipped then instead of failing.
    if (socks.unavailable()) {
        GTEST_SKIP() << socks.error();
    }
    ASSERT_TRUE(socks.running()) << socks.error();
    ExpectMemberLoggedIn(
        Login("huiyuan", "demo123", ProxyOf(kProxySocks5, socks.port(), "puser", "ppass")),
        folder_);

    // Wrong proxy credentials end with the proxy text and the code 1004.
    Outcome refused =
        Login("huiyuan", "demo123", ProxyOf(kProxySocks5, socks.port(), "puser", "wrong"));
    EXPECT_FALSE(refused.complete);
    ASSERT_FALSE(refused.statuses.empty());
    EXPECT_EQ(refused.statuses.back(), "连接服务器失败，请测试你的代理服务器是否正常！(1004)");
}

TEST_F(LoginPlatformTest, ThroughARealHttpProxyWithCredentials) {
    test_support::ProxyDaemon http(test_support::ProxyDaemon::Kind::kHttp, "puser", "ppass");
    ASSERT_TRUE(http.running()) << http.error();
    ExpectMemberLoggedIn(
        Login("huiyuan", "demo123", ProxyOf(kProxyHttp11, http.port(), "puser", "ppass")), folder_);

    Outcome refused =
        Login("huiyuan", "demo123", ProxyOf(kProxyHttp11, http.port(), "puser", "wrong"));
    EXPECT_FALSE(refused.complete);
    ASSERT_FALSE(refused.statuses.empty());
    // Only the prefix is checked, because the code in parentheses is not fixed for the HTTP proxy.
    EXPECT_EQ(refused.statuses.back().rfind("连接服务器失败，请测试你的代理服务器是否正常！(", 0),
              0u)
        << refused.statuses.back();
}

TEST_F(LoginPlatformTest, HostileNamesPushedByTheServerAreRefusedWithNothingWritten) {
    // A platform whose pushed list names files outside the program folder, a module and an
    // existing program beside one plain file. The absolute name points into a scratch
    // folder, so a refusal that broke would show there instead of touching the system.
    fs::path hostileData = Scratch("hostile_data");
    fs::path outside = Scratch("hostile_outside");
    // Only putong exists on this platform; each of the six pushed names takes its bytes from
    // payload.txt.
    std::ofstream(hostileData / "accounts.ini")
        << "[putong]\npassword = " << local_platform::HashPassword("demo123", 1000) << "\n";
    std::ofstream(hostileData / "payload.txt") << "pushed";
    std::ofstream pushed(hostileData / "pushed.ini");
    for (std::string name :
         {std::string("..\\x.txt"), (outside / "x.txt").string(), std::string("Panels\\Ostrel.dll"),
          std::string("Cordex.so"), std::string("Games\\wuziqi\\wuziqi"), std::string("ok.txt")}) {
        pushed << "[file]\nname = " << name << "\nsource = payload.txt\n";
    }
    pushed.close();
    local_platform::ServerOptions options;
    options.data_folder = hostileData.string();
    options.auth_port = 0;
    options.http_port = 0;
    options.log = [](const std::string&) {};
    local_platform::PlatformServer hostile(options);
    std::string error;
    ASSERT_TRUE(hostile.Open(&error)) << error;
    std::thread running([&] { hostile.Run(); });

    // An existing executable with known contents, so a pushed file of the same name would show as
    // changed contents.
    fs::create_directories(folder_ / "Games" / "wuziqi");
    std::ofstream(folder_ / "Games" / "wuziqi" / "wuziqi") << "game client";
    fs::permissions(folder_ / "Games" / "wuziqi" / "wuziqi", fs::perms::owner_exec,
                    fs::perm_options::add);
    // The login uses the hostile server's port, and that server is stopped and joined as soon as
    // the login ends.
    Outcome outcome = Login("putong", "demo123", {}, nullptr, hostile.authPort());
    hostile.Stop();
    running.join();

    // The login still completes: only ok.txt is written, every other name is refused, and the
    // refusals show in the log.
    EXPECT_TRUE(outcome.complete);
    EXPECT_EQ(ReadFile(folder_ / "ok.txt"), "pushed");
    EXPECT_EQ(ReadFile(folder_ / "Games" / "wuziqi" / "wuziqi"), "game client");
    EXPECT_FALSE(fs::exists(folder_ / "Panels"));
    EXPECT_FALSE(fs::exists(folder_ / "Cordex.so"));
    EXPECT_FALSE(fs::exists(folder_.parent_path() / "x.txt"));
    EXPECT_TRUE(fs::is_empty(outside));
    EXPECT_NE(last_log_.find("refused pushed file"), std::string::npos);
    fs::remove_all(hostileData);
    fs::remove_all(outside);
}

// No proxy listens on the free port, so the connect through it fails with the proxy text.
TEST_F(LoginPlatformTest, ADeadProxyPortFailsWithTheProxyText) {
    Outcome outcome =
        Login("huiyuan", "demo123", ProxyOf(kProxySocks5, test_support::FreeLoopbackPort()));
    EXPECT_FALSE(outcome.complete);
    ASSERT_FALSE(outcome.statuses.empty());
    EXPECT_EQ(outcome.statuses.back().rfind("连接服务器失败，请测试你的代理服务器是否正常！(", 0),
              0u);
}

// The dead port is a free loopback port no one listens on. Selecting the dead line makes it the
// first attempt; when it fails, NextLineServer gives the live line on localhost, and the login
// must then behave exactly like a direct one.
TEST_F(LoginPlatformTest, AFailedLineFailsOverToTheNextUntriedServer) {
    int dead = test_support::FreeLoopbackPort();
    std::ofstream(folder_ / "LineServer.Ini")
        << "[SERVERLIST]\nTOTAL=2\n"
        << "[SERVER1]\nTITLE=dead\nHOST=127.0.0.1\nPORT=" << dead << "\nAUTOSERVER=S1\n"
        << "[SERVER2]\nTITLE=live\nHOST=localhost\nPORT=" << server->authPort()
        << "\nAUTOSERVER=S2\n";
    LineServers lines;
    ASSERT_TRUE(lines.Load((folder_ / "LineServer.Ini").string(),
                           (folder_ / "LineServer.Cfg").string(), "127.0.0.1", 1));
    ASSERT_TRUE(lines.Select(platform::GbkText::FromBytes("dead")));
    lines.StartAttempt();
    auto first = lines.ServerForAttempt();
    ASSERT_TRUE(first);
    Outcome outcome = Login("huiyuan", "demo123", {}, &lines, first->port, first->host);
    ExpectMemberLoggedIn(outcome, folder_);

    // Every line dead: the connect failure is shown once all are tried.
    LineServers allDead;
    std::ofstream(folder_ / "LineServer.Ini")
        << "[SERVERLIST]\nTOTAL=1\n[SERVER1]\nTITLE=d\nHOST=localhost\nPORT=" << dead
        << "\nAUTOSERVER=S\n";
    ASSERT_TRUE(allDead.Load((folder_ / "LineServer.Ini").string(), "", "127.0.0.1", 1));
    allDead.StartAttempt();
    Outcome failed = Login("huiyuan", "demo123", {}, &allDead, static_cast<uint16_t>(dead));
    EXPECT_FALSE(failed.complete);
    ASSERT_FALSE(failed.statuses.empty());
    EXPECT_EQ(failed.statuses.back().rfind("连接服务器失败，请检查你的网络是否正常！(", 0), 0u);
}

namespace {

// status stays -1 when the program could not be started or did not exit normally.
struct ProgramResult {
    int status = -1;
    std::string output;
};

// Standard input comes from input and standard output goes to program.out in scratch, truncated on
// each run; standard error is inherited. args[0] must be a path, since posix_spawn does not search
// PATH.
ProgramResult RunProgram(std::vector<std::string> argv, const fs::path& scratch,
                         const std::string& input = "/dev/null") {
    std::string out = (scratch / "program.out").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char*> args;
    for (std::string& a : argv) {
        args.push_back(a.data());
    }
    args.push_back(nullptr);
    pid_t pid = -1;
    ProgramResult result;
    if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ) == 0) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    result.output = ReadFile(out);
    return result;
}

// Reads until the server closes the connection, so it depends on the server closing after each
// answer; a failed connect returns an empty string.
std::string HttpGet(int port, const std::string& path) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    std::string answer;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        std::string request = "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
        ::send(fd, request.data(), request.size(), 0);
        char buffer[4096];
        ssize_t got;
        while ((got = ::recv(fd, buffer, sizeof buffer, 0)) > 0) {
            answer.append(buffer, static_cast<size_t>(got));
        }
    }
    ::close(fd);
    return answer;
}

} // namespace

// Starts the local platform program with both ports chosen by the system and its standard output
// in platform.out, then runs the probe program against it for success, a password read from input,
// refusals, a dead port, line failover and a SOCKS5 proxy, and finally checks the platform's HTTP
// answers.
TEST(LoginPrograms, ProbeLogsIntoTheLocalPlatformProgramWithTheDemoData) {
    fs::path scratch = Scratch("programs");
    fs::path client = scratch / "client";
    std::string platformOut = (scratch / "platform.out").string();
    std::vector<std::string> argv = {LOCAL_PLATFORM_PATH,
                                     "--data",
                                     std::string(LOBBY_SOURCE_DIR) + "/local_platform/demo_data",
                                     "--auth-port",
                                     "0",
                                     "--http-port",
                                     "0",
                                     "--client-files",
                                     client.string()};
    std::vector<char*> args;
    for (std::string& a : argv) {
        args.push_back(a.data());
    }
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, platformOut.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    pid_t platform = -1;
    ASSERT_EQ(posix_spawn(&platform, args[0], &actions, nullptr, args.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);

    int authPort = 0, httpPort = 0;
    // Polls every 25 ms, up to 200 times (5 seconds), until both port lines are printed and the
    // http-port line has its newline, so the number is not read half written.
    for (int i = 0; i < 200 && !httpPort; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
        std::string text = ReadFile(platformOut);
        size_t a = text.find("auth-port=");
        size_t h = text.find("http-port=");
        if (a != std::string::npos && h != std::string::npos &&
            text.find('\n', h) != std::string::npos) {
            // 10 is the length of "auth-port=" and also of "http-port=", so atoi starts at the
            // first digit.
            authPort = std::atoi(text.c_str() + a + 10);
            httpPort = std::atoi(text.c_str() + h + 10);
        }
    }
    ASSERT_GT(httpPort, 0) << ReadFile(platformOut);

    std::string ini = (client / "Lobby.ini").string();
    auto probe = [&](const char* account, const char* password, int port) {
        return RunProgram({LOGIN_PROBE_PATH, "--ini", ini, "--host", "127.0.0.1", "--port",
                           std::to_string(port), "--account", account, "--password", password,
                           "--dir", client.string()},
                          scratch);
    };
    // The probe exits with 0 on success, 1 when the platform refuses the login and 2 when it
    // cannot connect, as the checks below expect.
    ProgramResult ok = probe("huiyuan", "demo123", authPort);
    EXPECT_EQ(ok.status, 0) << ok.output;
    EXPECT_NE(ok.output.find("status: 连接服务器成功,准备登录...\nstatus: 正在登录...\n"),
              std::string::npos);
    EXPECT_NE(ok.output.find("N1=100001\n"), std::string::npos) << ok.output;
    EXPECT_NE(ok.output.find("T4=会员小明\n"), std::string::npos);
    EXPECT_NE(ok.output.find("N14=3\n"), std::string::npos);
    // 9417775 is 0x008FB42F in decimal, the same version the suite's Login passes to SetRequest.
    EXPECT_NE(ok.output.find("VersionNumber=9417775\n"), std::string::npos);
    EXPECT_EQ(ok.output.find("demo123"), std::string::npos);
    EXPECT_NE(ok.output.find("file: "), std::string::npos);
    // Every field of the record, in the record's order, one "NAME=value" line each.
    std::vector<std::string> names;
    std::istringstream lines(ok.output);
    // Every line that is not a status or file line is a record field, and its name is the text
    // before the first '='.
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("status: ", 0) != 0 && line.rfind("file: ", 0) != 0) {
            names.push_back(line.substr(0, line.find('=')));
        }
    }
    const std::vector<std::string> recordOrder = {"VersionNumber",
                                                  "N1",
                                                  "T1",
                                                  "T2",
                                                  "T3",
                                                  "T4",
                                                  "password",
                                                  "N2",
                                                  "N3",
                                                  "N4",
                                                  "N5",
                                                  "N6",
                                                  "N7",
                                                  "N8",
                                                  "N9",
                                                  "N10",
                                                  "N11",
                                                  "N12",
                                                  "N13",
                                                  "N14"};
    EXPECT_EQ(names, recordOrder) << ok.output;
    EXPECT_TRUE(fs::exists(client / "vimbry.zip"));
    EXPECT_NE(platform::GbkToUtf8(ReadFile(client / "vimbry.zip")).find("中国象棋"),
              std::string::npos);

    // A password read from standard input stays off the command line.
    std::ofstream(scratch / "password.txt") << "demo123\n";
    // A password of "-" makes the probe read it from standard input, here the file password.txt.
    ProgramResult fromInput = RunProgram({LOGIN_PROBE_PATH, "--ini", ini, "--host", "127.0.0.1",
                                          "--port", std::to_string(authPort), "--account", "putong",
                                          "--password", "-", "--dir", client.string()},
                                         scratch, (scratch / "password.txt").string());
    EXPECT_EQ(fromInput.status, 0) << fromInput.output;
    EXPECT_NE(fromInput.output.find("N1=100002\n"), std::string::npos);

    ProgramResult refused = probe("huiyuan", "wrong", authPort);
    EXPECT_EQ(refused.status, 1) << refused.output;
    EXPECT_NE(refused.output.find("status: 您所输入的密码不正确，请重新输入。"), std::string::npos);
    ProgramResult locked = probe("suoding", "demo123", authPort);
    EXPECT_EQ(locked.status, 1);
    EXPECT_NE(locked.output.find("status: 账号被大厅服务器锁定"), std::string::npos);
    ProgramResult dead = probe("huiyuan", "demo123", test_support::FreeLoopbackPort());
    EXPECT_EQ(dead.status, 2) << dead.output;
    EXPECT_NE(dead.output.find("status: 连接服务器失败，请检查你的网络是否正常！("),
              std::string::npos);

    // Line-server failover: the chosen line's port is dead, the next line answers.
    std::ofstream(client / "LineServer.Ini")
        << "[SERVERLIST]\nTOTAL=2\n[SERVER1]\nTITLE=dead\nHOST=127.0.0.1\nPORT="
        << test_support::FreeLoopbackPort() << "\nAUTOSERVER=S\n[SERVER2]\nTITLE=live\n"
        << "HOST=localhost\nPORT=" << authPort << "\nAUTOSERVER=S\n";
    // The Cfg selects the dead line, so the probe must fail over to the live one.
    std::ofstream(client / "LineServer.Cfg") << "[SERVER]\nTITLE=dead\n";
    ProgramResult failover =
        RunProgram({LOGIN_PROBE_PATH, "--ini", ini, "--host", "127.0.0.1", "--port",
                    std::to_string(authPort), "--account", "putong", "--password", "demo123",
                    "--lines", (client / "LineServer.Ini").string(), "--dir", client.string()},
                   scratch);
    EXPECT_EQ(failover.status, 0) << failover.output;
    EXPECT_NE(failover.output.find("N1=100002\n"), std::string::npos);

    // Through a real SOCKS5 proxy.
    test_support::ProxyDaemon socks(test_support::ProxyDaemon::Kind::kSocks5);
    ASSERT_TRUE(socks.running()) << socks.error();
    ProgramResult proxied = RunProgram(
        {LOGIN_PROBE_PATH, "--ini", ini, "--host", "127.0.0.1", "--port", std::to_string(authPort),
         "--account", "putong", "--password", "demo123", "--proxy", "socks5", "--proxy-host",
         "127.0.0.1", "--proxy-port", std::to_string(socks.port()), "--dir", client.string()},
        scratch);
    EXPECT_EQ(proxied.status, 0) << proxied.output;

    // The expected counts come from the demo data folder.
    std::string counts = HttpGet(httpPort, "/online?roomid=101,102,999,");
    EXPECT_NE(counts.find("\r\n\r\nONLINE0:36,12,0,"), std::string::npos) << counts;
    std::string home = HttpGet(httpPort, "/");
    EXPECT_EQ(home.rfind("HTTP/1.1 200", 0), 0u);
    std::string key = HttpGet(httpPort, "/VudeVori/Games/wuziqi.key");
    // The key's body must begin with the byte 0x89 followed by "key".
    EXPECT_NE(key.find("\r\n\r\n\x89key"), std::string::npos);

    ::kill(platform, SIGTERM);
    int status = 0;
    ::waitpid(platform, &status, 0);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    fs::remove_all(scratch);
}
