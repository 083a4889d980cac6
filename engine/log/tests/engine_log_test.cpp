/*
 * Exercises EngineLog and the module-wide log functions by writing through them into a scratch
 * folder and reading back the files or the captured stderr. SplitLines and TextOfLine cut the
 * bytes at each "\n\r" and drop the 11-byte time stamp, so the tests compare only the text. The
 * EngineLog tests keep each log in its own block, so its destructor has flushed and closed before
 * the files are checked. The ModuleLogTest fixture closes the module log and clears the box
 * handler after every test, so each test starts with no log.
 */
#include "engine/log/engine_log.h"

#include "engine/testing/scratch_folder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <thread>
#include <vector>

namespace engine {
namespace {

using test::ReadWholeFile;
using test::ScratchFolder;

// GBK bytes of the rollover notes, written out by hand.
const std::string kFullNote = "\xC8\xD5\xD6\xBE\xCE\xC4\xBC\xFE\xD2\xD1\xC2\xFA,"
                              "\xB4\xB4\xBD\xA8\xD0\xC2\xCE\xC4\xBC\xFE ";
// The same bytes as the tail of kFullNote. The new file's first line is this note, then its own
// file name, then kPreviousFull, with no time stamp.
const std::string kNewFileNote = "\xB4\xB4\xBD\xA8\xD0\xC2\xCE\xC4\xBC\xFE ";
const std::string kPreviousFull = ",\xC9\xCF\xD2\xBB\xC8\xD5\xD6\xBE\xCE\xC4\xBC\xFE"
                                  "\xD2\xD1\xC2\xFA\xA3\xA1";

// Lines end in "\n\r"; the pieces between those ends.
std::vector<std::string> SplitLines(const std::string& bytes) {
    // Text after the last "\n\r" fails the test. For example "a\n\rb" gives {"a"} and leaves start
    // at 3, not 4. Empty input gives no lines and passes.
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = bytes.find("\n\r", start)) != std::string::npos; start = end + 2) {
        lines.push_back(bytes.substr(start, end - start));
    }
    EXPECT_EQ(start, bytes.size()) << "text after the last line end";
    return lines;
}

std::string TextOfLine(const std::string& line) {
    static const std::regex stamp(R"(^\[\d\d:\d\d:\d\d\] )");
    EXPECT_TRUE(std::regex_search(line, stamp)) << line;
    // 11 is the length of "[HH:MM:SS] ". A shorter line has already failed the expectation above
    // and yields empty text.
    return line.size() >= 11 ? line.substr(11) : std::string();
}

// The other options keep their defaults: no console, no date and a flush on every line. So each
// WriteLine is already in the file while the log is still open.
EngineLog::Options OptionsIn(const ScratchFolder& folder, std::string name) {
    EngineLog::Options options;
    options.directory = folder.slash();
    options.base_name = std::move(name);
    return options;
}

TEST(EngineLog, LinesAreStampedAndEndInLineFeedCarriageReturn) {
    ScratchFolder folder;
    EngineLog log(OptionsIn(folder, "Zarnet"));
    log.WriteLine("OnSocketReceive failed");
    log.WriteLine("\xB4\xED\xCE\xF3"); // GBK text passes unchanged
    EXPECT_EQ(log.CurrentPath(), folder.slash() + "Zarnet~0.log");

    std::string bytes = ReadWholeFile(folder.path() / "Zarnet~0.log");
    EXPECT_THAT(bytes, testing::MatchesRegex(R"(\[[0-9:]{8}\] OnSocketReceive failed.*)"));
    auto lines = SplitLines(bytes);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(TextOfLine(lines[0]), "OnSocketReceive failed");
    EXPECT_EQ(TextOfLine(lines[1]), "\xB4\xED\xCE\xF3");
}

