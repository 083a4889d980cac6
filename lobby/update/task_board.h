#pragma once

#include "lobby/update/download_task.h"
#include "platform/text/gbk_text.h"

#include <cstdint>
#include <string>
#include <vector>

namespace lobby::update {

// What one task element of the task container shows.
struct TaskLook {
    platform::GbkText name; // "正在下载 <caption>", or the stopped text
    bool busy = false;      // the busy marks: running, nothing of the bar to show yet
    bool bar = false;       // the progress bar
    int bar_width = 0;      // pixels of the bar's full width
    std::string size_text;  // "<fetched/1000>/<total/1000>kb"; empty before the first byte
    bool stopped = false;   // ended without every file fetched and checked
};

// The task container's contents, kept on the UI thread: one entry per download task,
// fed from the tasks' counters on each tick and told their end. A task that ends as done
// leaves at once; one that stopped stays, shown as stopped, until it is taken away or its
// time is up, so a failed install never passes unnoticed. It never holds more than two
// entries: a new task pushes out the oldest stopped one.
class TaskBoard {
  public:
    static constexpr std::size_t kMaxEntries = 2;
    static constexpr std::uint32_t kStoppedShownMs = 8000;
    // Places inside the container: tasks stacked from y = 5, the container 10 pixels
    // taller than its tasks.
    static constexpr int kTaskTop = 5;
    static constexpr int kTaskHeight = 36;

    struct Entry {
        std::string keyword;
        platform::GbkText caption;
        std::uint64_t fetched = 0;
        std::uint64_t total = 0;
        bool ended = false;
        TaskOutcome outcome = TaskOutcome::kStopped;
        std::uint32_t ended_at_ms = 0;
    };

    // A task was added to the download tasks. An entry of the same game that is still
    // shown (a stopped one) gives way to it.
    void Start(const std::string& keyword, const platform::GbkText& caption, std::uint64_t total);
    // The counters of a running task; false when nothing shown changes.
    bool Update(const std::string& keyword, std::uint64_t fetched, std::uint64_t total);
    // A task's end, as its worker reported it.
    void End(const std::string& keyword, TaskOutcome outcome, std::uint32_t nowMs);
    // The close button of a stopped task; false for a task that still runs.
    bool Dismiss(const std::string& keyword);
    // Takes away stopped tasks whose time is up; true when something was taken away.
    bool Expire(std::uint32_t nowMs);

    const std::vector<Entry>& entries() const { return entries_; }
    bool empty() const { return entries_.empty(); }
    bool Running(const std::string& keyword) const;
    TaskLook Look(std::size_t index, int barFullWidth) const;

    static int TaskY(std::size_t index) { return kTaskTop + static_cast<int>(index) * kTaskHeight; }
    int ContainerHeight() const { return static_cast<int>(entries_.size()) * kTaskHeight + 10; }

  private:
    Entry* Find(const std::string& keyword);
    const Entry* Find(const std::string& keyword) const;

    std::vector<Entry> entries_;
};

// The bar's width in pixels for a share of `fullWidth`; 0 while nothing is known.
int ProgressBarWidth(std::uint64_t fetched, std::uint64_t total, int fullWidth);

} // namespace lobby::update
