/*
 * Hands RoomEvents from the network thread to the window thread under one mutex: Push appends and
 * then wakes the reader, and Drain or WaitAndDrain move every queued event out in arrival order
 * and empty the queue.
 */
#include "room/core/room_events.h"

#include <chrono>

namespace room {

void RoomEventQueue::SetWake(std::function<void()> wake) {
    std::lock_guard guard(lock_);
    wake_ = std::move(wake);
}

// The wake callback is copied under the lock and called after it is released, so a callback that
// drains at once cannot deadlock on lock_.
void RoomEventQueue::Push(RoomEvent event) {
    std::function<void()> wake;
    {
        std::lock_guard guard(lock_);
        events_.push_back(std::move(event));
        wake = wake_;
    }
    queued_.notify_all();
    if (wake) {
        wake();
    }
}

std::vector<RoomEvent> RoomEventQueue::Drain() {
    std::lock_guard guard(lock_);
    std::vector<RoomEvent> out(std::make_move_iterator(events_.begin()),
                               std::make_move_iterator(events_.end()));
    events_.clear();
    return out;
}

// On time-out with nothing queued this returns an empty vector; the predicate also guards against
// spurious wake-ups.
std::vector<RoomEvent> RoomEventQueue::WaitAndDrain(int milliseconds) {
    std::unique_lock guard(lock_);
    queued_.wait_for(guard, std::chrono::milliseconds(milliseconds),
                     [this] { return !events_.empty(); });
    std::vector<RoomEvent> out(std::make_move_iterator(events_.begin()),
                               std::make_move_iterator(events_.end()));
    events_.clear();
    return out;
}

} // namespace room
