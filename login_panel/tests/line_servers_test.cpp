/*
 * Tests LineServers, which loads a GBK server list file and a choice file. Entries lacking a title
 * or an AUTOSERVER are dropped, and a missing host or port takes the defaults given to Load. The
 * tests cover the label list with the automatic choice in front, choosing by title ignoring case,
 * remembering that choice in the .Cfg file, and failover that skips hosts already tried in an
 * attempt. Each test writes its files into a fresh folder named after the process id.
 */
#include "login_panel/line_servers.h"

#include "platform/profile_ini.h"
#include "platform/text/code_page.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

using namespace login_panel;
namespace fs = std::filesystem;

namespace {

class LineServersTest : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() / ("line_servers_" + std::to_string(::getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        list_ = (folder_ / "LineServer.Ini").string();
        choice_ = (folder_ / "LineServer.Cfg").string();
    }
    void TearDown() override { fs::remove_all(folder_); }
    // The list is stored as GBK bytes, so UTF-8 titles in the tests are converted on the way out.
    void WriteList(const std::string& utf8) { std::ofstream(list_) << platform::Utf8ToGbk(utf8); }
    std::string Gbk(const char* utf8) { return platform::Utf8ToGbk(utf8); }

    fs::path folder_;
    std::string list_;
    std::string choice_;
};

// TOTAL is 5 but only SERVER1 to SERVER3 are usable: SERVER4 has no AUTOSERVER and SERVER5 no
// TITLE. SERVER1 and SERVER2 share host A, and SERVER3 has no PORT.
const char kThreeLines[] = "[SERVERLIST]\nTOTAL=5\n"
                           "[SERVER1]\nTITLE=电信\nHOST=A\nPORT=1001\nAUTOSERVER=SERVER1\n"
                           "[SERVER2]\nTITLE=Second\nHOST=A\nPORT=1002\nAUTOSERVER=SERVER2\n"
                           "[SERVER3]\nTITLE=网通\nHOST=B\nAUTOSERVER=SERVER3\n"
                           "[SERVER4]\nTITLE=无更新\nHOST=C\n"
                           "[SERVER5]\nHOST=D\nAUTOSERVER=SERVER5\n";

} // namespace

TEST_F(LineServersTest, EntriesNeedATitleAndAnUpdateServerAndTakeDefaults) {
    WriteList(kThreeLines);
    LineServers lines;
    // "default.host" and 17001 fill in a missing HOST or PORT.
    ASSERT_TRUE(lines.Load(list_, choice_, "default.host", 17001));
    ASSERT_EQ(lines.entries().size(), 3u);
    EXPECT_EQ(lines.entries()[2].host, "B");
    EXPECT_EQ(lines.entries()[2].port, 17001);
    std::vector<platform::GbkText> labels = lines.Labels();
    // Four labels: the automatic choice followed by the three usable titles.
    ASSERT_EQ(labels.size(), 4u);
    EXPECT_EQ(labels[0].ToUtf8(), "自动");
    EXPECT_EQ(labels[1].ToUtf8(), "电信");
    EXPECT_EQ(lines.SelectedServer(), nullptr); // no choice file: automatic
}

TEST_F(LineServersTest, FailoverSkipsHostsAlreadyTried) {
    WriteList(kThreeLines);
    LineServers lines;
    // The default host is "A" here, the same host as the first two entries.
    ASSERT_TRUE(lines.Load(list_, choice_, "A", 17001));
    ASSERT_TRUE(lines.Select(platform::GbkText::FromBytes(Gbk("电信"))));
    // Starts a fresh attempt; the later attempt under the automatic choice can reach host A again
    // after this one tried it.
    lines.StartAttempt();
    auto first = lines.ServerForAttempt();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->host, "A");
    auto next = lines.NextServer();
    ASSERT_TRUE(next);
    EXPECT_EQ(next->host, "B"); // the second "A" entry is skipped
    // Nothing is left: SERVER2's host A was tried first, and B came next.
    EXPECT_FALSE(lines.NextServer());

    // With the automatic choice the default host is not recorded: an entry with the same
    // host is still tried.
    ASSERT_TRUE(lines.Select(platform::GbkText()));
    lines.StartAttempt();
    // Under the automatic choice no listed server is given for the attempt's first try.
    EXPECT_FALSE(lines.ServerForAttempt());
    auto afterDefault = lines.NextServer();
    ASSERT_TRUE(afterDefault);
    EXPECT_EQ(afterDefault->host, "A");
    // The first entry in file order, SERVER1, with its own port.
    EXPECT_EQ(afterDefault->port, 1001);
}

TEST_F(LineServersTest, TheChoiceIsRememberedAndMatchedIgnoringCase) {
    WriteList(kThreeLines);
    {
        LineServers lines;
        ASSERT_TRUE(lines.Load(list_, choice_, "h", 1));
        ASSERT_TRUE(lines.Select(platform::GbkText::FromBytes("Second")));
        // UpdateServer gives the AUTOSERVER value of the chosen entry.
        EXPECT_EQ(lines.UpdateServer().value_or(""), "SERVER2");
    }
    // Checked after the block, once the LineServers object is gone.
    EXPECT_EQ(platform::ProfileGetString(choice_, "SERVER", "TITLE"), "Second");
    // The saved title rewritten in upper case still selects SERVER2, port 1002, on the next Load.
    std::ofstream(choice_) << "[SERVER]\nTITLE=SECOND\n";
    LineServers again;
    ASSERT_TRUE(again.Load(list_, choice_, "h", 1));
    ASSERT_NE(again.SelectedServer(), nullptr);
    EXPECT_EQ(again.SelectedServer()->port, 1002);
    // An unknown title is refused.
    EXPECT_FALSE(again.Select(platform::GbkText::FromBytes("nothing like it")));
}

TEST_F(LineServersTest, NoUsableEntryOrNoFileGivesNoSelector) {
    LineServers lines;
    // No list file at all makes Load fail.
    EXPECT_FALSE(lines.Load(list_, choice_, "h", 1));
    WriteList("[SERVERLIST]\nTOTAL=1\n[SERVER1]\nTITLE=x\nHOST=y\n");
    // The only entry lacks AUTOSERVER, so nothing is usable.
    EXPECT_FALSE(lines.Load(list_, choice_, "h", 1));
    // PORT 70000 exceeds 65535, and HOST is absent.
    WriteList("[SERVERLIST]\nTOTAL=1\n[SERVER1]\nTITLE=x\nPORT=70000\nAUTOSERVER=s\n");
    ASSERT_TRUE(lines.Load(list_, choice_, "h", 17001));
    EXPECT_EQ(lines.entries()[0].port, 17001); // a port beyond 16 bits counts as missing
    EXPECT_EQ(lines.entries()[0].host, "h");
}
