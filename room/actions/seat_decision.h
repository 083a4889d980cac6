#pragma once

// What picking a seat of the table area does, decided from what the room knows: the own
// player's state and seat, who sits on the picked seat and whether the table is locked.
// Kept apart from sending so that every combination can be checked on its own.

#include "room/core/room_messages.h"
#include "room/core/room_model.h"

#include <cstdint>
#include <string_view>

namespace room::actions {

struct SeatSituation {
    bool connected = true;
    bool own_known = true;
    std::int16_t own_state = US_STAND;
    std::uint16_t own_table = kNoTable;
    std::uint8_t own_seat = kNoSeat;
    // The picked seat.
    std::uint16_t table = 0;
    std::uint8_t seat = 0;
    // Another player holds the picked seat, in this state.
    bool occupied_by_other = false;
    std::int16_t occupant_state = US_STAND;
    // The table is locked with a password, and whether one was already entered for it.
    bool table_locked = false;
    bool password_pending = false;
};

enum class SeatOutcome {
    kSend,        // seat action `action` goes to the server
    kPasswordBox, // the table password box opens for the picked seat
    kSystemTip,   // `text` as a system tip in the chat
    kNoticeBox,   // `text` in the notice box
    kNothing,
};

struct SeatDecision {
    SeatOutcome outcome = SeatOutcome::kNothing;
    std::uint8_t action = 0;
    std::string_view text; // UTF-8
    // Sitting down shows the seat as the own player's before the server answers.
    bool show_own_seat_at_once = false;

    bool operator==(const SeatDecision&) const = default;
};

inline constexpr std::string_view kTextLostConnection = "您已经与服务器失去连接，请重新进入房间！";
inline constexpr std::string_view kTextCloseClientFirst = "请先关闭游戏客户端，才能旁观游戏!";
inline constexpr std::string_view kTextNotPlaying = "该玩家未在游戏状态中!";
inline constexpr std::string_view kTextNoSeatChangeInGame = "游戏中不能更换座位！";

SeatDecision DecideSeatAction(const SeatSituation& situation);

// The situation of (table, seat) as the room's data shows it.
SeatSituation DescribeSeat(const RoomModel& model, std::uint16_t table, std::uint8_t seat,
                           bool connected, bool password_pending);

} // namespace room::actions
