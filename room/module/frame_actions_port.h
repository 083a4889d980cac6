#pragma once

// The room window's half of the player actions' port, which the room session's actions
// call: tips and notices shown at once, the seat locator, the player list, the table
// password box, the friend marks and the sounds.

#include "room/module/room_sounds.h"
#include "room/session/session_actions_port.h"

namespace room::module {

class RoomFrame;

class FrameActionsPort : public session::ActionsWindow {
  public:
    explicit FrameActionsPort(RoomFrame& frame) : frame_(frame) {}

    void SystemTip(std::string_view utf8) override;
    void ColouredTip(std::uint32_t argb, std::string_view utf8) override;
    void NoticeBox(std::string_view utf8) override;
    void OpenPasswordBox(std::uint16_t table, std::uint8_t seat) override;
    // No shop address exists on this platform: a gift short of props opens nothing.
    void OpenShop() override {}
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
    void RedrawPlayer(PlayerKey player) override;

  private:
    RoomFrame& frame_;
    RoomSounds sounds_;
};

} // namespace room::module
