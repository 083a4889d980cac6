// Web requests (kind 0x20001) against a real HTTP(S) server started on loopback.

#include "cordex/tests/test_peers.h"

#include <gtest/gtest.h>

#include <memory>

#include <curl/curl.h>

#include <fstream>
#include <thread>
#include <unistd.h>

namespace {

using namespace cordex_test;
using network_link::LinkRequest;

// Stores each response code and body under a lock. after_answer runs outside the lock on the
// delivering thread, so it may call back into the request.
class AnswerSink : public network_link::LinkRequestSink {
  public:
    struct Answer {
        int code;
        std::string text;
    };
    std::function<void(LinkRequest*)> after_answer;

    void OnResponse(LinkRequest* request, std::int32_t code, const char* text) override {
        {
            std::lock_guard lock(mutex_);
            // A null text is stored as an empty string.
            answers_.push_back({code, text ? text : ""});
        }
        changed_.notify_all();
        if (after_answer) {
            after_answer(request);
        }
    }
    bool WaitForAnswers(std::size_t count, std::chrono::milliseconds limit = 10s) {
        std::unique_lock lock(mutex_);
        // count is a running total of all answers so far, so callers pass 1, 2, 3 in turn.
        return changed_.wait_for(lock, limit, [&] { return answers_.size() >= count; });
    }
    std::vector<Answer> Answers() {
        std::lock_guard lock(mutex_);
        return answers_;
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Answer> answers_;
};

// The paths are fixed at compile time from LOBBY_SOURCE_DIR, so the server script, certificate and
// key are read from the source tree.
constexpr char kServer[] = LOBBY_SOURCE_DIR "/cordex/tests/data/web_test_server.py";
constexpr char kCert[] = LOBBY_SOURCE_DIR "/cordex/tests/data/web_test_cert.pem";
constexpr char kKey[] = LOBBY_SOURCE_DIR "/cordex/tests/data/web_test_key.pem";

class WebRequestTest : public ::testing::Test {
  protected:
    // Starts one server for plain HTTP and a second, given the certificate and key, for HTTPS.
    // Both serve root_, whose count.txt holds the body the tests expect. WaitForPort makes sure
    // each accepts connections before any test runs.
    static void SetUpTestSuite() {
        ASSERT_EQ(access("/usr/bin/python3", X_OK), 0);
        root_ = std::make_unique<std::string>(ScratchFolder("web_root"));
        std::ofstream(*root_ + "count.txt") << "onlinecnt:12,5,";
        http_port_ = FreePort();
        https_port_ = FreePort();
        http_ = std::make_unique<ChildProcess>(std::vector<std::string>{"/usr/bin/python3", kServer,
                                                                        std::to_string(http_port_),
                                                                        *root_},
                                               *root_ + "http.log");
        https_ = std::make_unique<ChildProcess>(
            std::vector<std::string>{"/usr/bin/python3", kServer, std::to_string(https_port_),
                                     *root_, kCert, kKey},
            *root_ + "https.log");
        ASSERT_TRUE(WaitForPort(http_port_, 10s));
        ASSERT_TRUE(WaitForPort(https_port_, 10s));
    }
    static void TearDownTestSuite() {
        http_.reset();
        https_.reset();
        root_.reset();
    }
    // Each test gets a fresh library and request. sink_ is a fixture member, so it outlives the
    // request that points to it.
    void SetUp() override {
        library_ = LoadCordex();
        request_ = library_->CreateRequest();
        ASSERT_NE(request_, nullptr);
        request_->SetSink(&sink_);
    }
    void TearDown() override {
        request_->Release();
        library_.reset();
    }
    static std::string Http(const std::string& path) {
        return "http://127.0.0.1:" + std::to_string(http_port_) + path;
    }

