#pragma once

// What the find-seat and find-user panels share: the panel is dragged with the mouse, its
// close button hides it, and a tip just below it says what a search did not find.

#include "room/controls/tip_label.h"

#include "engine/ui/ui_sliced_panel.h"
#include "platform/text/gbk_text.h"

namespace room::dialogs {

class FindPanel : public engine::SlicedPanel {
  public:
    // The tip in white, centred below the panel, until the next press elsewhere.
    void ShowTip(const platform::GbkText& text);
    controls::TipLabel* Tip() const { return tip_; }
    engine::Element* CloseButton() const { return close_; }

    std::intptr_t OnNotify(engine::Element* sender, int code, std::uintptr_t wparam,
                           std::intptr_t lparam) override;

  protected:
    // The shared elements; the panel adds its own after them.
    void BuildFrame();
    // A click on one of the panel's own buttons (the close button is handled here).
    virtual void OnButton(engine::Element* button) = 0;

  private:
    engine::Element* close_ = nullptr;
    controls::TipLabel* tip_ = nullptr;
};

} // namespace room::dialogs
