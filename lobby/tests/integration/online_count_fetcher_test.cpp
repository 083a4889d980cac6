// The online-count fetcher through the real network link library, against the local
// platform's count service and against a server of the test that misbehaves.
#include "lobby/core/online_count_fetcher.h"
#include "lobby/tests/integration/http_test_server.h"
#include "network_link/link_library.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>

// The process environment, passed to posix_spawn so the platform child inherits it.
extern char** environ;

namespace {

using namespace std::chrono_literals;
using Counts = std::vector<std::int32_t>;

// Counts the fetcher's notifications and lets a test wait for them.
class Notifications {
  public:
    // Each call of the returned callback, on whichever thread makes it, bumps the count under the
    // lock and wakes the waiters.
    std::function<void()> Callback() {
        return [this] {
            std::lock_guard guard(lock_);
            ++count_;
            changed_.notify_all();
        };
    }
    // Returns true once at least count notifications have arrived, or false when limit runs out
    // first.
    bool WaitFor(int count, std::chrono::milliseconds limit) {
        std::unique_lock guard(lock_);
        return changed_.wait_for(guard, limit, [&] { return count_ >= count; });
    }
    int count() {
        std::lock_guard guard(lock_);
        return count_;
    }

  private:
    std::mutex lock_;
    std::condition_variable changed_;
    int count_ = 0;
};

class FetcherTest : public ::testing::Test {
  protected:
    // Loads the network link library from the stage directory; the fetcher gets that library and
    // the notification callback.
    void SetUp() override {
        std::string error;
        library_ = network_link::LinkLibrary::Load(
            std::string(LOBBY_STAGE_DIR) + "/Lobby/Cordex.so", &error);
        ASSERT_TRUE(library_) << error;
        fetcher_ = std::make_unique<lobby::OnlineCountFetcher>(*library_, notes_.Callback());
    }
    void TearDown() override {
        // The fetcher goes before the library it was built on.
        fetcher_.reset();
        library_.reset();
    }
    // Waits for the requests to be answered (or dropped).
    void WaitIdle(std::chrono::milliseconds limit = 10s) {
        // Polls every 5 ms and gives up at the limit even if requests remain, so a test never
        // hangs here and checks the results itself.
        const auto until = std::chrono::steady_clock::now() + limit;
        while (fetcher_->requests_in_flight() > 0 && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(5ms);
        }
    }

    Notifications notes_;
    std::unique_ptr<network_link::LinkLibrary> library_;
    std::unique_ptr<lobby::OnlineCountFetcher> fetcher_;
};

// The local platform with the demo data, on free ports.
class LocalPlatform {
  public:
    // Starts the platform tool with port 0 for both services and its stdout sent to a per-process
    // file, from which OnlineAddress reads what it prints.
    LocalPlatform() {
        out_ = std::filesystem::temp_directory_path() /
               ("lobby-platform-" + std::to_string(::getpid()) + ".out");
        std::vector<std::string> args = {std::string(LOBBY_STAGE_DIR) + "/tools/local-platform",
                                         "--data",
                                         std::string(LOBBY_SOURCE_DIR) +
                                             "/local_platform/demo_data",
                                         "--auth-port",
                                         "0",
                                         "--http-port",
                                         "0"};
        std::vector<char*> argv;
        for (auto& a : args) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        // If spawning fails, pid_ stays -1, so OnlineAddress returns empty at once and the
        // destructor kills nothing.
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
            pid_ = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
    }
    ~LocalPlatform() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
        std::filesystem::remove(out_);
    }
    // The "online=" address it printed.
    std::string OnlineAddress() {
        // Rereads the whole file up to 500 times, 10 ms apart (about 5 s), because the child may
        // not have printed the line yet.
        for (int i = 0; i < 500 && pid_ > 0; ++i) {
            std::ifstream in(out_);
            for (std::string line; std::getline(in, line);) {
                if (line.rfind("online=", 0) == 0) {
                    std::string address = line.substr(7);
                    return address.substr(0, address.find('?'));
                }
            }
            std::this_thread::sleep_for(10ms);
        }
        return {};
    }

  private:
    pid_t pid_ = -1;
    std::filesystem::path out_;
};

