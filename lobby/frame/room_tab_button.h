#pragma once

#include "engine/ui/ui_button.h"
#include "lobby/frame/outlined_text.h"
#include "platform/text/gbk_text.h"

#include <cstdint>
#include <string>

namespace lobby {

// A tab of the tab bar ("Default.LabelBtnTemplet") with its caption and, for a room's
// tab, the close button ("Default.LabelBtnClose") at its right end. Clicking the tab
// reaches the listener from the tab, clicking the close button from the close button.
class RoomTabButton : public engine::Button {
  public:
    static constexpr int kCloseMargin = 5;

    // After the tab was added to its bar: the caption and the close button as children.
    bool Build(const platform::GbkText& caption, bool closable, engine::Element* listener);
    // The selected tab keeps its pressed look while the mouse comes and goes.
    void SetSelected(bool selected);
    bool selected() const { return selected_; }
    void SetState(int state, bool suppress_sound) override;
    engine::Button* close_button() const { return close_; }
    // The game id of the tab's room (0 for the lobby's tab).
    void set_key(std::int32_t key) { key_ = key; }
    std::int32_t key() const { return key_; }
    OutlinedText* caption() const { return caption_; }

  private:
    engine::Button* close_ = nullptr;
    OutlinedText* caption_ = nullptr;
    bool selected_ = false;
    std::int32_t key_ = 0;
};

} // namespace lobby
