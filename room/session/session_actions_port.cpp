/*
 * Forwards each request from the player actions to the window when the session was given one.
 * Without a window, SystemTip, ColouredTip and NoticeBox fall back to the link port's own
 * versions, InvitationOpenFrom answers false, and every other call does nothing. The window
 * pointer is fixed at construction, so a room stays windowed or windowless for its whole life.
 */
#include "room/session/session_actions_port.h"

namespace room::session {

void SessionActionsPort::SystemTip(std::string_view utf8) {
    if (window_) {
        window_->SystemTip(utf8);
    } else {
        // The base port's version is used here, so a windowless room still gets its tip.
        LinkActionsPort::SystemTip(utf8);
    }
}

void SessionActionsPort::ColouredTip(std::uint32_t argb, std::string_view utf8) {
    if (window_) {
        window_->ColouredTip(argb, utf8);
    } else {
        LinkActionsPort::ColouredTip(argb, utf8);
    }
}

void SessionActionsPort::NoticeBox(std::string_view utf8) {
    if (window_) {
        window_->NoticeBox(utf8);
    } else {
        LinkActionsPort::NoticeBox(utf8);
    }
}

// A windowless room has nowhere to ask for a table password, so the request is dropped rather than
// queued.
void SessionActionsPort::OpenPasswordBox(std::uint16_t table, std::uint8_t seat) {
    if (window_) {
        window_->OpenPasswordBox(table, seat);
    }
}

void SessionActionsPort::OpenShop() {
    if (window_) {
        window_->OpenShop();
    }
}

void SessionActionsPort::LocateSeat(std::uint16_t table, std::uint8_t seat) {
    if (window_) {
        window_->LocateSeat(table, seat);
    }
}

void SessionActionsPort::SelectPlayer(PlayerKey player) {
    if (window_) {
        window_->SelectPlayer(player);
    }
}

void SessionActionsPort::ShowPlayerInformation(PlayerKey player) {
    if (window_) {
        window_->ShowPlayerInformation(player);
    }
}

void SessionActionsPort::OpenFindUserPanel() {
    if (window_) {
        window_->OpenFindUserPanel();
    }
}

void SessionActionsPort::FindUserTip(std::string_view utf8) {
    if (window_) {
        window_->FindUserTip(utf8);
    }
}

void SessionActionsPort::ShowSpeakerPanel(std::string_view utf8) {
    if (window_) {
        window_->ShowSpeakerPanel(utf8);
    }
}

// Without a window no invitation can be open, and the short-circuit keeps the null window from
// being called.
bool SessionActionsPort::InvitationOpenFrom(PlayerKey sender) {
    return window_ && window_->InvitationOpenFrom(sender);
}

void SessionActionsPort::ShowInvitation(PlayerKey sender, std::uint16_t table,
                                        std::string_view utf8) {
    if (window_) {
        window_->ShowInvitation(sender, table, utf8);
    }
}

void SessionActionsPort::CloseInvitations() {
    if (window_) {
        window_->CloseInvitations();
    }
}

void SessionActionsPort::PlaySound(const char* name) {
    if (window_) {
        window_->PlaySound(name);
    }
}

// This comes after the link changes a player's friend mark; a windowless room has no row to
// redraw.
void SessionActionsPort::RedrawPlayer(PlayerKey player) {
    if (window_) {
        window_->RedrawPlayer(player);
    }
}

} // namespace room::session