// With a flush on every line, 3600 lines use up the first file's flushes. The 3601st flush
// switches to "~1", which CurrentPath shows while the log is still open.
TEST(EngineLog, The3601stFlushGoesToTheNextFileWithTheRolloverNotes) {
    ScratchFolder folder;
    {
        EngineLog log(OptionsIn(folder, "Zarnet"));
        for (int i = 1; i <= 3601; ++i) {
            log.WriteLine("line " + std::to_string(i));
        }
        EXPECT_EQ(log.CurrentPath(), folder.slash() + "Zarnet~1.log");
    }
    auto first = SplitLines(ReadWholeFile(folder.path() / "Zarnet~0.log"));
    ASSERT_EQ(first.size(), 3601u); // 3600 lines and the note that the file is full
    EXPECT_EQ(TextOfLine(first[3599]), "line 3600");
    // The full note carries no stamp and names the next file followed by "!".
    EXPECT_EQ(first[3600], kFullNote + "Zarnet~1.log!");

    auto second = SplitLines(ReadWholeFile(folder.path() / "Zarnet~1.log"));
    ASSERT_EQ(second.size(), 2u);
    EXPECT_EQ(second[0], kNewFileNote + "Zarnet~1.log" + kPreviousFull);
    EXPECT_EQ(TextOfLine(second[1]), "line 3601");
}

// With flush_every_line off, lines wait in the buffer. Flush writes them, and the destructor
// writes whatever is still waiting.
TEST(EngineLog, CollectedLinesAreWrittenOnFlushAndWhenTheLogCloses) {
    ScratchFolder folder;
    auto options = OptionsIn(folder, "Batch");
    options.flush_every_line = false;
    {
        EngineLog log(options);
        log.WriteLine("one");
        log.WriteLine("two");
        // Nothing reaches the file before the explicit Flush.
        EXPECT_EQ(ReadWholeFile(folder.path() / "Batch~0.log"), "");
        log.Flush();
        EXPECT_EQ(SplitLines(ReadWholeFile(folder.path() / "Batch~0.log")).size(), 2u);
        log.WriteLine("three");
    }
    auto lines = SplitLines(ReadWholeFile(folder.path() / "Batch~0.log"));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(TextOfLine(lines[2]), "three");
}

TEST(EngineLog, DateOptionPutsDateAndTimeInTheFileName) {
    ScratchFolder folder;
    auto options = OptionsIn(folder, "Room");
    options.date_in_name = true;
    EngineLog log(options);
    std::string name = std::filesystem::path(log.CurrentPath()).filename();
    // A bracketed two-digit date group and a dot-separated time group come before the base name.
    // The counter still starts at 0.
    EXPECT_THAT(name,
                testing::MatchesRegex(
                    R"(\[[0-9]{2}-[0-9]{2}-[0-9]{2} [0-9]{2}\.[0-9]{2}\.[0-9]{2}\]Room~0\.log)"));
}

TEST(EngineLog, OverlongTextIsCutOnACharacterBoundary) {
    ScratchFolder folder;
    EngineLog log(OptionsIn(folder, "Long"));
    // Two ASCII bytes then GBK pairs: the 8191-byte limit falls inside a pair.
    std::string text = "xy";
    while (text.size() < 20000) {
        text += "\xC8\xD5";
    }
    log.WriteLine(text);
    auto lines = SplitLines(ReadWholeFile(folder.path() / "Long~0.log"));
    ASSERT_EQ(lines.size(), 1u);
    std::string written = TextOfLine(lines[0]);
    EXPECT_EQ(written.size(), 8190u);
    EXPECT_EQ(written, text.substr(0, 8190));
}

TEST(EngineLog, UnwritableFolderFallsBackToStderr) {
    ScratchFolder folder;
    auto options = OptionsIn(folder, "Lost");
    options.directory = folder.slash() + "missing/";
    // Capture starts before construction, because the constructor already reports "cannot create"
    // when it opens the first file.
    testing::internal::CaptureStderr();
    {
        EngineLog log(options);
        EXPECT_EQ(log.CurrentPath(), "");
        log.WriteLine("still here");
    }
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_THAT(err, testing::HasSubstr("cannot create"));
    EXPECT_THAT(err, testing::HasSubstr("] still here\n\r"));
}

