// The task container's contents: what each task shows, two tasks, a done task leaving at
// once and a stopped one staying as stopped until it is taken away.

#include "lobby/update/task_board.h"
#include "lobby/update/update_texts.h"

#include <gtest/gtest.h>

namespace {

using namespace lobby::update;

TEST(TaskBoard, LookFollowsTheCountersWithoutDividingByZeroOrOverflowing) {
    struct Case {
        std::uint64_t fetched, total;
        bool bar, busy;
        int width;
        const char* size;
    } cases[] = {
        {0, 0, false, true, 0, ""},         // nothing known yet
        {4096, 0, false, true, 0, "4/0kb"}, // a total of 0 never divides
        {0, 1000, false, true, 0, ""},
        {9, 1000, false, true, 0, "0/1kb"}, // below one percent: still busy
        {500, 1000, true, false, 100, "0/1kb"},
        {1000, 1000, true, false, 200, "1/1kb"},
        {5000, 1000, true, false, 200, "5/1kb"}, // more than announced: a full bar
        // 64-bit sizes: a 32-bit "fetched * 100" would wrap above 42 MB.
        {3'000'000'000ull, 6'000'000'000ull, true, false, 100, "3000000/6000000kb"},
        {(1ull << 63), ~0ull, true, false, 100, "9223372036854775/18446744073709551kb"},
    };
    for (const Case& c : cases) {
        TaskBoard board;
        board.Start("wuziqi", platform::GbkText::FromUtf8("Gomoku"), c.total);
        board.Update("wuziqi", c.fetched, c.total);
        TaskLook look = board.Look(0, 200);
        EXPECT_EQ(look.bar, c.bar) << c.fetched << "/" << c.total;
        EXPECT_EQ(look.busy, c.busy) << c.fetched << "/" << c.total;
        EXPECT_EQ(look.bar_width, c.width) << c.fetched << "/" << c.total;
        EXPECT_EQ(look.size_text, c.size) << c.fetched << "/" << c.total;
        EXPECT_EQ(look.name, texts::Downloading(platform::GbkText::FromUtf8("Gomoku")));
        EXPECT_FALSE(look.stopped);
    }
}

TEST(TaskBoard, TwoTasksStackAndTheContainerFitsThem) {
    TaskBoard board;
    EXPECT_TRUE(board.empty());
    EXPECT_EQ(board.ContainerHeight(), 10);
    board.Start("wuziqi", platform::GbkText::FromUtf8("A"), 10);
    board.Start("lianliankan", platform::GbkText::FromUtf8("B"), 20);
    ASSERT_EQ(board.entries().size(), 2u);
    EXPECT_EQ(board.entries()[1].keyword, "lianliankan");
    EXPECT_EQ(TaskBoard::TaskY(0), 5);
    EXPECT_EQ(TaskBoard::TaskY(1), 5 + TaskBoard::kTaskHeight);
    EXPECT_EQ(board.ContainerHeight(), 2 * TaskBoard::kTaskHeight + 10);
    // Each task is fed its own counters; an unchanged counter changes nothing.
    EXPECT_TRUE(board.Update("LIANLIANKAN", 10, 20));
    EXPECT_FALSE(board.Update("lianliankan", 10, 20));
    EXPECT_FALSE(board.Update("unknown", 1, 2));
    EXPECT_EQ(board.Look(0, 100).bar_width, 0);
    EXPECT_EQ(board.Look(1, 100).bar_width, 50);
}

TEST(TaskBoard, ADoneTaskLeavesAtOnce) {
    TaskBoard board;
    board.Start("wuziqi", platform::GbkText::FromUtf8("A"), 10);
    board.Start("lianliankan", platform::GbkText::FromUtf8("B"), 10);
    board.Update("wuziqi", 10, 10);
    board.End("wuziqi", TaskOutcome::kDone, 1000);
    ASSERT_EQ(board.entries().size(), 1u);
    EXPECT_EQ(board.entries()[0].keyword, "lianliankan");
    EXPECT_EQ(TaskBoard::TaskY(0), 5); // the other task moves up
    board.End("lianliankan", TaskOutcome::kDone, 1000);
    EXPECT_TRUE(board.empty());
    EXPECT_EQ(board.ContainerHeight(), 10);
}

TEST(TaskBoard, AStoppedTaskIsShownAsStoppedNeverAsDone) {
    TaskBoard board;
    board.Start("wuziqi", platform::GbkText::FromUtf8("A"), 1000);
    // Every byte came, but a digest did not match: the task stopped.
    board.Update("wuziqi", 1000, 1000);
    EXPECT_TRUE(board.Look(0, 100).bar);
    board.End("wuziqi", TaskOutcome::kStopped, 0xFFFFF000u);
    ASSERT_EQ(board.entries().size(), 1u);
    TaskLook look = board.Look(0, 100);
    EXPECT_TRUE(look.stopped);
    EXPECT_EQ(look.name, texts::DownloadStopped(platform::GbkText::FromUtf8("A")));
    EXPECT_NE(look.name, texts::Downloading(platform::GbkText::FromUtf8("A")));
    EXPECT_FALSE(look.bar) << "a full bar would read as done";
    EXPECT_FALSE(look.busy);
    EXPECT_EQ(look.size_text, "1/1kb");
    EXPECT_FALSE(board.Running("wuziqi"));
    // Counters arriving after the end change nothing.
    EXPECT_FALSE(board.Update("wuziqi", 5, 1000));
    // It stays for its time, across a wrap of the millisecond clock.
    EXPECT_FALSE(board.Expire(0xFFFFF000u + TaskBoard::kStoppedShownMs - 1));
    EXPECT_TRUE(board.Expire(0xFFFFF000u + TaskBoard::kStoppedShownMs));
    EXPECT_TRUE(board.empty());
}

TEST(TaskBoard, StoppedTasksGiveWayAndCanBeTakenAway) {
    TaskBoard board;
    board.Start("a", platform::GbkText::FromUtf8("A"), 1);
    board.Start("b", platform::GbkText::FromUtf8("B"), 1);
    board.End("a", TaskOutcome::kStopped, 10);
    // A running task cannot be dismissed (its close button stops it instead).
    EXPECT_FALSE(board.Dismiss("b"));
    // A new task pushes out the stopped one, never a running one.
    board.Start("c", platform::GbkText::FromUtf8("C"), 1);
    ASSERT_EQ(board.entries().size(), 2u);
    EXPECT_EQ(board.entries()[0].keyword, "b");
    EXPECT_EQ(board.entries()[1].keyword, "c");
    // A new task of a game replaces the game's stopped entry.
    board.End("c", TaskOutcome::kStopped, 20);
    board.Start("C", platform::GbkText::FromUtf8("C"), 5);
    ASSERT_EQ(board.entries().size(), 2u);
    EXPECT_TRUE(board.Running("c"));
    board.End("c", TaskOutcome::kStopped, 30);
    EXPECT_TRUE(board.Dismiss("c"));
    EXPECT_FALSE(board.Dismiss("c"));
    EXPECT_EQ(board.entries().size(), 1u);
}

} // namespace
