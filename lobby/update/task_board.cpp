/*
 * Keeps the entries the task container shows and turns each one into a TaskLook. Start adds an
 * entry, Update copies the task's counters, and End either removes the entry (done) or marks it
 * stopped with its end time. Dismiss or Expire later remove stopped entries. Every lookup matches
 * keywords without regard to ASCII case.
 */
#include "lobby/update/task_board.h"

#include "lobby/update/update_texts.h"

#include <algorithm>
#include <strings.h>

namespace lobby::update {

namespace {

// strcasecmp ignores ASCII case, so "TestGame" and "testgame" are the same game.
bool SameGame(const std::string& a, const std::string& b) {
    return ::strcasecmp(a.c_str(), b.c_str()) == 0;
}

} // namespace

TaskBoard::Entry* TaskBoard::Find(const std::string& keyword) {
    for (Entry& entry : entries_) {
        if (SameGame(entry.keyword, keyword)) {
            return &entry;
        }
    }
    return nullptr;
}

const TaskBoard::Entry* TaskBoard::Find(const std::string& keyword) const {
    return const_cast<TaskBoard*>(this)->Find(keyword);
}

bool TaskBoard::Running(const std::string& keyword) const {
    const Entry* entry = Find(keyword);
    return entry && !entry->ended;
}

void TaskBoard::Start(const std::string& keyword, const platform::GbkText& caption,
                      std::uint64_t total) {
    // Any earlier entry of the same game goes first, so a game never has two entries.
    std::erase_if(entries_, [&](const Entry& e) { return SameGame(e.keyword, keyword); });
    // The download tasks never run more than two at once, so only stopped entries can be
    // in the way.
    while (entries_.size() >= kMaxEntries) {
        // Entries are appended in start order, so the first stopped entry is the oldest. The loop
        // ends when no entry is stopped.
        auto oldest =
            std::find_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.ended; });
        if (oldest == entries_.end()) {
            break;
        }
        entries_.erase(oldest);
    }
    Entry entry;
    entry.keyword = keyword;
    entry.caption = caption;
    entry.total = total;
    entries_.push_back(std::move(entry));
}

bool TaskBoard::Update(const std::string& keyword, std::uint64_t fetched, std::uint64_t total) {
    Entry* entry = Find(keyword);
    // Returns false for an unknown or ended task, and when both counters are unchanged.
    if (!entry || entry->ended || (entry->fetched == fetched && entry->total == total)) {
        return false;
    }
    entry->fetched = fetched;
    entry->total = total;
    return true;
}

void TaskBoard::End(const std::string& keyword, TaskOutcome outcome, std::uint32_t nowMs) {
    Entry* entry = Find(keyword);
    if (!entry) {
        return;
    }
    if (outcome == TaskOutcome::kDone) {
        std::erase_if(entries_, [&](const Entry& e) { return &e == entry; });
        return;
    }
    // A stopped entry keeps its counters and records when it ended, for Expire.
    entry->ended = true;
    entry->outcome = outcome;
    entry->ended_at_ms = nowMs;
}

bool TaskBoard::Dismiss(const std::string& keyword) {
    const Entry* entry = Find(keyword);
    if (!entry || !entry->ended) {
        return false;
    }
    std::erase_if(entries_, [&](const Entry& e) { return &e == entry; });
    return true;
}

bool TaskBoard::Expire(std::uint32_t nowMs) {
    // Unsigned differences stay right when the millisecond clock wraps.
    return std::erase_if(entries_, [nowMs](const Entry& e) {
               // For example, an entry that ended at 0xFFFFF000 and is checked at 0x00001000 after
               // the wrap gives 0x2000 = 8192 ms, which is at least 8000, so it is removed.
               return e.ended && nowMs - e.ended_at_ms >= kStoppedShownMs;
           }) > 0;
}

TaskLook TaskBoard::Look(std::size_t index, int barFullWidth) const {
    TaskLook look;
    if (index >= entries_.size()) {
        return look;
    }
    const Entry& entry = entries_[index];
    const int width = ProgressBarWidth(entry.fetched, entry.total, barFullWidth);
    if (entry.ended) {
        look.name = texts::DownloadStopped(entry.caption);
        look.stopped = true;
    } else {
        look.name = texts::Downloading(entry.caption);
        // While a task runs, the bar shows once it is at least one pixel wide; until then the busy
        // marks stand in.
        look.bar = width > 0;
        look.bar_width = width;
        look.busy = !look.bar;
    }
    if (entry.fetched != 0) {
        look.size_text = ProgressSizeText(entry.fetched, entry.total);
    }
    return look;
}

// The width is ProgressPercent times fullWidth, divided by 100 in integers; for example, 33
// percent of 150 pixels gives 4950 / 100 = 49.
int ProgressBarWidth(std::uint64_t fetched, std::uint64_t total, int fullWidth) {
    if (fullWidth <= 0) {
        return 0;
    }
    return ProgressPercent(fetched, total) * fullWidth / 100;
}

} // namespace lobby::update