TEST(EngineLog, FullDiskFallsBackToStderr) {
    ScratchFolder folder;
    // The file opens, but every write to /dev/full fails. The first flush is the one that
    // discovers this.
    std::filesystem::create_symlink("/dev/full", folder.path() / "Full~0.log");
    testing::internal::CaptureStderr();
    {
        EngineLog log(OptionsIn(folder, "Full"));
        log.WriteLine("first");
        log.WriteLine("second");
        EXPECT_EQ(log.CurrentPath(), "");
    }
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_THAT(err, testing::HasSubstr("cannot write"));
    // The line whose write failed is not lost: it is repeated on stderr along with the lines after
    // it.
    EXPECT_THAT(err, testing::HasSubstr("] first\n\r"));
    EXPECT_THAT(err, testing::HasSubstr("] second\n\r"));
}

TEST(EngineLog, ConsoleMirrorsLinesToStderr) {
    ScratchFolder folder;
    auto options = OptionsIn(folder, "Console");
    options.console = true;
    testing::internal::CaptureStderr();
    {
        EngineLog log(options);
        log.WriteLine("mirrored");
        log.WriteLine("\xB4\xED\xCE\xF3");
    }
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_THAT(err, testing::HasSubstr("] mirrored\n\r"));
    EXPECT_THAT(err, testing::HasSubstr("] 错误\n\r")); // the terminal gets UTF-8
    // Mirroring to the console does not replace the file. The file is read after the log has
    // closed.
    EXPECT_THAT(ReadWholeFile(folder.path() / "Console~0.log"),
                testing::HasSubstr("] mirrored\n\r"));
}

TEST(EngineLog, LinesFromManyThreadsArriveWholeAndOnce) {
    ScratchFolder folder;
    constexpr int kThreads = 8;
    constexpr int kLinesEach = 600; // 4800 lines: the threads also cross a rollover
    {
        EngineLog log(OptionsIn(folder, "Threads"));
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&log, t] {
                for (int i = 0; i < kLinesEach; ++i) {
                    log.WriteLine("thread " + std::to_string(t) + " line " + std::to_string(i) +
                                  " " + std::string(40, static_cast<char>('a' + t)));
                }
            });
        }
        for (auto& thread : threads) {
            thread.join();
        }
    }
    // Lines are counted by their text, which is unique per thread and index. A torn line appears
    // as an extra key, and a doubled line as a count of 2.
    std::map<std::string, int> seen;
    for (const char* file : {"Threads~0.log", "Threads~1.log"}) {
        for (const auto& line : SplitLines(ReadWholeFile(folder.path() / file))) {
            // Only stamped lines are counted. The unstamped rollover notes at the file switch
            // start with other bytes.
            if (line[0] == '[') {
                ++seen[TextOfLine(line)];
            }
        }
    }
    // Together with the per-line counts of 1, this shows that every line arrived exactly once and
    // nothing else did.
    ASSERT_EQ(seen.size(), static_cast<size_t>(kThreads * kLinesEach));
    for (int t = 0; t < kThreads; ++t) {
        for (int i = 0; i < kLinesEach; ++i) {
            std::string expected = "thread " + std::to_string(t) + " line " + std::to_string(i) +
                                   " " + std::string(40, static_cast<char>('a' + t));
            EXPECT_EQ(seen[expected], 1) << expected;
        }
    }
}

// The module's log: created once, levels show boxes through the installed handler.
class ModuleLogTest : public testing::Test {
  protected:
    // CloseLog lets the next test's CreateLog make a new log, since a second create while a log
    // exists changes nothing. Clearing the handler keeps a finished test's lambda, which captured
    // its locals, from being called.
    void TearDown() override {
        CloseLog();
        SetLogMessageBoxHandler(nullptr);
    }
    ScratchFolder folder_;
};

