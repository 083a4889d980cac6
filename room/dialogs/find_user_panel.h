#pragma once

// The find-user panel ("uiFindUser"): a box for a nickname (the engine's edit box, in place
// of a native edit window), a find button and Enter raising kNotifyFindUser with the text,
// and a tip label below the panel.

#include "room/dialogs/find_panel.h"

#include "engine/ui/ui_edit_box.h"
#include "platform/text/gbk_text.h"

namespace room::dialogs {

inline constexpr int kNotifyFindUser = 1041;

class FindUserPanel : public FindPanel {
  public:
    void Build();
    void Open();
    // An empty box asks for a nickname instead of raising anything.
    void Find();
    const platform::GbkText& FoundText() const { return found_; }

    engine::EditBox* Box() const { return box_; }
    engine::Element* FindButton() const { return find_; }

    std::intptr_t OnNotify(engine::Element* sender, int code, std::uintptr_t wparam,
                           std::intptr_t lparam) override;

  private:
    void OnButton(engine::Element* button) override;

    engine::EditBox* box_ = nullptr;
    engine::Element* find_ = nullptr;
    platform::GbkText found_;
};

} // namespace room::dialogs
