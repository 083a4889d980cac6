#include "login_panel/browser_link.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace login_panel;

namespace {

struct RecordingStarter : ProgramStarter {
    bool Start(const std::string& program, const std::vector<std::string>& arguments) override {
        starts.push_back({program, arguments});
        return true;
    }
    std::vector<std::pair<std::string, std::vector<std::string>>> starts;
};

} // namespace

TEST(BrowserLink, OnlyWebAddressesWithAHostAndNoBlanksAreOpened) {
    struct Case {
        const char* address;
        bool browsable;
    } cases[] = {
        {"http://127.0.0.1:18080/register.html", true},
        {"HTTPS://example.org/faq?a=1&b=2", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"/usr/bin/xterm", false},
        {"--help", false},
        {"http://", false},
        {"https:///path", false},
        {"http://host/a b", false},
        {"http://host/\ttab", false},
        {"http://host/\x7f", false},
        {"ftp://host/", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsBrowsableAddress(c.address), c.browsable) << c.address;
}

TEST(BrowserLink, TheAddressIsOneArgumentOfTheOpenerNeverAShellLine) {
    RecordingStarter starter;
    bool haveOpener = std::filesystem::exists("/usr/bin/xdg-open") ||
                      std::filesystem::exists("/usr/local/bin/xdg-open");
    EXPECT_EQ(OpenInBrowser("http://h/p?x=1;rm -rf ~", starter), false); // a blank: refused
    EXPECT_EQ(OpenInBrowser("http://h/p?x=$(id)&y=`id`", starter), haveOpener);
    EXPECT_FALSE(OpenInBrowser("mailto:someone@example.org", starter));
    if (!haveOpener) {
        EXPECT_TRUE(starter.starts.empty());
        GTEST_SKIP() << "xdg-open is not installed (Debian xdg-utils)";
    }
    ASSERT_EQ(starter.starts.size(), 1u);
    EXPECT_EQ(starter.starts[0].second, (std::vector<std::string>{"http://h/p?x=$(id)&y=`id`"}));
}
