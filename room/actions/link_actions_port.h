#pragma once

// The half of the actions' port that the room link answers: the room's data, the requests
// and the tips and notices, which go into the link's own event queue so the window shows
// them exactly like the link's. The window supplies the rest (its panels and sounds).
//
// The link decides and sends a seat action itself, showing a seat taken at once and giving
// it back when the send fails or the server refuses; so this port leaves the seat display
// to the link.

#include "room/actions/room_actions.h"
#include "room/core/room_link.h"

namespace room::actions {

class LinkActionsPort : public RoomActionsPort {
  public:
    LinkActionsPort(RoomLink& link, RoomEventQueue& events) : link_(link), events_(events) {}

    void ReadModel(const std::function<void(const RoomModel&)>& read) override;
    bool Connected() override;
    bool SendSeatAction(std::uint8_t action, std::uint16_t table, std::uint8_t seat,
                        std::string_view password) override;
    void ShowSeat(std::uint16_t, std::uint8_t, bool) override {}
    bool SeatShowsOwn(std::uint16_t, std::uint8_t) override { return false; }
    bool OwnHoldsSeat(std::uint16_t table, std::uint8_t seat) override;
    bool SendKick(PlayerKey player) override { return link_.Kick(player); }
    bool SendInvite(PlayerKey player, std::int32_t kind) override {
        return link_.Invite(player, kind);
    }
    bool SendUseProp(std::int32_t prop, std::int32_t count, std::string_view targetGbk,
                     std::int32_t useValue) override;
    bool SendWealthRequest() override { return link_.RequestWealth(); }
    bool SendAutoQueue() override;
    void SystemTip(std::string_view utf8) override;
    void ColouredTip(std::uint32_t argb, std::string_view utf8) override;
    void NoticeBox(std::string_view utf8) override;
    // Marks the player in the room's data; the window redraws its row.
    void RefreshPlayer(PlayerKey player, std::int8_t mark) override;

  protected:
    virtual void RedrawPlayer(PlayerKey player) = 0;
    RoomLink& link() { return link_; }

  private:
    RoomLink& link_;
    RoomEventQueue& events_;
};

} // namespace room::actions
