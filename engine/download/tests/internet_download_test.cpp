// Downloads from servers the test starts on loopback: our HTTP(S) test server (which
// can stage faults such as a body cut short) and pyftpdlib.

#include "engine/download/internet_download.h"
#include "platform/text/code_page.h"
#include "test_support/proxy_daemons.h"

#include <gtest/gtest.h>

#include <memory>

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <optional>
#include <regex>
#include <spawn.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

using engine::Downloader;
using namespace std::chrono_literals;

constexpr char kPython[] = "/usr/bin/python3";
constexpr char kServer[] = LOBBY_SOURCE_DIR "/cordex/tests/data/web_test_server.py";
constexpr char kCert[] = LOBBY_SOURCE_DIR "/cordex/tests/data/web_test_cert.pem";
constexpr char kKey[] = LOBBY_SOURCE_DIR "/cordex/tests/data/web_test_key.pem";

int FreePort() {
    return test_support::FreeLoopbackPort();
}

bool WaitForPort(int port) {
    return test_support::WaitForLoopbackPort(port, 10000);
}

// A server process of the test, ended by its own pid.
class Server {
  public:
    explicit Server(std::vector<std::string> argv) {
        std::vector<char*> args;
        for (auto& a : argv) {
            args.push_back(a.data());
        }
        args.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        if (posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), environ) != 0) {
            pid_ = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Server() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }

  private:
    pid_t pid_ = -1;
};

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string Pattern(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>((i * 7919) >> 3);
    }
    return bytes;
}

class InternetDownloadTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        ASSERT_EQ(access(kPython, X_OK), 0);
        root_ = std::make_unique<std::string>(testing::TempDir() + "download_root_" +
                                              std::to_string(getpid()));
        std::filesystem::create_directories(*root_ + "/pub/games");
        std::ofstream(*root_ + "/big.bin", std::ios::binary) << Pattern(3 * 1024 * 1024 + 17);
        std::ofstream(*root_ + "/pub/games/game.key", std::ios::binary) << Pattern(70001);
        std::ofstream(*root_ + "/empty.txt", std::ios::binary);
        http_port_ = FreePort();
        https_port_ = FreePort();
        ftp_port_ = FreePort();
        http_ = std::make_unique<Server>(
            std::vector<std::string>{kPython, kServer, std::to_string(http_port_), *root_});
        https_ = std::make_unique<Server>(std::vector<std::string>{
            kPython, kServer, std::to_string(https_port_), *root_, kCert, kKey});
        ftp_ = std::make_unique<Server>(std::vector<std::string>{
            kPython, "-m", "pyftpdlib", "-i", "127.0.0.1", "-p", std::to_string(ftp_port_), "-d",
            *root_, "-u", "lobby", "-P", "s3cret"});
        ASSERT_TRUE(WaitForPort(http_port_) && WaitForPort(https_port_) && WaitForPort(ftp_port_))
            << "a test server did not start";
    }
    static void TearDownTestSuite() {
        http_.reset();
        https_.reset();
        ftp_.reset();
        std::filesystem::remove_all(*root_);
        root_.reset();
    }
    void SetUp() override {
        log_path_ = testing::TempDir() + "Error_" +
                    testing::UnitTest::GetInstance()->current_test_info()->name() + ".Log";
        std::filesystem::remove(log_path_);
        options_.error_log_path = log_path_;
    }

    static std::string Http(const std::string& path) {
        return "http://127.0.0.1:" + std::to_string(http_port_) + path;
    }
    static std::string Ftp(const std::string& path, const std::string& login = "lobby:s3cret@") {
        return "ftp://" + login + "127.0.0.1:" + std::to_string(ftp_port_) + path;
    }

    // Reads in 1 KiB pieces as the lobby does; -1 in `last` on failure.
    static std::string ReadAll(Downloader& d, int& last) {
        std::string body;
        char piece[1024];
        while ((last = d.Read(piece, sizeof piece)) > 0) {
            body.append(piece, static_cast<std::size_t>(last));
        }
        return body;
    }

    std::unique_ptr<Downloader> Make(const std::string& url) {
        auto d = Downloader::Create(url, options_);
        EXPECT_NE(d, nullptr) << url;
        return d;
    }

    static inline std::unique_ptr<std::string> root_;
    static int http_port_, https_port_, ftp_port_;
    static inline std::unique_ptr<Server> http_;
    static inline std::unique_ptr<Server> https_;
    static inline std::unique_ptr<Server> ftp_;
    std::string log_path_;
    Downloader::Options options_;
};

