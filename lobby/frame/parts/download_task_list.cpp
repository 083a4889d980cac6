/*
 * Tracks download tasks for the left column's task area. Starts and ends go straight to the task
 * board. On each tick, Show copies the live counters of unfinished tasks into the board, lets the
 * board expire ended entries, and then syncs the task area to the board. Close and Show take the
 * tasks object as a pointer and skip every call on it when it is null.
 */
#include "lobby/frame/parts/download_task_list.h"

#include "platform/window/window.h"

#include <cstdio>

namespace lobby {
namespace {

// The single clock for the board: end times passed to End and the time passed to Expire both come
// from this 32-bit millisecond tick.
std::uint32_t NowMs() {
    return static_cast<std::uint32_t>(platform::TickCountMs());
}

} // namespace

void DownloadTaskList::Started(const std::string& keyword, const platform::GbkText& caption,
                               std::uint64_t total) {
    board_.Start(keyword, caption, total);
}

void DownloadTaskList::Ended(const std::string& keyword, update::TaskOutcome outcome) {
    board_.End(keyword, outcome, NowMs());
}

// A running task is not dismissed here. The false result tells the caller its row stays until the
// task's end arrives through Ended.
bool DownloadTaskList::Close(const std::string& keyword, update::DownloadTasks* tasks) {
    if (board_.Running(keyword)) {
        // The worker stops between two pieces; its report takes the task away.
        if (tasks) {
            tasks->Stop(keyword);
        }
        return false;
    }
    board_.Dismiss(keyword);
    return true;
}

bool DownloadTaskList::Show(const update::DownloadTasks* tasks) {
    // Skipped only when there is nothing on the board and the area is already hidden; an emptied
    // board with the area still shown must sync once more so the area can hide.
    if (board_.empty() && !area_.shown()) {
        return false;
    }
    const std::uint32_t now = NowMs();
    if (tasks) {
        for (const auto& entry : board_.entries()) {
            std::uint64_t fetched = 0;
            std::uint64_t total = 0;
            // Ended entries keep their last counts; only an entry still running, and reported by
            // the tasks object, is updated.
            if (!entry.ended && tasks->Progress(entry.keyword, fetched, total)) {
                board_.Update(entry.keyword, fetched, total);
            }
        }
    }
    board_.Expire(now);
    // The row count is taken before the sync so a change in the number of rows is logged even when
    // the area neither showed nor hid; only the show/hide change is returned.
    const std::size_t before = area_.tasks().size();
    const bool area_changed = area_.Sync(board_, now);
    if (area_changed || before != area_.tasks().size()) {
        std::printf("lobby: download tasks shown: %zu\n", area_.tasks().size());
        std::fflush(stdout);
    }
    return area_changed;
}

} // namespace lobby
