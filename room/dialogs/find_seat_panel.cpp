/*
 * Lays out the find-seat panel on the shared frame. Its two buttons become notifications whose
 * wparam is the option FindSeatChoice computes from the four ticks.
 */
#include "room/dialogs/find_seat_panel.h"

#include "room/dialogs/panel_logic.h"

#include "room/controls/panel_button.h"

namespace room::dialogs {

void FindSeatPanel::Build() {
    BuildFrame();
    for (int i = 0; i < 4; ++i) {
        auto option = std::make_unique<controls::PushButton>();
        if (!option->CreateFromAnimation("RadioButton", "Common.RadioButton", 0, 2, 160, 0, this)) {
            option = std::make_unique<controls::PushButton>();
            option->Create("RadioButton", 160, 20, this);
        }
        // All four options share group 10. They stack 22 pixels apart from y 50, with the first
        // ticked at start.
        option->SetGroup(10);
        options_[static_cast<std::size_t>(i)] = AddChild(std::move(option), 16, 50 + 22 * i);
    }
    options_[0]->SetOn(true);
    find_ = controls::AddPanelButton(*this, "查找按钮", "Common.ButtonFind", 10, 140);
    join_ = controls::AddPanelButton(*this, "加入按钮", "Common.ButtonSitdown", 100, 140);
}

int FindSeatPanel::Choice() {
    bool ticked[4];
    for (int i = 0; i < 4; ++i) {
        ticked[i] = options_[static_cast<std::size_t>(i)]->IsOn();
    }
    // With nothing ticked, the last option is ticked on screen, though FindSeatChoice gets the
    // ticks as they were read before that.
    if (!ticked[0] && !ticked[1] && !ticked[2] && !ticked[3]) {
        options_[3]->SetOn(true);
    }
    return FindSeatChoice(ticked);
}

void FindSeatPanel::OnButton(engine::Element* button) {
    if (button == find_ || button == join_) {
        Notify(button == find_ ? kNotifyFindNext : kNotifyFindSit,
               static_cast<std::uintptr_t>(Choice()), 0);
    }
}

} // namespace room::dialogs
