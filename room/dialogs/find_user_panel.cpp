#include "room/dialogs/find_user_panel.h"

#include "engine/ui/ui_button.h"
#include "platform/code_page.h"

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

void FindUserPanel::Build() {
    SetDraggable(true);
    auto box = std::make_unique<engine::EditBox>();
    box->Create("帐号框", 172, 15, this);
    // Room for the request for a nickname that the box shows when found empty.
    box->SetMaxLength(32);
    box->SetTextColor(0xFF000000);
    box->SetCaretColor(0xFF000000);
    box_ = AddChild(std::move(box), 12, 50);
    close_ = AddButton(*this, "关闭按钮", "Common.ButtonClose", Width() - 40, 3);
    find_ = AddButton(*this, "查找按钮", "Common.ButtonFind", 100, 140);
    auto tip = std::make_unique<engine::Label>();
    tip->Create("uiTipLabel", 10, 10, nullptr);
    tip->SetTakesInput(false);
    tip->SetTextColor(0xFFFFFFFF);
    tip_ = AddChild(std::move(tip), 0, Height());
    tip_->Show(false);
    Show(false);
}

void FindUserPanel::Open() {
    Show(true);
    BringToFront();
    box_->SetHolder(engine::Holder::Keyboard);
}

void FindUserPanel::Find() {
    const std::string text = box_->GetText().substr(0, 255);
    if (text.empty()) {
        box_->SetText(platform::Utf8ToGbk("请在这里输入玩家昵称。"));
        return;
    }
    found_ = text;
    Notify(kNotifyFindUser, found_.size(), reinterpret_cast<std::intptr_t>(found_.c_str()));
}

void FindUserPanel::ShowTip(std::string_view gbk) {
    if (gbk.empty()) {
        return;
    }
    tip_->SetText(gbk);
    tip_->MoveTo(0, Height());
    tip_->CenterHorizontally(this, 0);
    tip_->Show(true);
    tip_->SetHolder(engine::Holder::DropDown);
}

std::intptr_t FindUserPanel::OnNotify(engine::Element* sender, int code, std::uintptr_t wparam,
                                      std::intptr_t lparam) {
    if (code == engine::kNotifyButtonClicked) {
        if (sender == close_) {
            Show(false);
        } else if (sender == find_) {
            Find();
        }
        return 1;
    }
    if (code == engine::kNotifyEditEnter && sender == box_) {
        Find();
        return 1;
    }
    return Element::OnNotify(sender, code, wparam, lparam);
}

} // namespace room::dialogs
