#pragma once

// The player actions' port of the session: the link answers what it can (link_actions_port.h)
// and the window, when the room has one, shows the rest. A windowless room (room-probe, the
// benchmark) shows its tips and notices through the event queue, as the link's own, and
// shows nothing else.

#include "room/actions/link_actions_port.h"

#include <cstdint>
#include <string_view>

namespace room::session {

// What the actions ask the window to show, given to the session by the window. Called on
// the thread the actions run on (the owner's).
class ActionsWindow {
  public:
    // Tips and notices shown at once rather than through the event queue.
    virtual void SystemTip(std::string_view utf8) = 0;
    virtual void ColouredTip(std::uint32_t argb, std::string_view utf8) = 0;
    virtual void NoticeBox(std::string_view utf8) = 0;
    virtual void OpenPasswordBox(std::uint16_t table, std::uint8_t seat) = 0;
    virtual void OpenShop() = 0;
    virtual void LocateSeat(std::uint16_t table, std::uint8_t seat) = 0;
    virtual void SelectPlayer(PlayerKey player) = 0;
    virtual void ShowPlayerInformation(PlayerKey player) = 0;
    virtual void OpenFindUserPanel() = 0;
    virtual void FindUserTip(std::string_view utf8) = 0;
    virtual void ShowSpeakerPanel(std::string_view utf8) = 0;
    virtual bool InvitationOpenFrom(PlayerKey sender) = 0;
    virtual void ShowInvitation(PlayerKey sender, std::uint16_t table, std::string_view utf8) = 0;
    virtual void CloseInvitations() = 0;
    virtual void PlaySound(const char* name) = 0;
    // The player's row after the link changed its friend mark.
    virtual void RedrawPlayer(PlayerKey player) = 0;

  protected:
    ~ActionsWindow() = default;
};

class SessionActionsPort : public actions::LinkActionsPort {
  public:
    // `window` null: a windowless room.
    SessionActionsPort(RoomLink& link, RoomEventQueue& events, ActionsWindow* window)
        : LinkActionsPort(link, events), window_(window) {}

    void SystemTip(std::string_view utf8) override;
    void ColouredTip(std::uint32_t argb, std::string_view utf8) override;
    void NoticeBox(std::string_view utf8) override;
    void OpenPasswordBox(std::uint16_t table, std::uint8_t seat) override;
    void OpenShop() override;
    void LocateSeat(std::uint16_t table, std::uint8_t seat) override;
    void SelectPlayer(PlayerKey player) override;
    void ShowPlayerInformation(PlayerKey player) override;
    void OpenFindUserPanel() override;
    void FindUserTip(std::string_view utf8) override;
    void ShowSpeakerPanel(std::string_view utf8) override;
    bool InvitationOpenFrom(PlayerKey sender) override;
    void ShowInvitation(PlayerKey sender, std::uint16_t table, std::string_view utf8) override;
    void CloseInvitations() override;
    void PlaySound(const char* name) override;

  protected:
    void RedrawPlayer(PlayerKey player) override;

  private:
    ActionsWindow* window_;
};

} // namespace room::session
