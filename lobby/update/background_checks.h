#pragma once

#include "lobby/update/game_update_manager.h"

#include <functional>
#include <list>
#include <mutex>
#include <string>
#include <thread>

namespace lobby::update {

// Runs game checks off the UI thread, so the lobby never waits on a server inside its
// message loop nor re-enters it: the result arrives through `done` on the check's own
// thread, and the lobby posts it to its window. A second check of a game under check
// ends at once as kBusy.
class BackgroundChecks {
  public:
    using Done = std::function<void(const CheckResult&)>;

    explicit BackgroundChecks(GameUpdateManager& manager) : manager_(manager) {}
    // Waits for the checks still running.
    ~BackgroundChecks();
    BackgroundChecks(const BackgroundChecks&) = delete;
    BackgroundChecks& operator=(const BackgroundChecks&) = delete;

    void Start(const std::string& keyword, const platform::GbkText& caption, CheckMode mode,
               const std::string& chosen_site, Done done);
    // Waits until every check started so far has ended (tests, shutdown).
    void WaitAll();

  private:
    GameUpdateManager& manager_;
    std::mutex mutex_;
    std::list<std::thread> threads_;
};

} // namespace lobby::update