// Two fetches for games 1 and 2 against the demo data. Answers may arrive in either order, so they
// are keyed by game id, and within an answer the counts follow the order of the room ids asked
// for.
TEST_F(FetcherTest, CountsFromTheLocalPlatform) {
    LocalPlatform platform;
    const std::string address = platform.OnlineAddress();
    ASSERT_FALSE(address.empty());
    fetcher_->SetServiceAddress(address);
    ASSERT_TRUE(fetcher_->Fetch(1, {101, 102, 103}));
    ASSERT_TRUE(fetcher_->Fetch(2, {201, 202}));
    ASSERT_TRUE(notes_.WaitFor(2, 10s));
    auto answers = fetcher_->TakeAnswers();
    ASSERT_EQ(answers.size(), 2u);
    std::map<std::int32_t, Counts> by_game;
    for (auto& a : answers) {
        by_game[a.game_id] = a.counts;
    }
    EXPECT_EQ(by_game[1], (Counts{36, 12, 0}));
    EXPECT_EQ(by_game[2], (Counts{88, 41}));
    // The request objects went back to the pool and serve again.
    ASSERT_TRUE(fetcher_->Fetch(2, {202}));
    ASSERT_TRUE(notes_.WaitFor(3, 10s));
    EXPECT_EQ(fetcher_->TakeAnswers().at(0).counts, (Counts{41}));
}

// Answers with a wrong tag or HTTP 500 must yield neither a notification nor an answer; the good
// path's reply then parses to 12 and 5.
TEST_F(FetcherTest, FaultyAnswersChangeNoCount) {
    lobby_test::HttpTestServer server([](const std::string& path) {
        if (path.find("wrongtag") != std::string::npos) {
            return lobby_test::HttpTestServer::Reply{200, "TAG:1,2,"};
        }
        if (path.find("error") != std::string::npos) {
            return lobby_test::HttpTestServer::Reply{500, "ABCDEFG:1,2,"};
        }
        return lobby_test::HttpTestServer::Reply{200, "ABCDEFG:12,5,"};
    });
    for (const char* path : {"/wrongtag", "/error"}) {
        fetcher_->SetServiceAddress(server.Address(path));
        ASSERT_TRUE(fetcher_->Fetch(1, {1, 2}));
        // Waits for idle rather than for a notification, because a faulty answer notifies nothing.
        WaitIdle();
    }
    EXPECT_EQ(notes_.count(), 0);
    EXPECT_TRUE(fetcher_->TakeAnswers().empty());
    // The same objects then carry a good answer.
    fetcher_->SetServiceAddress(server.Address("/good"));
    ASSERT_TRUE(fetcher_->Fetch(1, {1, 2}));
    ASSERT_TRUE(notes_.WaitFor(1, 10s));
    EXPECT_EQ(fetcher_->TakeAnswers().at(0).counts, (Counts{12, 5}));
    // Room ids go out as a roomid query, each id followed by a comma; the recorded paths show that
    // each of the three requests was sent once.
    EXPECT_EQ(server.paths(),
              (std::vector<std::string>{"/wrongtag?roomid=1,2,", "/error?roomid=1,2,",
                                        "/good?roomid=1,2,"}));
}

TEST_F(FetcherTest, GameWithoutRoomsIsNeverAsked) {
    // An empty room list sends no request: Fetch returns false and nothing is in flight.
    EXPECT_FALSE(fetcher_->Fetch(9, {}));
    EXPECT_EQ(fetcher_->requests_in_flight(), 0u);
}

// The server holds its reply for 1.5 s. Stop must drop the request in flight at once and refuse
// further fetches, and the late reply must not notify.
TEST_F(FetcherTest, StoppingWhileASlowAnswerIsOnItsWayDeliversNothing) {
    lobby_test::HttpTestServer server([](const std::string&) {
        return lobby_test::HttpTestServer::Reply{200, "ABCDEFG:3,", 1500ms};
    });
    fetcher_->SetServiceAddress(server.Address("/slow"));
    ASSERT_TRUE(fetcher_->Fetch(1, {1}));
    // Gives the request time to reach the server before the in-flight count is checked.
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(fetcher_->requests_in_flight(), 1u);
    fetcher_->Stop();
    EXPECT_EQ(fetcher_->requests_in_flight(), 0u);
    EXPECT_FALSE(fetcher_->Fetch(1, {1})); // a stopped fetcher asks no more
    // Waits past the 1.5 s delay, so a late delivery would have shown up in the count.
    std::this_thread::sleep_for(1600ms);
    EXPECT_EQ(notes_.count(), 0);
}

} // namespace
