// The close page at the lobby's end: what is started, with which arguments, and when not.

#include "lobby/close_page/close_page.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

namespace fs = std::filesystem;
using namespace lobby::close_page;

TEST(ClosePage, NothingWithoutAnAddressOrWhenRestarting) {
    // No address, or the restart flag, gives no start. Otherwise the program is the folder
    // followed by CloseWnd, and an address with blanks and quotes stays one argument.
    EXPECT_FALSE(ClosePageFor("/p/", ClosePageSettings{100, 100, ""}, false));
    EXPECT_FALSE(ClosePageFor("/p/", ClosePageSettings{100, 100, "http://h/"}, true));
    auto start = ClosePageFor("/p/", ClosePageSettings{320, 200, "http://h/a b?c=\"d\""}, false);
    ASSERT_TRUE(start);
    EXPECT_EQ(start->program, "/p/CloseWnd");
    EXPECT_EQ(start->arguments, (std::vector<std::string>{"320", "200", "http://h/a b?c=\"d\""}));
}

TEST(ClosePage, SizeFromItsSetting) {
    struct Case {
        const char* text;
        int width, height;
    } cases[] = {
        {"320,200", 320, 200}, {"320", 320, 100}, {"", 100, 100},        {"x,y", 100, 100},
        {"-5,7", 100, 7},      {"0,0", 100, 100}, {"99999,50", 100, 50},
    };
    // Each text starts from the 100 by 100 defaults, so a refused part shows as 100; 99999 is over
    // the 10000 limit.
    for (const Case& c : cases) {
        ClosePageSettings settings;
        ParseClosePageSize(c.text, settings);
        EXPECT_EQ(settings.width, c.width) << c.text;
        EXPECT_EQ(settings.height, c.height) << c.text;
    }
}

TEST(ClosePage, StartedWithItsArgumentsAndLogged) {
    // A folder named by the process id holds a copy of the argument recorder as CloseWnd, and the
    // recorder writes to the file named by RECORD_ARGUMENTS_FILE.
    fs::path folder = fs::temp_directory_path() / ("close_page_" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    fs::copy_file(RECORD_ARGUMENTS_PATH, folder / "CloseWnd");
    fs::path record = folder / "arguments.txt";
    ::setenv("RECORD_ARGUMENTS_FILE", record.c_str(), 1);

    std::string logged;
    ASSERT_TRUE(StartClosePage(folder.string() + "/",
                               ClosePageSettings{320, 200, "http://h/bye page.html"}, false,
                               [&](const std::string& line) { logged = line; }));
    EXPECT_EQ(logged, "CLOSE: [1]." + folder.string() + "/CloseWnd 320 200 http://h/bye page.html");
    std::string lines;
    // The program is not waited for, so the record is re-read every 10 ms, for up to about 5
    // seconds, until the address appears.
    for (int i = 0; i < 500 && lines.find("bye") == std::string::npos; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::ifstream in(record);
        lines.assign(std::istreambuf_iterator<char>(in), {});
    }
    EXPECT_EQ(lines, "320\n200\nhttp://h/bye page.html\n");

    // With CloseWnd removed the start fails, false is returned and the log line begins with a 0.
    fs::remove(folder / "CloseWnd");
    EXPECT_FALSE(StartClosePage(folder.string() + "/", ClosePageSettings{1, 1, "http://h/"}, false,
                                [&](const std::string& line) { logged = line; }));
    EXPECT_EQ(logged.rfind("CLOSE: [0].", 0), 0u);
    fs::remove_all(folder);
}

} // namespace
