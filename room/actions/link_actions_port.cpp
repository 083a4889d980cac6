/*
 * Implements the room link's half of the actions' port: requests are forwarded to RoomLink, and
 * tips and notice boxes are pushed into the shared event queue. Reads of the room's data go
 * through the link's WithModel, with the caller's callback run inside it. Friend marks are written
 * into the link's data before the window's redraw hook is called.
 */
#include "room/actions/link_actions_port.h"

#include "room/core/chat_lines.h"

namespace room::actions {

void LinkActionsPort::ReadModel(const std::function<void(const RoomModel&)>& read) {
    // WithModel takes a callable that returns a value, so the void reader is wrapped and a dummy 0
    // is returned.
    link_.WithModel([&](const RoomModel& m) {
        read(m);
        return 0;
    });
}

bool LinkActionsPort::Connected() {
    // Only STEP_NORMAL counts as connected; every other step of the link reads as not connected.
    return link_.step() == STEP_NORMAL;
}

bool LinkActionsPort::SendSeatAction(std::uint8_t action, std::uint16_t table, std::uint8_t seat,
                                     std::string_view password) {
    // Starting the game is its own link request, so table, seat and password are not used for it.
    if (action == kSeatStart) {
        return link_.StartGame();
    }
    return link_.SeatAction(table, seat, std::string(password));
}

bool LinkActionsPort::OwnHoldsSeat(std::uint16_t table, std::uint8_t seat) {
    return link_.WithModel([&](const RoomModel& m) {
        const PlayerEntry* own = m.Own();
        // With no own player in the room's data, no seat is held.
        return own && own->held_table == table && own->held_seat == seat;
    });
}

bool LinkActionsPort::SendUseProp(std::int32_t prop, std::int32_t count, std::string_view targetGbk,
                                  std::int32_t useValue) {
    return link_.UseProp(prop, count, std::string(targetGbk), useValue);
}

bool LinkActionsPort::SendAutoQueue() {
    // Auto-queueing always targets the room number of the entry the link currently has.
    return link_.AutoQueue(link_.currentEntry().room_number);
}

void LinkActionsPort::SystemTip(std::string_view utf8) {
    events_.Push(LineEvent{room::SystemTip(utf8)});
}

void LinkActionsPort::ColouredTip(std::uint32_t argb, std::string_view utf8) {
    events_.Push(LineEvent{room::ColouredTip(argb, utf8)});
}

void LinkActionsPort::NoticeBox(std::string_view utf8) {
    // The notice text is converted from UTF-8 to GBK for the event, the same text type the link's
    // own notice boxes carry.
    events_.Push(NoticeBoxEvent{platform::GbkText::FromUtf8(utf8), 10, false});
}

void LinkActionsPort::RefreshPlayer(PlayerKey player, std::int8_t mark) {
    // The mark is written into the room's data first, so the redraw that follows reads the new
    // mark.
    link_.SetFriendMark(player, mark);
    RedrawPlayer(player);
}

} // namespace room::actions
