#include "room/dialogs/find_seat_panel.h"

#include "room/dialogs/panel_logic.h"

#include "engine/ui/ui_button.h"

namespace room::dialogs {

namespace {

engine::Element* AddButton(engine::Element& panel, const char* name, const char* skin, int x,
                           int y) {
    auto b = std::make_unique<engine::Button>();
    if (!b->CreateSkinned(name, skin, &panel)) {
        b = std::make_unique<engine::Button>();
        b->Create(name, 72, 24, &panel);
    }
    return panel.AddChild(std::move(b), x, y);
}

} // namespace

void FindSeatPanel::Build() {
    SetDraggable(true);
    for (int i = 0; i < 4; ++i) {
        auto option = std::make_unique<PushButton>();
        if (!option->CreateFromAnimation("RadioButton", "Common.RadioButton", 0, 2, 160, 0, this)) {
            option = std::make_unique<PushButton>();
            option->Create("RadioButton", 160, 20, this);
        }
        option->SetGroup(10);
        options_[static_cast<std::size_t>(i)] = AddChild(std::move(option), 16, 50 + 22 * i);
    }
    options_[0]->SetOn(true);
    close_ = AddButton(*this, "关闭按钮", "Common.ButtonClose", Width() - 40, 3);
    find_ = AddButton(*this, "查找按钮", "Common.ButtonFind", 10, 140);
    join_ = AddButton(*this, "加入按钮", "Common.ButtonSitdown", 100, 140);
    auto tip = std::make_unique<engine::Label>();
    tip->Create("uiTipLabel", 10, 10, nullptr);
    tip->SetTakesInput(false);
    tip->SetTextColor(0xFFFFFFFF);
    tip_ = AddChild(std::move(tip), 0, Height());
    tip_->Show(false);
}

int FindSeatPanel::Choice() {
    bool ticked[4];
    for (int i = 0; i < 4; ++i) {
        ticked[i] = options_[static_cast<std::size_t>(i)]->IsOn();
    }
    if (!ticked[0] && !ticked[1] && !ticked[2] && !ticked[3]) {
        options_[3]->SetOn(true);
    }
    return FindSeatChoice(ticked);
}

void FindSeatPanel::ShowTip(std::string_view gbk) {
    if (gbk.empty()) {
        return;
    }
    tip_->SetText(gbk);
    tip_->MoveTo(0, Height());
    tip_->CenterHorizontally(this, 0);
    tip_->Show(true);
    tip_->SetHolder(engine::Holder::DropDown);
}

std::intptr_t FindSeatPanel::OnNotify(engine::Element* sender, int code, std::uintptr_t wparam,
                                      std::intptr_t lparam) {
    if (code == engine::kNotifyButtonClicked) {
        if (sender == close_) {
            Show(false);
        } else if (sender == find_ || sender == join_) {
            Notify(sender == find_ ? kNotifyFindNext : kNotifyFindSit,
                   static_cast<std::uintptr_t>(Choice()), 0);
        }
        return 1;
    }
    return Element::OnNotify(sender, code, wparam, lparam);
}

} // namespace room::dialogs
