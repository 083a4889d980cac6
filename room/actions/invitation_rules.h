#pragma once

// Invitations: what a received 11042 shows, the tips after inviting or calling a player,
// and the seat that "join" from an invitation pop-up takes.

#include "platform/text/gbk_text.h"
#include "room/core/room_messages.h"
#include "room/core/room_model.h"

#include <cstdint>
#include <optional>
#include <string>

namespace room::actions {

enum class InvitationOutcome {
    kIgnore,
    kPopup,     // an invitation pop-up with `text`, closing itself after 30 seconds
    kSystemTip, // `text` as a system tip (a link the chat view shows)
};

struct InvitationView {
    InvitationOutcome outcome = InvitationOutcome::kIgnore;
    std::string text;        // UTF-8
    bool play_sound = false; // "Zarnet.CallFriend"
    std::uint16_t table = kNoTable;
};

inline constexpr int kInvitationSeconds = 30;

// What the room knows around one received invitation.
struct InvitationContext {
    PlayerKey own = 0;
    const PlayerEntry* sender = nullptr; // null when the sender is not in the room
    bool sender_blacklisted = false;
    bool popup_from_sender_open = false;
};

InvitationView ReceiveInvitation(const Invitation& invitation, const InvitationContext& context);

// The system tip after item 13 (invite) and item 19 (call a friend).
std::string InvitedTip(const platform::GbkText& nickname);
std::string CalledFriendTip(PlayerKey player, const platform::GbkText& nickname);

// Join from an invitation pop-up: the first free seat of the table, or the text for the
// notice box.
struct JoinChoice {
    std::optional<std::uint8_t> seat;
    std::string text; // UTF-8
};
JoinChoice ChooseJoinSeat(const RoomModel& model, std::uint16_t table);

// Text safe to place inside the chat view's markup.
std::string EscapeMarkup(std::string_view utf8);

} // namespace room::actions
