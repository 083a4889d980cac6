/*
 * Turns a received invitation into what the room shows, builds the tips shown after inviting or
 * calling a player, and picks the seat taken when joining from an invitation pop-up.
 * ReceiveInvitation drops invitations for someone else, from a sender not in the room, or from a
 * blacklisted sender before switching on the kind. A table invitation becomes a pop-up naming the
 * sender's table; a friend call becomes a system tip whose link carries the sender's key.
 * Nicknames arrive as GBK and are converted to UTF-8, and only those placed inside link markup are
 * escaped.
 */
#include "room/actions/invitation_rules.h"

#include "platform/text/code_page.h"
#include "platform/text/gbk_text.h"
#include "platform/text/markup_escape.h"
#include "room/core/text_format.h"

#include <cinttypes>

namespace room::actions {

std::string EscapeMarkup(std::string_view utf8) {
    return platform::EscapeMarkup(utf8);
}

InvitationView ReceiveInvitation(const Invitation& invitation, const InvitationContext& context) {
    InvitationView view;
    // The target's area and id are combined into a key and compared with the own key; any
    // mismatch, a missing sender or a blacklisted sender leaves the view at kIgnore.
    if (MakePlayerKey(invitation.target_area, invitation.target_id) != context.own ||
        !context.sender || context.sender_blacklisted) {
        return view;
    }
    const PlayerRecord& sender = context.sender->record;
    const std::string nickname = platform::GbkToUtf8(sender.nickname);
    switch (invitation.kind) {
    case kInviteToTable:
        // Only one pop-up per sender at a time, and a sender who sits at no table has nothing to
        // join, so both cases are ignored.
        if (context.popup_from_sender_open || sender.table == kNoTable) {
            return view;
        }
        view.outcome = InvitationOutcome::kPopup;
        view.text = Format("%s邀请你加入%d桌游戏!", nickname.c_str(), sender.table);
        view.table = sender.table;
        view.play_sound = true;
        return view;
    case kCallFriend:
        view.outcome = InvitationOutcome::kSystemTip;
        // The key is printed as a signed 64-bit number so the link names the sender; the nickname
        // is escaped because it sits inside the anchor's markup.
        view.text = Format("你的好友<a href=\"CALLFRIEND:%" PRId64 "\"> %s</a>邀请你一起游戏",
                           static_cast<std::int64_t>(sender.key()), EscapeMarkup(nickname).c_str());
        view.play_sound = true;
        return view;
    default:
        return view;
    }
}

std::string InvitedTip(const platform::GbkText& nickname) {
    return Format("你邀请了%s与你同桌。", nickname.ToUtf8().c_str());
}

std::string CalledFriendTip(PlayerKey player, const platform::GbkText& nickname) {
    // The link prefix here differs from the one a received call carries, so the chat view can tell
    // an outgoing call's link from an incoming one.
    return Format("你呼叫好友<a href=\"CMDCALLFRIEND:%" PRId64 "\"> %s</a> 与你同桌",
                  static_cast<std::int64_t>(player), EscapeMarkup(nickname.ToUtf8()).c_str());
}

JoinChoice ChooseJoinSeat(const RoomModel& model, std::uint16_t table) {
    const TableEntry* entry = model.FindTable(table);
    if (!entry) {
        return {std::nullopt, "未找到此桌!"};
    }
    // Seats are scanned from 0 and the first with occupant 0 is taken; for example, on a four-seat
    // table with seats 0 and 1 taken, seat 2 is chosen.
    for (std::uint8_t seat = 0; seat < entry->seats; ++seat) {
        if (entry->Occupant(seat) == 0) {
            return {seat, {}};
        }
    }
    return {std::nullopt, "此桌已没有空位置可坐!"};
}

} // namespace room::actions
