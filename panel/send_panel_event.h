#pragma once

#include "panel/panel_event.h"
#include "platform/window/window.h"

#include <cstdint>

namespace panel {

// Sends a panel event from `from` (a panel or room window) to `to` (its parent, the
// lobby's main window) and gives the answer. The record lives on this frame, so the
// receiver must copy what it keeps. Needs the platform_window library.
inline std::intptr_t SendPanelEvent(platform::WindowHandle to, platform::WindowHandle from,
                                    std::int32_t kind, std::int32_t first = 0,
                                    std::intptr_t second = 0) {
    PanelEvent event{kind, first, second};
    return platform::SendMessage(to, kPanelEventMessage, reinterpret_cast<std::uintptr_t>(from),
                                 reinterpret_cast<std::intptr_t>(&event));
}

// The receiving side: the sender's window and the record of a kPanelEventMessage.
inline platform::WindowHandle PanelEventSender(std::uintptr_t wparam) {
    return reinterpret_cast<platform::WindowHandle>(wparam);
}
inline const PanelEvent* PanelEventRecord(std::intptr_t lparam) {
    return reinterpret_cast<const PanelEvent*>(lparam);
}

} // namespace panel
