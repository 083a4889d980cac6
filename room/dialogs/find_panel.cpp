/*
 * Builds the frame shared by the find panels and routes their clicks. BuildFrame adds the close
 * button and a hidden tip at the panel's bottom edge, and ShowTip fills and shows that tip.
 * OnNotify hides the panel on close and hands any other button click to OnButton.
 */
#include "room/dialogs/find_panel.h"

#include "room/controls/panel_button.h"

namespace room::dialogs {

namespace {

constexpr std::uint32_t kTipColour = 0xFFFFFFFF;

} // namespace

void FindPanel::BuildFrame() {
    SetDraggable(true);
    close_ = controls::AddPanelButton(*this, "关闭按钮", "Common.ButtonClose", Width() - 40, 3);
    auto tip = std::make_unique<controls::TipLabel>();
    tip->Create("uiTipLabel", 10, 10, nullptr);
    tip_ = AddChild(std::move(tip), 0, Height());
    tip_->Build();
    tip_->Show(false);
}

void FindPanel::ShowTip(const platform::GbkText& text) {
    // Empty text leaves the current tip as it is.
    if (text.Empty()) {
        return;
    }
    tip_->ShowText(text, kTipColour);
    tip_->MoveTo(0, Height());
    tip_->CenterHorizontally(this, 0);
    tip_->Show(true);
    tip_->SetHolder(engine::Holder::DropDown);
}

std::intptr_t FindPanel::OnNotify(engine::Element* sender, int code, std::uintptr_t wparam,
                                  std::intptr_t lparam) {
    if (code != engine::kNotifyButtonClicked) {
        return SlicedPanel::OnNotify(sender, code, wparam, lparam);
    }
    if (sender == close_) {
        Show(false);
    } else {
        OnButton(sender);
    }
    return 1;
}

} // namespace room::dialogs
