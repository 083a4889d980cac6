#pragma once

// The contents of the room's two pop-up menus: the room menu with its fixed items, and the
// player card built from the card's lines (information lines in yellow, then the gift and
// seat items, then the friend items, each group after a separator).

#include "room/actions/player_card.h"
#include "room/controls/popup_menu.h"

namespace room::dialogs {

// Items of the room menu.
enum RoomMenuItem : std::int32_t {
    kMenuShortcut = 1,
    kMenuDeskRule = 4,
    kMenuShop = 5,
    kMenuScoreReset = 6,
    kMenuCloseRoom = 7,
    kMenuMinimize = 8,
};

void FillRoomMenu(controls::PopupMenu& menu);

// What the room does with an item of its menu.
enum class RoomMenuAction { kNone, kShowDeskRule, kLogShop, kLogScoreReset, kCloseRoom, kMinimize };
RoomMenuAction RoomMenuActionOf(std::int32_t item);

// Information lines take ids from here on, so that no id of theirs means an action.
inline constexpr std::int32_t kCardInfoIdBase = 1000;
void FillCardMenu(controls::PopupMenu& menu, const std::vector<actions::CardLine>& lines);

} // namespace room::dialogs
