#pragma once

#include <chrono>
#include <functional>

// Work a loadable module leaves on the process's one main loop: tasks it posted and
// replies it awaits from GLib (a web view's script result). Such work holds code of the
// module, so none may be left when the library is closed: the loop would jump into
// unmapped code. This library is static and hidden, so every module linking it keeps a
// count of its own; the module's exit entry point calls FinishBeforeUnload.
namespace platform::module_work {

// platform::PostTask, counted until the task has run or was dropped unrun. Any thread.
bool PostTask(std::function<void()> task);

// Counts one callback the main loop owes this module, for as long as the object lives:
// made when the callback is handed to GLib, destroyed when it has run.
class PendingCallback {
  public:
    PendingCallback();
    ~PendingCallback();
    PendingCallback(const PendingCallback&) = delete;
    PendingCallback& operator=(const PendingCallback&) = delete;
};

// Tasks and callbacks of this module not finished yet. Any thread.
int Outstanding();

// Runs the main loop until nothing of this module is outstanding, at most `timeout`; with
// nothing outstanding it returns at once. Main thread only; elsewhere it only answers. A
// quit met on the way is posted again for the host's own loop. True when nothing is left.
bool Drain(std::chrono::milliseconds timeout);

// Drain; when work is still left after `timeout`, the module's code stays mapped for the
// life of the process (closing the library then leaves it loaded) rather than leave the
// loop a jump into nothing. True when nothing was left.
bool FinishBeforeUnload(std::chrono::milliseconds timeout);

} // namespace platform::module_work
