/*
 * Runs each game check on a thread of its own: the thread calls the manager's CheckGame with
 * copies of the arguments and hands the result to `done` on that thread. Every thread stays in the
 * list until WaitAll, or the destructor through it, joins it.
 */
#include "lobby/update/background_checks.h"

namespace lobby::update {

BackgroundChecks::~BackgroundChecks() {
    WaitAll();
}

void BackgroundChecks::Start(const std::string& keyword, const platform::GbkText& caption,
                             CheckMode mode, const std::string& chosen_site, Done done) {
    std::lock_guard lock(mutex_);
    threads_.emplace_back([this, keyword, caption, mode, chosen_site, done = std::move(done)] {
        CheckResult result = manager_.CheckGame(keyword, caption, mode, chosen_site);
        if (done) {
            done(result);
        }
    });
}

void BackgroundChecks::WaitAll() {
    std::list<std::thread> threads;
    {
        std::lock_guard lock(mutex_);
        // Swapping under the lock and joining outside it lets Start go on adding threads
        // meanwhile; those are left for a later WaitAll.
        threads.swap(threads_);
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
}

} // namespace lobby::update
