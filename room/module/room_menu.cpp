/*
 * Shows the room menu from a task of the main loop and acts on the item chosen. Minimise goes to
 * the parent as a panel event, close posts the window's close message, and room setup is posted
 * back to the window.
 */
#include "room/module/room_menu.h"

#include "engine/window_host/root_window.h"
#include "panel/send_panel_event.h"
#include "platform/window/controls.h"
#include "platform/window/dialogs.h"
#include "platform/window/module_work/module_work.h"
#include "room/elements/room_texts.h"

namespace room::module {

void PostRoomMenu(platform::WindowHandle handle, engine::RootWindow* root) {
    if (!root) {
        return;
    }
    // The root is captured along with the handle, and both checks compare them. A destroyed
    // window, or a handle now used by another root window, gets no menu.
    platform::module_work::PostTask([handle, root] {
        if (!platform::IsWindow(handle) || engine::FindRootWindow(handle) != root) {
            return;
        }
        const platform::PopupMenu menu{{
            {elements::Gbk("游戏商城"), kMenuShop, false, false, {}},
            {elements::Gbk("负分清零"), kMenuClearScore, false, false, {}},
            {},
            {elements::Gbk("房间设置"), kMenuRoomSetup, true, false, {}},
            {elements::Gbk("创建快捷方式"), kMenuShortcut, false, false, {}},
            {},
            {elements::Gbk("最小化游戏房间"), kMenuMinimise, true, false, {}},
            {elements::Gbk("关闭游戏房间"), kMenuCloseRoom, true, false, {}},
        }};
        const int command = platform::TrackPopupMenu(menu, handle, platform::CursorPosition());
        // Checked again because the window may be gone once the menu's own loop returns.
        if (!platform::IsWindow(handle) || engine::FindRootWindow(handle) != root) {
            return;
        }
        if (command == kMenuMinimise) {
            panel::SendPanelEvent(platform::Parent(handle), handle, panel::kRoomMinimise);
        } else if (command == kMenuCloseRoom) {
            platform::PostMessage(handle, platform::kMessageClose);
        } else if (command == kMenuRoomSetup) {
            // The panel is the window's: it opens under the window's lock.
            platform::PostMessage(handle, kRoomMenuMessage, static_cast<std::uintptr_t>(command));
        }
    });
}

} // namespace room::module
