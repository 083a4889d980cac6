/*
 * Counts are running totals: Arm raises the target, Add raises the total, and WaitForBatch
 * compares the two under one mutex.
 */
#include "byte_counter.h"

#include <chrono>

void ByteCounter::Arm(std::size_t bytes) {
    std::lock_guard lock(mutex_);
    expected_ += bytes;
}

void ByteCounter::Add(std::size_t bytes) {
    std::lock_guard lock(mutex_);
    received_ += bytes;
    if (received_ >= expected_) {
        arrived_.notify_one();
    }
}

bool ByteCounter::WaitForBatch() {
    std::unique_lock lock(mutex_);
    return arrived_.wait_for(lock, std::chrono::seconds(30),
                             [this] { return received_ >= expected_; });
}
