/*
 * Implements the session's actions window by handing each call to the room frame. Tips become chat
 * lines, notices are converted from UTF-8 to GBK, and seat, player-list and pop-up calls go to the
 * frame's parts. The pop-ups and the right column may be absent, so each call that needs them does
 * nothing without them. InvitationOpenFrom answers false in that case.
 */
#include "room/module/frame_actions_port.h"

#include "platform/text/code_page.h"
#include "room/elements/player_list.h"
#include "room/elements/right_column.h"
#include "room/module/room_frame.h"

namespace room::module {

void FrameActionsPort::SystemTip(std::string_view utf8) {
    frame_.ShowLine(room::SystemTip(utf8));
}

void FrameActionsPort::ColouredTip(std::uint32_t argb, std::string_view utf8) {
    frame_.ShowLine(room::ColouredTip(argb, utf8));
}

void FrameActionsPort::NoticeBox(std::string_view utf8) {
    frame_.Notice(platform::GbkText::FromUtf8(utf8));
}

void FrameActionsPort::OpenPasswordBox(std::uint16_t table, std::uint8_t seat) {
    if (frame_.popups_) {
        frame_.popups_->OpenPasswordBox(table, seat);
    }
}

void FrameActionsPort::LocateSeat(std::uint16_t table, std::uint8_t seat) {
    frame_.Locate(table, seat);
}

void FrameActionsPort::SelectPlayer(PlayerKey player) {
    // The player is both selected and scrolled into view, and only when the column and its list
    // exist.
    if (frame_.column_ && frame_.column_->List()) {
        frame_.column_->List()->Select(player);
        frame_.column_->List()->ShowPlayer(player);
    }
}

void FrameActionsPort::OpenFindUserPanel() {
    if (frame_.popups_) {
        frame_.popups_->OpenFindUserPanel();
    }
}

void FrameActionsPort::ShowPlayerInformation(PlayerKey player) {
    if (frame_.popups_) {
        frame_.popups_->ShowPlayerInfo(player);
    }
}

void FrameActionsPort::FindUserTip(std::string_view utf8) {
    if (frame_.popups_) {
        frame_.popups_->FindUserTip(utf8);
    }
}

void FrameActionsPort::ShowSpeakerPanel(std::string_view utf8) {
    if (frame_.popups_) {
        frame_.popups_->ShowSpeakerPanel(utf8);
    }
}

bool FrameActionsPort::InvitationOpenFrom(PlayerKey sender) {
    return frame_.popups_ && frame_.popups_->InvitationOpenFrom(sender);
}

void FrameActionsPort::ShowInvitation(PlayerKey sender, std::uint16_t table,
                                      std::string_view utf8) {
    if (frame_.popups_) {
        frame_.popups_->ShowInvitation(sender, table, utf8);
    }
}

void FrameActionsPort::CloseInvitations() {
    if (frame_.popups_) {
        frame_.popups_->CloseInvitations();
    }
}

void FrameActionsPort::PlaySound(const char* name) {
    sounds_.Play(name, frame_.log_);
}

void FrameActionsPort::RedrawPlayer(PlayerKey player) {
    // The list draws from the model, so it is told first that the player's mark changed.
    if (frame_.column_ && frame_.column_->List()) {
        frame_.column_->List()->ModelChanged();
    }
    if (frame_.log_ && frame_.log_->Enabled() && frame_.link_) {
        // The mark the list now draws for the player, for support and tools.
        const int mark = frame_.link_->WithModel([&](const RoomModel& model) {
            const PlayerEntry* entry = model.FindPlayer(player);
            return entry ? int{entry->friend_mark} : 0;
        });
        // The player is logged both by KeyId and by the whole key as a signed 64-bit number.
        frame_.log_->Line("PLAYER-MARK: player=" + std::to_string(KeyId(player)) +
                          " key=" + std::to_string(static_cast<std::int64_t>(player)) +
                          " mark=" + std::to_string(mark));
    }
}

} // namespace room::module
