/*
 * Builds the find-user panel, a nickname box and a find button on the shared frame. A search from
 * either the button or Enter in the box becomes kNotifyFindUser. Build leaves the panel hidden
 * until Open.
 */
#include "room/dialogs/find_user_panel.h"

#include "room/controls/panel_button.h"

#include "platform/text/code_page.h"

namespace room::dialogs {

void FindUserPanel::Build() {
    BuildFrame();
    auto box = std::make_unique<engine::EditBox>();
    box->Create("帐号框", 172, 15, this);
    // Room for the request for a nickname that the box shows when found empty.
    box->SetMaxLength(32);
    box->SetTextColor(0xFF000000);
    box->SetCaretColor(0xFF000000);
    box_ = AddChild(std::move(box), 12, 50);
    find_ = controls::AddPanelButton(*this, "查找按钮", "Common.ButtonFind", 100, 140);
    Show(false);
}

void FindUserPanel::Open() {
    Show(true);
    BringToFront();
    box_->SetHolder(engine::Holder::Keyboard);
}

void FindUserPanel::Find() {
    // At most 255 bytes are searched. An empty box gets a prompt instead of a search.
    const std::string text = box_->GetText().substr(0, 255);
    if (text.empty()) {
        box_->SetText(platform::Utf8ToGbk("请在这里输入玩家昵称。"));
        return;
    }
    // The text is kept in found_ before its size and byte address go out as wparam and lparam.
    found_ = platform::GbkText::FromBytes(text);
    Notify(kNotifyFindUser, found_.Size(), reinterpret_cast<std::intptr_t>(found_.Bytes().c_str()));
}

void FindUserPanel::OnButton(engine::Element* button) {
    if (button == find_) {
        Find();
    }
}

std::intptr_t FindUserPanel::OnNotify(engine::Element* sender, int code, std::uintptr_t wparam,
                                      std::intptr_t lparam) {
    if (code == engine::kNotifyEditEnter && sender == box_) {
        Find();
        return 1;
    }
    return FindPanel::OnNotify(sender, code, wparam, lparam);
}

} // namespace room::dialogs
