/*
 * Builds the queue hint panel with two centred lines and an OK button that starts hidden.
 * ShowRecord fills the lines from a record, wrapping each text and applying its colour, or hides
 * the panel when the record's show flag is 0. The OK button raises kNotifyPanel with 1 and leaves
 * the panel open.
 */
#include "room/dialogs/queue_hint_panel.h"

#include "room/dialogs/notice_box.h"
#include "room/dialogs/panel_logic.h"

#include "room/controls/panel_button.h"

namespace room::dialogs {

namespace {

// The label is Width() - 50 wide at x 25, which leaves 25 pixels on each side. Its size is fixed
// at 40 pixels high with alignment (0, 0).
engine::Label* Line(engine::Element& panel, const char* name, int y) {
    auto label = std::make_unique<engine::Label>();
    label->Create(name, panel.Width() - 50, 40, &panel);
    label->SetAutoSize(false);
    label->SetSize(panel.Width() - 50, 40);
    label->SetAlignment(0, 0);
    label->SetTakesInput(false);
    return panel.AddChild(std::move(label), 25, y);
}

} // namespace

void QueueHintPanel::Build() {
    SetAnimation("Common.Peltic", 0, 9, false); // the skin set's panels are cut in nine
    hint_ = Line(*this, "提示", 45);
    message_ = Line(*this, "消息", 80);
    ok_ = controls::AddPanelButton(*this, "确定按钮", "Common.ButtonOK", 0, 135);
    ok_->CenterHorizontally(this, 0);
    ok_->Show(false);
    Show(false);
}

void QueueHintPanel::ShowRecord(const actions::QueueHintRecord& record, bool button) {
    // A show flag of 0 only hides the panel. The previous texts and colours stay in the labels.
    if (record.show == 0) {
        Show(false);
        return;
    }
    hint_->SetTextColor(record.first_colour);
    // Each text is wrapped at 57 bytes before it is set, with control bytes other than CR and LF
    // removed.
    hint_->SetText(WrapQueueHintText(record.first_text).Bytes());
    message_->SetTextColor(record.second_colour);
    message_->SetText(WrapQueueHintText(record.second_text).Bytes());
    // The button's visibility is set on every call, so a record shown without the button hides one
    // left over from before.
    ok_->Show(button);
    Show(true);
    BringToFront();
}

std::intptr_t QueueHintPanel::OnNotify(engine::Element* sender, int code, std::uintptr_t wparam,
                                       std::intptr_t lparam) {
    if (code == engine::kNotifyButtonClicked && sender == ok_) {
        // The panel stays: the room's answer to the queue request decides what follows.
        Notify(kNotifyPanel, 1, 0);
        return 1;
    }
    return SlicedPanel::OnNotify(sender, code, wparam, lparam);
}

} // namespace room::dialogs
