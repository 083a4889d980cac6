// AutoServer.ini: the main server, further servers, defaults and left-out entries.

#include "lobby/update/update_servers.h"
#include "platform/file_io.h"
#include "platform/text/code_page.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;
using namespace lobby::update;

class UpdateServersTest : public ::testing::Test {
  protected:
    void SetUp() override {
        path_ = (fs::temp_directory_path() / ("autoserver_" + std::to_string(::getpid()) + ".ini"))
                    .string();
    }
    void TearDown() override { fs::remove(path_); }
    std::vector<UpdateServer> Read(const std::string& text) {
        EXPECT_TRUE(platform::WriteFileAtomic(path_, platform::Utf8ToGbk(text)));
        log_.clear();
        return ReadUpdateServers(
            path_, [this](const platform::GbkText& line) { log_.push_back(line.Bytes()); });
    }
    std::string path_;
    std::vector<std::string> log_;
};

TEST_F(UpdateServersTest, ServersInFileOrderWithDefaultsAndSlashes) {
    auto servers = Read("[SERVERROOT]\nSITE=http://a/x\n[SERVERLIST]\nTOTAL=3\n"
                        "[SERVER1]\nTITLE=备用\nSITE=http://b/\n"
                        "[SERVER2]\nTITLE=空\n"
                        "[server3]\nsite=ftp://c\n");
    ASSERT_EQ(servers.size(), 3u);
    EXPECT_EQ(servers[0].name, "SERVERROOT");
    EXPECT_EQ(servers[0].title.Bytes(), platform::Utf8ToGbk("服务器主站"));
    EXPECT_EQ(servers[0].site, "http://a/x/");
    EXPECT_EQ(servers[1].name, "SERVER1");
    EXPECT_EQ(servers[1].title.Bytes(), platform::Utf8ToGbk("备用"));
    EXPECT_EQ(servers[1].site, "http://b/");
    EXPECT_EQ(servers[2].name, "SERVER3");
    EXPECT_EQ(servers[2].title.Bytes(), platform::Utf8ToGbk("更新服务器3"));
    EXPECT_EQ(servers[2].site, "ftp://c/");
    ASSERT_EQ(log_.size(), 1u); // SERVER2 has no SITE
    EXPECT_NE(log_[0].find(platform::Utf8ToGbk("空")), std::string::npos);

    EXPECT_EQ(ServersToAsk(servers, "").size(), 3u);
    auto chosen = ServersToAsk(servers, "server3");
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(chosen[0].site, "ftp://c/");
    EXPECT_TRUE(ServersToAsk(servers, "SERVER0").empty());
}

TEST_F(UpdateServersTest, NoMainSiteOrNoFileMeansNoServers) {
    EXPECT_TRUE(
        Read("[SERVERROOT]\nTITLE=x\n[SERVERLIST]\nTOTAL=1\n[SERVER1]\nSITE=http://b/\n").empty());
    EXPECT_EQ(log_.size(), 1u);
    fs::remove(path_);
    log_.clear();
    EXPECT_TRUE(ReadUpdateServers(path_, [this](const platform::GbkText& l) {
                    log_.push_back(l.Bytes());
                }).empty());
    EXPECT_EQ(log_.size(), 1u);
}

} // namespace
