#pragma once

// How the room window hears that the network thread queued events for it.

#include "platform/window/window.h"
#include "room/session/room_session.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace room::module {

inline constexpr std::uint32_t kRoomWakeMessage = 0x0400 + 0x2A1;

// The network thread only posts the window a wake-up (kRoomWakeMessage); one is enough
// until the window has drained the queue and cleared `pending`. The handle and the flag are
// shared with the window, so a wake-up running while the window goes finds them alive.
class WakePoster final : public session::RoomSessionListener {
  public:
    WakePoster(std::shared_ptr<std::atomic<platform::WindowHandle>> handle,
               std::shared_ptr<std::atomic<bool>> pending)
        : handle_(std::move(handle)), pending_(std::move(pending)) {}
    void OnEventsWaiting() override {
        if (!pending_->exchange(true)) {
            if (!platform::PostMessage(handle_->load(), kRoomWakeMessage)) {
                pending_->store(false);
            }
        }
    }

  private:
    std::shared_ptr<std::atomic<platform::WindowHandle>> handle_;
    std::shared_ptr<std::atomic<bool>> pending_;
};

} // namespace room::module
