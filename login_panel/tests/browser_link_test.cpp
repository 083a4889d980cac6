/*
 * Checks OpenInBrowser against a ProgramStarter that only records its calls: refused inputs must
 * leave the record empty, and an accepted address must reach the starter unchanged as its single
 * argument.
 */
#include "login_panel/browser_link.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace login_panel;

namespace {

// Records each program and argument list instead of starting anything and always reports success,
// so a false result comes from OpenInBrowser itself rather than from the starter.
struct RecordingStarter : ProgramStarter {
    bool Start(const std::string& program, const std::vector<std::string>& arguments) override {
        starts.push_back({program, arguments});
        return true;
    }
    std::vector<std::pair<std::string, std::vector<std::string>>> starts;
};

} // namespace

TEST(BrowserLink, OnlyWebAddressesReachTheOpener) {
    RecordingStarter starter;
    for (const char* refused : {"file:///etc/passwd", "javascript:alert(1)", "/usr/bin/xterm",
                                "--help", "https:///path", "http://host/a b", ""}) {
        EXPECT_FALSE(OpenInBrowser(refused, starter)) << refused;
    }
    EXPECT_TRUE(starter.starts.empty());
}

TEST(BrowserLink, TheAddressIsOneArgumentOfTheOpenerNeverAShellLine) {
    RecordingStarter starter;
    bool haveOpener = std::filesystem::exists("/usr/bin/xdg-open") ||
                      std::filesystem::exists("/usr/local/bin/xdg-open");
    EXPECT_EQ(OpenInBrowser("http://h/p?x=1;rm -rf ~", starter), false); // a blank: refused
    // Shell characters are accepted here, but the result also depends on whether xdg-open is
    // installed.
    EXPECT_EQ(OpenInBrowser("http://h/p?x=$(id)&y=`id`", starter), haveOpener);
    EXPECT_FALSE(OpenInBrowser("mailto:someone@example.org", starter));
    if (!haveOpener) {
        EXPECT_TRUE(starter.starts.empty());
        GTEST_SKIP() << "xdg-open is not installed (Debian xdg-utils)";
    }
    ASSERT_EQ(starter.starts.size(), 1u);
    EXPECT_EQ(starter.starts[0].second, (std::vector<std::string>{"http://h/p?x=$(id)&y=`id`"}));
}
