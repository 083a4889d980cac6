#pragma once

#include <deque>
#include <functional>
#include <mutex>

namespace lobby {

// Tasks handed to the UI thread from any thread (game checks and downloads that ended,
// closes that must wait until the click that asked for them has been handled). The owner
// posts itself a message after each Add and runs them all when it comes.
class DeferredTasks {
  public:
    void Add(std::function<void()> task);
    // Runs the tasks in the order they came, those added meanwhile included.
    void RunAll();

  private:
    std::mutex mutex_;
    std::deque<std::function<void()>> tasks_;
};

} // namespace lobby
