#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>

// Counts bytes taken by a reading thread and lets the writing thread wait until a
// whole batch has arrived.
class ByteCounter {
  public:
    // Starts a batch: WaitForBatch returns once `bytes` more have been added.
    void Arm(std::size_t bytes);
    void Add(std::size_t bytes);
    // False when the batch did not arrive within a generous time.
    bool WaitForBatch();

  private:
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::size_t expected_ = 0;
    std::size_t received_ = 0;
};
