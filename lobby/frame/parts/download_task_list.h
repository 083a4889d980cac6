#pragma once

#include "lobby/frame/download_task_area.h"
#include "lobby/update/download_tasks.h"
#include "lobby/update/task_board.h"

#include <cstdint>
#include <string>

namespace lobby {

// The download tasks as the left column shows them: the board is told the tasks' starts
// and ends, fed from their counters on each tick, and the task area follows the board.
// UI thread only.
class DownloadTaskList {
  public:
    explicit DownloadTaskList(DownloadTaskArea& area) : area_(area) {}

    void Started(const std::string& keyword, const platform::GbkText& caption, std::uint64_t total);
    void Ended(const std::string& keyword, update::TaskOutcome outcome);
    // The task's close button: a running task is stopped (its report takes it away later);
    // an ended one goes at once, and then true.
    bool Close(const std::string& keyword, update::DownloadTasks* tasks);
    // Feeds the board from the tasks' counters and makes the area follow it; true when the
    // area showed or hid itself, so the column is laid out again.
    bool Show(const update::DownloadTasks* tasks);

  private:
    DownloadTaskArea& area_;
    update::TaskBoard board_;
};

} // namespace lobby
