/*
 * A sliced panel with a label and a centred button that shows a GBK text. OnTick counts the
 * seconds down and hides the box when they run out. The button hides it at once and, for a closing
 * notice, notifies the listener.
 */
#include "room/module/notice_box.h"

#include "engine/ui/ui_label.h"
#include "room/module/caption_button.h"
#include "room/module/room_texts.h"

namespace room::module {

bool NoticeBox::OnCreate(int width, int height, const engine::CreationRecord& record) {
    if (!SlicedPanel::OnCreate(width, height, record)) {
        return false;
    }
    auto text = std::make_unique<engine::Label>();
    text->Create("notice", 1, 1, this);
    text_ = AddChild(std::move(text), 16, 20);
    if (text_) {
        text_->SetAutoSize(false);
        // The label fills the box less its margins: 340x130 gives 308x66 at 16,20. The foot is
        // left for the button at 130,90.
        text_->SetSize(width - 32, height - 64);
        text_->SetAlignment(0, 0);
        text_->SetTextColor(0xFF1F2328);
        text_->SetTakesInput(false);
    }
    if (auto button = CaptionButton::Make("确定", "Common.Button", Gbk("确定"), this)) {
        button_ = AddChild(std::move(button), (width - 80) / 2, height - 40);
    }
    return true;
}

const std::string& NoticeBox::Text() const {
    static const std::string empty;
    // Before OnCreate, or if the label was not added, an empty string is answered. The static
    // keeps the returned reference valid.
    return text_ ? text_->GetText() : empty;
}

void NoticeBox::ShowNotice(const std::string& gbkText, int seconds, bool closing) {
    if (gbkText.empty()) {
        Show(false);
        return;
    }
    closing_ = closing;
    // Zero or negative seconds fall back to ten.
    remaining_ = static_cast<float>(seconds > 0 ? seconds : 10);
    if (text_) {
        text_->SetText(std::string_view(gbkText));
    }
    BringToFront();
    Show(true);
}

bool NoticeBox::OnTick(float seconds) {
    if (IsVisible() && remaining_ > 0) {
        remaining_ -= seconds;
        // The box is hidden once the time runs out; the base tick runs on every call.
        if (remaining_ <= 0) {
            Show(false);
        }
    }
    return SlicedPanel::OnTick(seconds);
}

std::intptr_t NoticeBox::OnNotify(engine::Element* sender, int code, std::uintptr_t wparam,
                                  std::intptr_t lparam) {
    if (sender == button_ && code == engine::kNotifyButtonClicked) {
        Show(false);
        if (closing_) {
            return Notify(kNotifyNoticeClose, 0, 0);
        }
        return 0;
    }
    return SlicedPanel::OnNotify(sender, code, wparam, lparam);
}

} // namespace room::module