int InternetDownloadTest::http_port_ = 0;
int InternetDownloadTest::https_port_ = 0;
int InternetDownloadTest::ftp_port_ = 0;

TEST_F(InternetDownloadTest, SchemesDecideTheKind) {
    EXPECT_EQ(Make(Http("/x"))->kind(), Downloader::Kind::kHttp);
    EXPECT_EQ(Make("https://example.org/x")->kind(), Downloader::Kind::kHttp);
    EXPECT_EQ(Make("example.org/x")->kind(), Downloader::Kind::kHttp);
    EXPECT_EQ(Make(Ftp("/x"))->kind(), Downloader::Kind::kFtp);
    EXPECT_EQ(Downloader::Create("gopher://example.org/x", options_), nullptr);
    EXPECT_EQ(Downloader::Create("file:///etc/passwd", options_), nullptr);
    EXPECT_EQ(Downloader::Create("", options_), nullptr);
    EXPECT_EQ(Downloader::Create("http://exa mple.org/", options_), nullptr);
}

struct HttpCase {
    const char* name;
    std::string path;
    int opened;
    int last_read;     // after Open succeeded: 0 complete, -1 failed
    std::string body;  // expected when complete
    std::string error; // expected error text (prefix) when not complete
};

TEST_F(InternetDownloadTest, HttpAnswersTable) {
    const std::string big = Pattern(3 * 1024 * 1024 + 17);
    const std::string chunked(3 * 1024, 'c');
    const std::string server = "127.0.0.1:" + std::to_string(http_port_);
    const HttpCase cases[] = {
        {"200", "/files/big.bin", 1, 0, big, ""},
        {"302 absolute", "/redirect/302?to=" + Http("/files/empty.txt"), 1, 0, "", ""},
        {"301 relative keeps the port", "/redirect/301?to=/files/big.bin", 1, 0, big, ""},
        {"303 relative without slash", "/redirect/303?to=files/empty.txt", 1, 0, "", ""},
        {"redirect loop", "/loop", 0, 0, "", "Too many redirects"},
        {"404", "/status/404", 0, 0, "", "Failed to retrieve a HTTP 200 status, Status Code:404\n"},
        {"401", "/auth", 0, 0, "", "Failed to retrieve a HTTP 200 status, Status Code:401\n"},
        {"407", "/proxy-auth", 0, 0, "", "Failed to retrieve a HTTP 200 status, Status Code:407\n"},
        {"chunked", "/chunked", 1, 0, chunked, ""},
        {"chunked cut", "/chunked-cut", 1, -1, "", "Failed in call to InternetReadFile"},
        {"short body", "/short", 1, -1, "", "Failed in call to InternetReadFile"},
    };
    for (const HttpCase& c : cases) {
        auto d = Make(Http(c.path));
        ASSERT_TRUE(d);
        EXPECT_EQ(d->Open(Http(c.path)), c.opened) << c.name << ": " << d->GetErrorText();
        if (c.opened == 0) {
            EXPECT_EQ(d->GetErrorText().rfind(c.error, 0), 0u)
                << c.name << ": " << d->GetErrorText();
            EXPECT_EQ(d->Read(nullptr, 0), -1);
            continue;
        }
        int last = 0;
        const std::string body = ReadAll(*d, last);
        EXPECT_EQ(last, c.last_read) << c.name;
        if (c.last_read == 0) {
            EXPECT_TRUE(body == c.body) << c.name << " got " << body.size() << " bytes";
        } else {
            EXPECT_EQ(d->GetErrorText().rfind(c.error, 0), 0u)
                << c.name << ": " << d->GetErrorText();
        }
    }
}

struct CredentialsCase {
    const char* name;
    std::string path;
    const char* user;
    const char* password;
    int opened;
    std::string body; // when opened; the server's /headers answers the Authorization it got
};

