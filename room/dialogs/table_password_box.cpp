/*
 * A password dialog for joining a table: a masked box for up to 20 characters and an OK button.
 * Open records the table and seat, clears the box and shows the dialog as a pop-up. OK hides it
 * and raises kNotifyTablePassword with the table and seat. The password itself is not in the event
 * and stays in the box.
 */
#include "room/dialogs/table_password_box.h"

#include "room/controls/panel_button.h"

namespace room::dialogs {

void TablePasswordBox::Build() {
    auto box = std::make_unique<controls::NumberEdit>();
    box->Create("密码输入", 169, 13, this);
    box->SetAnyCharacter(true);
    box->SetMaxLength(20);
    // Others at the screen must not read a table's password.
    box->SetPasswordChar('*');
    box->SetTextColor(0xFFFFFFFF);
    box->SetCaretColor(0xFFFFFFFF);
    box_ = AddChild(std::move(box), 27, 38);
    ok_ = controls::AddPanelButton(*this, "确定按钮", "Common.ButtonOK", 0, 65);
    ok_->CenterHorizontally(this, 0);
    Show(false);
}

void TablePasswordBox::Open(std::uint16_t table, std::uint8_t seat) {
    // Table and seat are stored before showing, because the OK event carries only these two
    // values.
    table_ = table;
    seat_ = seat;
    // The box is cleared so that a password typed for an earlier table never carries over.
    box_->Clear();
    Show(true);
    BringToFront();
    SetHolder(engine::Holder::Popup);
}

std::intptr_t TablePasswordBox::OnNotify(engine::Element* sender, int code, std::uintptr_t wparam,
                                         std::intptr_t lparam) {
    if (sender == ok_ && code == engine::kNotifyButtonClicked) {
        Show(false);
        // wparam is the table and lparam is the seat. The box text is left as it is until the next
        // Open.
        Notify(kNotifyTablePassword, table_, seat_);
        return 1;
    }
    // Enter in the box does nothing.
    return Element::OnNotify(sender, code, wparam, lparam);
}

} // namespace room::dialogs
