#pragma once

// The right-hand column of the room window: the player list under its tab, the page of
// the column, and the chat area (history and input bar) under its own tab.

#include "engine/ui/ui_sliced_panel.h"
#include "room/elements/room_data.h"

#include <string>

namespace room::props {
class ItemBarElement;
}

namespace room::elements {

class CaptionButton;
class ChatBar;
class ChatHistory;
class PlayerList;
class WebPagePanel;

class RightColumn : public engine::SlicedPanel {
  public:
    RightColumn(RoomData& data, std::string programFolder);

    PlayerList* List() const { return list_; }
    ChatHistory* History() const { return history_; }
    ChatBar* Bar() const { return bar_; }
    WebPagePanel* Page() const { return page_; }
    props::ItemBarElement* Items() const { return items_; }

    bool OnCreate(int width, int height, const engine::CreationRecord& record) override;
    void OnSize(int width, int height) override;
    void OnMove(int x, int y) override;
    std::intptr_t OnNotify(engine::Element* sender, int code, std::uintptr_t wparam,
                           std::intptr_t lparam) override;

  private:
    void Layout();
    void SelectTab(CaptionButton* tab);

    RoomData& data_;
    std::string program_folder_;
    engine::SlicedPanel* upper_frame_ = nullptr;
    engine::SlicedPanel* lower_frame_ = nullptr;
    CaptionButton* players_tab_ = nullptr;
    CaptionButton* friends_tab_ = nullptr;
    CaptionButton* notice_tab_ = nullptr;
    PlayerList* list_ = nullptr;
    props::ItemBarElement* items_ = nullptr;
    WebPagePanel* page_ = nullptr;
    ChatHistory* history_ = nullptr;
    ChatBar* bar_ = nullptr;
};

} // namespace room::elements