TEST_F(InternetDownloadTest, CredentialsGoOnlyToTheServerOfTheUrl) {
    const std::string other_server =
        "http://localhost:" + std::to_string(http_port_) + "/headers"; // another host name
    const CredentialsCase cases[] = {
        {"right credentials", "/auth", "lobby", "s3cret", 1, "welcome"},
        {"wrong password", "/auth", "lobby", "guess", 0, ""},
        {"no credentials", "/auth", nullptr, nullptr, 0, ""},
        {"redirect on the same server", "/redirect/302?to=/headers", "lobby", "s3cret", 1,
         "Basic bG9iYnk6czNjcmV0"},
        {"redirect to another server", "/redirect/302?to=" + other_server, "lobby", "s3cret", 1,
         "none"},
    };
    for (const CredentialsCase& c : cases) {
        auto d = Make(Http(c.path));
        ASSERT_TRUE(d);
        ASSERT_EQ(d->Open(Http(c.path), c.user, c.password), c.opened)
            << c.name << ": " << d->GetErrorText();
        if (c.opened == 0) {
            EXPECT_EQ(d->GetErrorText(), "Failed to retrieve a HTTP 200 status, Status Code:401\n")
                << c.name;
            continue;
        }
        int last = 1;
        EXPECT_EQ(ReadAll(*d, last), c.body) << c.name;
        EXPECT_EQ(last, 0) << c.name;
    }
}

TEST_F(InternetDownloadTest, LengthIsAnnouncedOrUnknown) {
    auto d = Make(Http("/files/big.bin"));
    ASSERT_EQ(d->Open(Http("/files/big.bin")), 1);
    EXPECT_TRUE(d->HasContentLength());
    EXPECT_EQ(d->GetContentLength(), 3 * 1024 * 1024 + 17);
    EXPECT_NE(d->GetStatusText().find("INTERNET_STATUS_RESPONSE_RECEIVED, HTTP/1.1 200 OK"),
              std::string::npos)
        << d->GetStatusText();
    EXPECT_EQ(d->GetStatusCode(), 41);

    auto chunked = Make(Http("/chunked"));
    ASSERT_EQ(chunked->Open(Http("/chunked")), 1);
    EXPECT_FALSE(chunked->HasContentLength());
    EXPECT_EQ(chunked->GetContentLength(), 0);
}

TEST_F(InternetDownloadTest, UrlWithoutSchemeIsTakenAsHttp) {
    const std::string bare = "127.0.0.1:" + std::to_string(http_port_) + "/files/empty.txt";
    auto d = Make(bare);
    EXPECT_EQ(d->Open(bare), 1) << d->GetErrorText();
    int last = 1;
    EXPECT_EQ(ReadAll(*d, last), "");
    EXPECT_EQ(last, 0);
}

TEST_F(InternetDownloadTest, ErrorLogHasNumberedLinesAndNoCredentials) {
    {
        auto redirect = Make(Http("/x"));
        auto missing = Make(Http("/x"));
        EXPECT_EQ(redirect->Open(Http("/redirect/302?to=http://ann:pw@127.0.0.1:" +
                                      std::to_string(http_port_) + "/status/404")),
                  0);
        EXPECT_EQ(missing->Open("http://ann:secret99@127.0.0.1:" + std::to_string(http_port_) +
                                "/nowhere%zz bad"),
                  0);
    }
    const std::string log = ReadFile(log_path_);
    const std::string month = platform::Utf8ToGbk("月"), day = platform::Utf8ToGbk("日");
    const std::regex line("\\[Line\\.(\\d+) [ 1]\\d" + month + "[ 123]\\d" + day +
                          " \\d\\d:\\d\\d:\\d\\d \\] (.*)");
    std::istringstream lines(log);
    std::vector<std::string> texts;
    int expected_number = 0;
    for (std::string text; std::getline(lines, text);) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(text, m, line)) << text;
        EXPECT_EQ(std::stoi(m[1]), expected_number++);
        texts.push_back(m[2]);
    }
    ASSERT_EQ(texts.size(), 3u) << log;
    EXPECT_EQ(texts[0],
              "Redirect:http://127.0.0.1:" + std::to_string(http_port_) + "/status/404 :302");
    EXPECT_EQ(texts[1], "Failed to retrieve a HTTP 200 status, Status Code:404");
    EXPECT_EQ(log.find("secret99"), std::string::npos);
    EXPECT_EQ(log.find(":pw@"), std::string::npos);

    // The log was closed with its last holder; a new opening numbers from 0 again.
    { EXPECT_EQ(Make(Http("/x"))->Open(Http("/status/500")), 0); }
    EXPECT_NE(ReadFile(log_path_).find("[Line.0", log.size()), std::string::npos);
}

