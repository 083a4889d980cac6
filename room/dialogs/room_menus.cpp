/*
 * Fills the room's two pop-up menus. The room menu has fixed items, and RoomMenuActionOf maps a
 * chosen item to an action. The player card is built from its lines. Items with id 0 and empty
 * text act as separators.
 */
#include "room/dialogs/room_menus.h"

#include "platform/text/gbk_text.h"

namespace room::dialogs {

namespace {

// Text is converted from UTF-8 to GBK. Selectable items are white, and the others are grey and
// disabled.
void Add(controls::PopupMenu& menu, std::int32_t id, const char* utf8, bool selectable) {
    menu.AddItem(id, platform::GbkText::FromUtf8(utf8),
                 selectable ? actions::kMenuWhite : actions::kMenuGrey, selectable);
}

bool IsFriendItem(std::int32_t id) {
    return id == actions::kItemAddFriend || id == actions::kItemCallFriend ||
           id == actions::kItemRemoveFriend || id == actions::kItemBlacklist;
}

} // namespace

void FillRoomMenu(controls::PopupMenu& menu) {
    menu.Clear();
    Add(menu, kMenuShop, "游戏商城", false);
    Add(menu, kMenuScoreReset, "负分清零", false);
    menu.AddItem(0, platform::GbkText(), 0, false);
    Add(menu, kMenuDeskRule, "房间设置", true);
    Add(menu, kMenuShortcut, "创建快捷方式", false);
    menu.AddItem(0, platform::GbkText(), 0, false);
    Add(menu, kMenuMinimize, "最小化游戏房间", true);
    Add(menu, kMenuCloseRoom, "关闭游戏房间", true);
}

// kMenuShortcut, separators and any unknown id map to kNone.
RoomMenuAction RoomMenuActionOf(std::int32_t item) {
    switch (item) {
    case kMenuDeskRule:
        return RoomMenuAction::kShowDeskRule;
    case kMenuShop:
        return RoomMenuAction::kLogShop;
    case kMenuScoreReset:
        return RoomMenuAction::kLogScoreReset;
    case kMenuCloseRoom:
        return RoomMenuAction::kCloseRoom;
    case kMenuMinimize:
        return RoomMenuAction::kMinimize;
    default:
        return RoomMenuAction::kNone;
    }
}

void FillCardMenu(controls::PopupMenu& menu, const std::vector<actions::CardLine>& lines) {
    menu.Clear();
    // Information lines take ids 1000, 1001, 1002 and so on, one per line, and are never enabled.
    std::int32_t info = kCardInfoIdBase;
    bool inActions = false;
    bool inFriends = false;
    for (const actions::CardLine& line : lines) {
        const platform::GbkText text = platform::GbkText::FromUtf8(line.text);
        if (line.id == 0) {
            menu.AddItem(info++, text, line.argb, false);
            continue;
        }
        // A separator goes before the first action line, and again before the first friend item
        // that follows other actions. For example, info, gift, seat, add-friend, call-friend
        // becomes info, separator, gift, seat, separator, add-friend, call-friend. A card whose
        // first action is a friend item gets one separator only.
        if (!inActions || (IsFriendItem(line.id) && !inFriends)) {
            menu.AddItem(0, platform::GbkText(), 0, false);
            inActions = true;
            inFriends = IsFriendItem(line.id);
        }
        menu.AddItem(line.id, text, line.argb, line.enabled);
    }
}

} // namespace room::dialogs
