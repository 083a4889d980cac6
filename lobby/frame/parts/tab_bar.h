#pragma once

#include "engine/ui/element.h"
#include "engine/ui/ui_sliced_panel.h"
#include "lobby/frame/room_tab_button.h"
#include "lobby/rooms/room_launcher.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace lobby {

// The tab bar at the foot of the main view ("uiLabelBar", "Default.LabelBarBack"): the
// lobby's tab, then one tab per room with its close button.
class TabBar {
  public:
    static constexpr int kHeight = 32;

    bool Build(engine::Element& view, engine::Element* listener);
    void LayOut(int view_width, int view_height);
    // The room tabs made anew from the launcher's tabs (the first is the lobby's).
    void Show(const std::vector<rooms::RoomTab>& tabs);
    void SelectLobbyTab() { lobby_tab_->SetSelected(true); }

    bool IsLobbyTab(const engine::Element* sender) const { return sender == lobby_tab_; }
    // `sender` lies on a room tab (its close button among others).
    bool IsOnRoomTab(const engine::Element* sender) const;
    // The room key of the tab whose close button is `sender`.
    std::optional<std::int32_t> ClosedRoomKey(const engine::Element* sender) const;
    // The room key of the tab that is `sender`.
    std::optional<std::int32_t> RoomKey(const engine::Element* sender) const;

  private:
    engine::Element* listener_ = nullptr;
    engine::SlicedPanel* bar_ = nullptr;
    RoomTabButton* lobby_tab_ = nullptr;
    std::vector<RoomTabButton*> room_tabs_;
};

} // namespace lobby