    static inline std::unique_ptr<std::string> root_;
    static int http_port_, https_port_;
    static inline std::unique_ptr<ChildProcess> http_;
    static inline std::unique_ptr<ChildProcess> https_;
    std::unique_ptr<network_link::LinkLibrary> library_;
    LinkRequest* request_ = nullptr;
    AnswerSink sink_;
};

// These non-inline statics need a definition outside the class.
int WebRequestTest::http_port_ = 0;
int WebRequestTest::https_port_ = 0;

TEST_F(WebRequestTest, OneAnswerPerRequestAndReusableAfterReset) {
    ASSERT_TRUE(request_->Request(Http("/files/count.txt").c_str()));
    // A second Request while the first is running returns false. Reset must come before the object
    // takes another address.
    EXPECT_FALSE(request_->Request(Http("/files/count.txt").c_str())); // busy
    ASSERT_TRUE(sink_.WaitForAnswers(1));
    request_->Reset();
    ASSERT_TRUE(request_->Request(Http("/status/404").c_str()));
    ASSERT_TRUE(sink_.WaitForAnswers(2));
    request_->Reset();
    ASSERT_TRUE(request_->Request(Http("/redirect/302?to=/files/count.txt").c_str()));
    ASSERT_TRUE(sink_.WaitForAnswers(3));
    // The pause gives any stray extra answer time to arrive, so the size check would catch more
    // than one answer per request.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));

    const auto answers = sink_.Answers();
    ASSERT_EQ(answers.size(), 3u);
    EXPECT_EQ(answers[0].code, 0);
    EXPECT_EQ(answers[0].text, "onlinecnt:12,5,");
    // An HTTP error is reported as its status, success as 0, and a 302 is followed to the final
    // body.
    EXPECT_EQ(answers[1].code, 404);
    EXPECT_EQ(answers[2].code, 0);
    EXPECT_EQ(answers[2].text, "onlinecnt:12,5,");
}

TEST_F(WebRequestTest, ResetFromInsideTheAnswerAndRequestAgain) {
    int answered = 0;
    // Resets and requests again from inside the answer twice, for three answers in all, all
    // delivered with code 0.
    sink_.after_answer = [&](LinkRequest* r) {
        r->Reset();
        if (++answered < 3) {
            r->Request(Http("/files/count.txt").c_str());
        }
    };
    ASSERT_TRUE(request_->Request(Http("/files/count.txt").c_str()));
    ASSERT_TRUE(sink_.WaitForAnswers(3));
    for (const auto& a : sink_.Answers()) {
        EXPECT_EQ(a.code, 0);
    }
}

TEST_F(WebRequestTest, FailuresBelowHttpCarryTheTransferError) {
    // Nothing listens on a fresh FreePort, so the code is kRequestTransferError plus curl's
    // connect error.
    ASSERT_TRUE(request_->Request(
        ("http://127.0.0.1:" + std::to_string(FreePort()) + "/files/count.txt").c_str()));
    ASSERT_TRUE(sink_.WaitForAnswers(1));
    EXPECT_EQ(sink_.Answers()[0].code, network_link::kRequestTransferError + CURLE_COULDNT_CONNECT);

    // The certificate of the test server is not trusted: HTTPS checks it.
    request_->Reset();
    ASSERT_TRUE(request_->Request(
        ("https://127.0.0.1:" + std::to_string(https_port_) + "/files/count.txt").c_str()));
    ASSERT_TRUE(sink_.WaitForAnswers(2));
    EXPECT_EQ(sink_.Answers()[1].code,
              network_link::kRequestTransferError + CURLE_PEER_FAILED_VERIFICATION);

    request_->Reset();
    // A body that ends before its announced length is reported as kRequestTransferError plus
    // CURLE_PARTIAL_FILE.
    EXPECT_TRUE(request_->Request(Http("/short").c_str()));
    ASSERT_TRUE(sink_.WaitForAnswers(3));
    EXPECT_EQ(sink_.Answers()[2].code, network_link::kRequestTransferError + CURLE_PARTIAL_FILE);

    request_->Reset();
    // Request accepts the address, and curl's refusal arrives as an answer rather than as a false
    // return.
    EXPECT_TRUE(request_->Request("ftp://127.0.0.1/x")); // not a web address: refused by curl
    ASSERT_TRUE(sink_.WaitForAnswers(4));
    EXPECT_EQ(sink_.Answers()[3].code,
              network_link::kRequestTransferError + CURLE_UNSUPPORTED_PROTOCOL);
}

// other is released while /slow is still being served. 1.5 s later, quiet must still hold no
// answer, so Release stops any delivery.
TEST_F(WebRequestTest, ReleaseWhileRunningDeliversNothing) {
    LinkRequest* other = library_->CreateRequest();
    AnswerSink quiet;
    other->SetSink(&quiet);
    ASSERT_TRUE(other->Request(Http("/slow").c_str()));
    std::this_thread::sleep_for(std::chrono::milliseconds(200)); // the transfer is running
    other->Release();
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_TRUE(quiet.Answers().empty());
}

} // namespace