TEST_F(InternetDownloadTest, LongUrlsAndServerTextsOverrunNothing) {
    const std::string long_path = "/echo?" + std::string(5000, 'q');
    auto d = Make(Http(long_path));
    ASSERT_EQ(d->Open(Http(long_path)), 1) << d->GetErrorText();
    int last = 1;
    EXPECT_EQ(ReadAll(*d, last), long_path);
    EXPECT_EQ(last, 0);

    const std::string long_missing = "/status/404?" + std::string(5000, 'z');
    auto missing = Make(Http(long_missing));
    EXPECT_EQ(missing->Open(Http(long_missing)), 0);
    const std::string unparsable = "http://" + std::string(6000, 'h') + " /";
    auto bad = Make("http://127.0.0.1/");
    EXPECT_EQ(bad->Open(unparsable), 0);
    EXPECT_EQ(bad->GetErrorText().rfind("Failed to parse the URL: ", 0), 0u);
    EXPECT_EQ(bad->GetErrorText(), "Failed to parse the URL: " + unparsable + ".\n");
}

TEST_F(InternetDownloadTest, HttpsChecksTheCertificate) {
    const std::string url = "https://127.0.0.1:" + std::to_string(https_port_) + "/files/big.bin";
    auto untrusted = Make(url);
    EXPECT_EQ(untrusted->Open(url), 0);
    EXPECT_EQ(untrusted->GetErrorText(),
              "Failed in call to HttpSendRequest, Error:60\n"); // peer failed verification

    options_.ca_file = kCert;
    auto trusted = Make(url);
    ASSERT_EQ(trusted->Open(url), 1) << trusted->GetErrorText();
    int last = 1;
    EXPECT_EQ(ReadAll(*trusted, last).size(), 3u * 1024 * 1024 + 17);
    EXPECT_EQ(last, 0);

    // No quiet fall back to plain HTTP.
    const std::string downgrade = "https://127.0.0.1:" + std::to_string(https_port_) +
                                  "/redirect/302?to=" + Http("/files/empty.txt");
    auto d = Make(downgrade);
    EXPECT_EQ(d->Open(downgrade), 0);
    EXPECT_EQ(d->GetErrorText().rfind("Refused a redirect from HTTPS", 0), 0u);
}

TEST_F(InternetDownloadTest, FtpDownloadsExactBytesWithTheirSize) {
    auto d = Make(Ftp("/pub/games/game.key"));
    ASSERT_EQ(d->Open(Ftp("/pub/games/game.key")), 1) << d->GetErrorText();
    EXPECT_EQ(d->GetContentLength(), 70001);
    int last = 1;
    EXPECT_TRUE(ReadAll(*d, last) == Pattern(70001));
    EXPECT_EQ(last, 0);

    // Credentials given to Open replace those of the URL.
    auto replaced = Make(Ftp("/empty.txt", "nobody:wrong@"));
    ASSERT_EQ(replaced->Open(Ftp("/empty.txt", "nobody:wrong@"), "lobby", "s3cret"), 1)
        << replaced->GetErrorText();
    EXPECT_EQ(ReadAll(*replaced, last), "");
    EXPECT_EQ(last, 0);
}

TEST_F(InternetDownloadTest, FtpMissingDirectoryOrFileFailsWithTheReason) {
    auto no_dir = Make(Ftp("/pub/nothere/game.key"));
    EXPECT_EQ(no_dir->Open(Ftp("/pub/nothere/game.key")), 0);
    EXPECT_EQ(no_dir->GetErrorText().rfind("550 ", 0), 0u) << no_dir->GetErrorText();
    EXPECT_EQ(no_dir->GetErrorText().find_first_of("\r\n"), std::string::npos);

    auto no_file = Make(Ftp("/pub/games/other.key"));
    EXPECT_EQ(no_file->Open(Ftp("/pub/games/other.key")), 0);
    EXPECT_EQ(no_file->GetErrorText(), "Unable to open remote file other.key");

    EXPECT_EQ(ReadFile(log_path_), ""); // FTP failures are not HTTP's log lines
}

