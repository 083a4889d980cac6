#pragma once

// The room menu, opened by a right click beside the tables: shop, score reset, room setup,
// shortcut, minimise and close.

#include "platform/window/window.h"

#include <cstdint>

namespace engine {
class RootWindow;
}

namespace room::module {

// A room menu item chosen (wParam: the item), posted back from the menu's own loop.
inline constexpr std::uint32_t kRoomMenuMessage = 0x0400 + 0x2A2;

enum RoomMenuCommand : unsigned {
    kMenuShortcut = 1,
    kMenuRoomSetup = 4,
    kMenuShop = 5,
    kMenuClearScore = 6,
    kMenuCloseRoom = 7,
    kMenuMinimise = 8,
};

// The menu runs a loop of its own: it is shown from the main loop, outside the window's
// lock. Minimise and close go to the lobby and the window at once; the room setup item
// comes back to the window as kRoomMenuMessage, to open its panel under the window's lock.
void PostRoomMenu(platform::WindowHandle handle, engine::RootWindow* root);

} // namespace room::module
