/*
 * Starts the staged gallery tool and waits for it to write its link's screen position into a
 * report file. It then clicks that spot through the X input helpers, polls the same file for the
 * posted message, and checks that the process exits with status 0. The report file is the only
 * channel between the test and the program.
 */
#include "platform/process.h"
#include "platform/window/tests/x_input.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

std::string ReadAll(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The gallery as a person meets it: a real click on the page's "app:12" link reaches
// the window that hosts the page as application message 12, and the program ends cleanly.
TEST(Gallery, ClickingTheAppLinkPostsMessageTwelveAndTheProgramEndsCleanly) {
    if (!platform::test::DisplayAvailable()) {
        GTEST_SKIP() << "needs an X display and xdotool (scripts/with-display.sh)";
    }
    // These are set before Start so the child process inherits them.
    setenv("WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS", "1", 1);
    setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", 1);
    std::string report = ::testing::TempDir() + "/gallery_report.txt";
    // Removes any leftover report so that an earlier run's lines cannot satisfy the polls.
    std::remove(report.c_str());
    auto gallery =
        platform::Process::Start(std::string(LOBBY_STAGE_DIR) + "/tools/gallery",
                                 {"--quit-after", "6000", "--no-dialogs", "--report", report});
    ASSERT_TRUE(gallery);
    int x = -1, y = -1;
    // Polls every 50 ms for about 5 s; x stays -1 until a "link X Y" line is parsed.
    for (int i = 0; i < 100 && x < 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::string text = ReadAll(report);
        auto at = text.find("link ");
        if (at != std::string::npos) {
            std::sscanf(text.c_str() + at, "link %d %d", &x, &y);
        }
    }
    ASSERT_GE(x, 0) << "the gallery never reported its link";
    ASSERT_TRUE(platform::test::ClickAt(platform::Point{x, y}));
    bool posted = false;
    for (int i = 0; i < 100 && !posted; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        posted = ReadAll(report).find("app:12") != std::string::npos;
    }
    EXPECT_TRUE(posted);
    // The gallery ends by itself after its --quit-after period; the 20 s limit keeps the test from
    // hanging if it does not.
    auto status = gallery->Wait(std::chrono::seconds(20));
    ASSERT_TRUE(status);
    EXPECT_TRUE(status->Is(0));
    std::remove(report.c_str());
}

} // namespace