// Sets (or removes, with nothing) one environment variable for its lifetime and puts
// the earlier value back afterwards, so no other test sees the change.
class ScopedEnvironmentVariable {
  public:
    ScopedEnvironmentVariable(std::string name, std::optional<std::string> value)
        : name_(std::move(name)) {
        if (const char* earlier = std::getenv(name_.c_str())) {
            earlier_ = earlier;
        }
        Put(value);
    }
    ~ScopedEnvironmentVariable() { Put(earlier_); }
    ScopedEnvironmentVariable(const ScopedEnvironmentVariable&) = delete;
    ScopedEnvironmentVariable& operator=(const ScopedEnvironmentVariable&) = delete;

  private:
    void Put(const std::optional<std::string>& value) const {
        if (value) {
            setenv(name_.c_str(), value->c_str(), 1);
        } else {
            unsetenv(name_.c_str());
        }
    }

    std::string name_;
    std::optional<std::string> earlier_;
};

// HTTPS downloads that go through a real CONNECT proxy named by the user's environment,
// as on a network that reaches the outside only through one.
class InternetDownloadThroughProxyTest : public InternetDownloadTest {
  protected:
    void SetUp() override {
        InternetDownloadTest::SetUp();
        ASSERT_TRUE(proxy_.running()) << proxy_.error();
        options_.ca_file = kCert;
    }

    static std::string Https(const std::string& path) {
        return "https://127.0.0.1:" + std::to_string(https_port_) + path;
    }
    // How many tunnels the proxy has been asked for so far.
    int TunnelsOpened() const {
        const std::string log = ReadFile(proxy_.folder() + "/output.log");
        const std::string request = "CONNECT 127.0.0.1:" + std::to_string(https_port_) + " ";
        int count = 0;
        for (std::size_t at = log.find(request); at != std::string::npos;
             at = log.find(request, at + 1)) {
            ++count;
        }
        return count;
    }

    test_support::ProxyDaemon proxy_{test_support::ProxyDaemon::Kind::kHttp};
    ScopedEnvironmentVariable https_proxy_{"https_proxy",
                                           "http://127.0.0.1:" + std::to_string(proxy_.port())};
    ScopedEnvironmentVariable upper_https_proxy_{"HTTPS_PROXY", std::nullopt};
    ScopedEnvironmentVariable all_proxy_{"all_proxy", std::nullopt};
    ScopedEnvironmentVariable no_proxy_{"no_proxy", std::nullopt};
    ScopedEnvironmentVariable upper_no_proxy_{"NO_PROXY", std::nullopt};
};

struct ProxiedCase {
    const char* name;
    std::string path;
    int opened;
    std::string body;  // expected when opened, read to its end
    std::string error; // expected when not opened
    int tunnels;       // one per request the download made
};

TEST_F(InternetDownloadThroughProxyTest, ServerAnswersAreReadPastTheProxyReply) {
    const std::string big = Pattern(3 * 1024 * 1024 + 17);
    const ProxiedCase cases[] = {
        {"200 file", "/files/big.bin", 1, big, "", 1},
        {"404", "/status/404", 0, "", "Failed to retrieve a HTTP 200 status, Status Code:404\n", 1},
        {"missing file", "/files/nothere.bin", 0, "",
         "Failed to retrieve a HTTP 200 status, Status Code:404\n", 1},
        {"302 relative", "/redirect/302?to=/files/big.bin", 1, big, "", 2},
        {"301 absolute", "/redirect/301?to=" + Https("/files/empty.txt"), 1, "", "", 2},
        {"redirect to a 404", "/redirect/302?to=/status/404", 0, "",
         "Failed to retrieve a HTTP 200 status, Status Code:404\n", 2},
    };
    for (const ProxiedCase& c : cases) {
        const int tunnels_before = TunnelsOpened();
        auto d = Make(Https(c.path));
        ASSERT_TRUE(d);
        const int opened = d->Open(Https(c.path));
        EXPECT_EQ(opened, c.opened) << c.name << ": " << d->GetErrorText();
        if (opened == 1) {
            int last = 1;
            const std::string body = ReadAll(*d, last);
            EXPECT_EQ(last, 0) << c.name << ": " << d->GetErrorText();
            EXPECT_TRUE(body == c.body)
                << c.name << " got " << body.size() << " bytes: " << body.substr(0, 40);
        } else {
            EXPECT_EQ(d->GetErrorText(), c.error) << c.name;
        }
        d.reset();
        EXPECT_EQ(TunnelsOpened() - tunnels_before, c.tunnels) << c.name;
    }
}

} // namespace
