#pragma once

#include <cstddef>
#include <cstdint>

namespace panel {

// The one message a panel or room window sends to its parent (the lobby's main window),
// synchronously: wParam = the sending window's handle, lParam = the address of a
// PanelEvent that lives only for the duration of the send.
inline constexpr std::uint32_t kPanelEventMessage = 0x2400;

// What the parent answers for a window it does not know.
inline constexpr std::intptr_t kPanelEventUnknownWindow = -1;

// `second` carries an address for some kinds (the login panel's update site, the room's
// game keyword), so it is as wide as a pointer; `kind` and `first` stay 32-bit.
struct PanelEvent {
    std::int32_t kind;
    std::int32_t first;
    std::intptr_t second;
};

static_assert(sizeof(PanelEvent) == 16);
static_assert(alignof(PanelEvent) == 8);
static_assert(offsetof(PanelEvent, kind) == 0);
static_assert(offsetof(PanelEvent, first) == 4);
static_assert(offsetof(PanelEvent, second) == 8);

// Kinds of the message panel: the panel asks the lobby to hide or show it.
enum MessagePanelEventKind : std::int32_t {
    kMessagePanelHide = 0,
    kMessagePanelShow = 1,
};

// Kinds of the login panel.
enum LoginPanelEventKind : std::int32_t {
    kLoginDialogClosed = 0, // the user closed the dialog; first = second = 0
    kLoginComplete = 2,     // the login result is valid; first = second = 0
    // Check for updates before logging in / because the user asked: first = the length of
    // the update site text, second = its address (0 and null for the automatic line).
    // The lobby answers with ContinueLogin before the send returns.
    kLoginUpdateCheck = 3,
    kLoginUpdateCheckByUser = 4,
};

// Kinds of the game list panel: first = the tree's selected item after the click (0 when
// none), second = 0.
enum GameListEventKind : std::int32_t {
    kGameListClick = 0,
    kGameListRightClick = 1,
    kGameListDoubleClick = 2,
};

// Kinds of a room window.
enum RoomEventKind : std::int32_t {
    kRoomClosedByUser = 0,    // first = 0, second = the current room number
    kRoomEntered = 1,         // first = the previous room number, second = the new one
    kRoomHelp = 3,            // first = the keyword's length, second = its address
    kRoomMinimise = 4,        // first = second = 0
    kRoomPlayerCount = 5,     // first = the room number, second = its player count
    kRoomVersionRejected = 6, // first = the game id, second = 0
};

} // namespace panel