TEST_F(ModuleLogTest, WithoutALogNothingIsWrittenAndNoBoxShown) {
    int boxes = 0;
    SetLogMessageBoxHandler([&](LogBoxKind, const std::string&, const std::string&) { ++boxes; });
    ASSERT_FALSE(LogExists());
    // Even an error level shows no box when there is no log.
    LogPrintf(2, "nobody hears %d", 1);
    EXPECT_EQ(boxes, 0);
}

TEST_F(ModuleLogTest, LevelsShowWarningAndErrorBoxesByTheirLowByte) {
    ASSERT_EQ(CreateLog("Levels", false, false, folder_.slash()), 1);
    std::vector<std::pair<std::string, std::string>> boxes;
    SetLogMessageBoxHandler([&](LogBoxKind, const std::string& text, const std::string& title) {
        boxes.emplace_back(title, text);
    });
    struct Case {
        int level;
        const char* title; // null: no box
    } cases[] = {{0, nullptr},   {1, "Warning"},   {2, "Error"},
                 {256, nullptr}, {257, "Warning"}, {7, "Error"}};
    for (const auto& c : cases) {
        boxes.clear();
        LogPrintf(c.level, "level %d", c.level);
        if (c.title == nullptr) {
            EXPECT_TRUE(boxes.empty()) << c.level;
        } else {
            ASSERT_EQ(boxes.size(), 1u) << c.level;
            EXPECT_EQ(boxes[0].first, c.title);
            EXPECT_EQ(boxes[0].second, "level " + std::to_string(c.level));
        }
    }
    auto lines = SplitLines(ReadWholeFile(folder_.path() / "Levels~0.log"));
    // Six lines: a level that shows no box still writes its line.
    EXPECT_EQ(lines.size(), std::size(cases)); // every level writes its line
}

TEST_F(ModuleLogTest, ABoxHandlerMayLogAgainWithoutDeadlock) {
    ASSERT_EQ(CreateLog("Reentry", false, false, folder_.slash()), 1);
    SetLogMessageBoxHandler([](LogBoxKind, const std::string& text, const std::string&) {
        // The handler runs after the log's lock is released, so this nested call can take the
        // lock. Level 0 shows no box, so the nesting stops here.
        LogPrintf(0, "box closed: %s", text.c_str());
    });
    LogPrintf(1, "first");
    auto lines = SplitLines(ReadWholeFile(folder_.path() / "Reentry~0.log"));
    ASSERT_EQ(lines.size(), 2u);
    // The first line is "first", which is written before its box is shown.
    EXPECT_EQ(TextOfLine(lines[1]), "box closed: first");
}

TEST_F(ModuleLogTest, SecondCreateChangesNothingAndUnnamedLogUsesTheModuleName) {
    ASSERT_EQ(CreateLog(nullptr, false, false, folder_.slash()), 1);
    // The second create returns 1 but keeps the first log and its module-derived name.
    ASSERT_EQ(CreateLog("Other", false, false, folder_.slash()), 1);
    LogPrintf(0, "hello");
    // The test program is the module that holds the engine here.
    EXPECT_THAT(ReadWholeFile(folder_.path() / "engine_log_tests~0.log"),
                testing::HasSubstr("] hello\n\r"));
    EXPECT_FALSE(std::filesystem::exists(folder_.path() / "Other~0.log"));
}

TEST_F(ModuleLogTest, FormattedTextLongerThanTheBufferIsCut) {
    ASSERT_EQ(CreateLog("Format", false, false, folder_.slash()), 1);
    std::string url(20000, 'u');
    LogPrintf(0, "GET %s", url.c_str());
    auto lines = SplitLines(ReadWholeFile(folder_.path() / "Format~0.log"));
    ASSERT_EQ(lines.size(), 1u);
    // "GET " plus the URL is cut to 8191 bytes, leaving 8187 'u'. Plain ASCII needs no boundary
    // adjustment.
    EXPECT_EQ(TextOfLine(lines[0]), "GET " + std::string(8191 - 4, 'u'));
}

} // namespace
} // namespace engine
