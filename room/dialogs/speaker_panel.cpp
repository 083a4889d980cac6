/*
 * Builds the speaker panel: two red lines for the count and the limit, close and send buttons, and
 * an edit box. ShowText sets the count line and shows the panel unless the text is empty. Send
 * hides the panel, keeps the cut text in sent_, clears the box and raises kNotifySpeakerSend. The
 * send button and Enter in the box both lead there, and close raises kNotifyPanel with 0.
 */
#include "room/dialogs/speaker_panel.h"

#include "room/dialogs/notice_box.h"
#include "room/dialogs/panel_logic.h"

#include "platform/text/code_page.h"
#include "room/controls/panel_button.h"

namespace room::dialogs {

namespace {

// A red label with a fixed size, Width() - 40 wide and 12 high, placed at x 20.
engine::Label* RedLine(engine::Element& panel, int y) {
    auto label = std::make_unique<engine::Label>();
    label->Create("提示", panel.Width() - 40, 12, &panel);
    label->SetAutoSize(false);
    label->SetSize(panel.Width() - 40, 12);
    label->SetTextColor(0xFFFF0000);
    label->SetTakesInput(false);
    return panel.AddChild(std::move(label), 20, y);
}

} // namespace

void SpeakerPanel::Build() {
    SetDraggable(true);
    count_ = RedLine(*this, 40);
    limit_ = RedLine(*this, 60);
    close_ = controls::AddPanelButton(*this, "关闭按钮", "Common.ButtonClose", Width() - 40, 3);
    send_ = controls::AddPanelButton(*this, "确定按钮", "Common.ButtonSpeaker", 0, 135);
    send_->CenterHorizontally(this, 0);
    auto box = std::make_unique<engine::EditBox>();
    box->Create("编辑框", 356, 12, this);
    // The box takes up to 256 characters, and SpeakerText cuts the sent bytes at 1023.
    box->SetMaxLength(256);
    box->SetTextColor(0xFF000000);
    box->SetCaretColor(0xFF000000);
    box_ = AddChild(std::move(box), 21, 87);
    Show(false);
}

void SpeakerPanel::ShowText(const platform::GbkText& text, const engine::Element* anchor) {
    // An empty text skips the count line and placement, but the limit line is still set before the
    // panel hides.
    if (!text.Empty()) {
        count_->SetText(text.Bytes());
        if (anchor) {
            CenterHorizontally(anchor, 0);
            CenterVertically(anchor, 0);
        }
        BringToFront();
    }
    limit_->SetText(platform::Utf8ToGbk(kSpeakerLimitText));
    Show(!text.Empty());
}

void SpeakerPanel::Send() {
    Show(false);
    // The box text is cut by SpeakerText, then the box is cleared, so the next send starts empty.
    sent_ = platform::GbkText::FromBytes(SpeakerText(box_->GetText()));
    box_->Clear();
    // wparam carries the length and lparam the address of sent_'s bytes. sent_ is a member that
    // the room can also read back through SentText.
    Notify(kNotifySpeakerSend, sent_.Size(),
           reinterpret_cast<std::intptr_t>(sent_.Bytes().c_str()));
}

std::intptr_t SpeakerPanel::OnNotify(engine::Element* sender, int code, std::uintptr_t wparam,
                                     std::intptr_t lparam) {
    if (code == engine::kNotifyButtonClicked && sender == send_) {
        Send();
        return 1;
    }
    // Close hides the panel and raises kNotifyPanel with 0. No text is sent and the box keeps its
    // contents.
    if (code == engine::kNotifyButtonClicked && sender == close_) {
        Show(false);
        Notify(kNotifyPanel, 0, 0);
        return 1;
    }
    // Enter in the box sends exactly as the send button does.
    if (code == engine::kNotifyEditEnter && sender == box_) {
        Send();
        return 1;
    }
    return Element::OnNotify(sender, code, wparam, lparam);
}

} // namespace room::dialogs
