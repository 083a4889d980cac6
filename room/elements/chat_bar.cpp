/*
 * Lays out and runs the chat input bar. OnCreate adds the speaker, channel and send caption
 * buttons and the Shift-aware edit box, then Layout places them; OnSize lays them out again.
 * OnNotify routes the children's events: Send and Enter both go through Send, the speaker button
 * raises kEventSpeaker, and the channel button switches between room and whole-server chat and
 * relabels itself. Send cuts the text to whole GBK characters within kLongestChatText bytes, notes
 * whether Shift was down, empties the box and raises kEventChatSend with the length and a pointer
 * to the text.
 */
#include "room/elements/chat_bar.h"

#include "engine/ui/ui_edit_box.h"
#include "platform/text/code_page.h"
#include "platform/text/gbk_text.h"
#include "room/core/chat_lines.h"
#include "room/elements/caption_button.h"

namespace room::elements {

namespace {

// The key code OnKey compares against to follow the Shift key.
constexpr unsigned kKeyShift = 0x10;
constexpr int kMargin = 7;

// The longest prefix of a GBK text within `limit` bytes that ends on a whole character.
std::string CutGbk(const std::string& text, std::size_t limit) {
    std::size_t end = 0;
    while (end < text.size()) {
        const auto lead = static_cast<unsigned char>(text[end]);
        const std::size_t length =
            platform::IsGbkLeadByte(lead) && end + 1 < text.size() &&
                    platform::IsGbkTrailByte(static_cast<unsigned char>(text[end + 1]))
                ? 2
                : 1;
        if (end + length > limit) {
            break;
        }
        end += length;
    }
    return text.substr(0, end);
}

} // namespace

class ChatBar::Edit : public engine::EditBox {
  public:
    bool shift = false;
    void OnKey(unsigned key, std::uint32_t data, bool down) override {
        // Shift's state follows its key going down and up before the base class handles the key.
        if (key == kKeyShift) {
            shift = down;
        }
        EditBox::OnKey(key, data, down);
    }
    void OnHolderChange(engine::Holder holder, bool gained) override {
        // Losing the keyboard clears the flag, so a Shift released while another element has the
        // keyboard does not stay set.
        if (holder == engine::Holder::Keyboard && !gained) {
            shift = false;
        }
        EditBox::OnHolderChange(holder, gained);
    }
};

bool ChatBar::OnCreate(int width, int height, const engine::CreationRecord& record) {
    if (!SlicedPanel::OnCreate(width, height, record)) {
        return false;
    }
    // Both left buttons start at the margin; Layout puts them side by side.
    if (auto speaker = CaptionButton::Make("公告按钮", "Common.MinMikeButton",
                                           platform::GbkText::FromUtf8("喇叭"), this, 0xFF1F2328)) {
        speaker_ = AddChild(std::move(speaker), kMargin, kMargin);
    }
    if (auto channel = CaptionButton::Make("公告按钮", "Common.MaxMikeButton",
                                           platform::GbkText::FromUtf8("房间"), this, 0xFF1F2328)) {
        channel_button_ = AddChild(std::move(channel), kMargin, kMargin);
    }
    if (auto send = CaptionButton::Make("发送按钮", "Common.ChatSendButton",
                                        platform::GbkText::FromUtf8("发送"), this)) {
        send_ = AddChild(std::move(send), kMargin, kMargin);
    }
    auto edit = std::make_unique<Edit>();
    // The 40×18 size only lasts until Layout stretches the box.
    if (edit->Create("uiEditCtrl", 40, 18, this)) {
        edit_ = AddChild(std::move(edit), 0, 11);
    }
    if (edit_) {
        edit_->SetTextColor(0xFF000000);
        edit_->SetCaretColor(0xFF2F6FD6);
        edit_->SetMaxLength(kLongestChatText);
    }
    // Layout needs the children made above; any child that failed is skipped.
    Layout();
    return true;
}

void ChatBar::OnSize(int width, int height) {
    SlicedPanel::OnSize(width, height);
    Layout();
}

// The two left buttons sit 4 pixels apart, Send sits flush right, and the edit box fills the gap.
// Width 400 with 40-wide buttons and a 50-wide Send gives left = 95 and right = 343, so the box
// starts at 98 and is 343 - 7 - 98 = 238 wide, and 38 - 20 = 18 high.
void ChatBar::Layout() {
    int left = kMargin;
    for (CaptionButton* button : {speaker_, channel_button_}) {
        if (button) {
            button->MoveTo(left, kMargin);
            left += button->Width() + 4;
        }
    }
    int right = Width() - kMargin;
    if (send_) {
        right = Width() - send_->Width() - kMargin;
        send_->MoveTo(right, kMargin);
    }
    if (edit_) {
        edit_->MoveTo(left + kMargin - 4, 11);
        edit_->SetSize(std::max(right - kMargin - (left + kMargin - 4), 20), Height() - 20);
    }
}

// Centres are in absolute coordinates; a missing child gives the zero point.
engine::ElementPoint ChatBar::EditCentre() const {
    if (!edit_) {
        return {};
    }
    return {edit_->AbsoluteX() + edit_->Width() / 2, edit_->AbsoluteY() + edit_->Height() / 2};
}

engine::ElementPoint ChatBar::SpeakerCentre() const {
    if (!speaker_) {
        return {};
    }
    return {speaker_->AbsoluteX() + speaker_->Width() / 2,
            speaker_->AbsoluteY() + speaker_->Height() / 2};
}

engine::ElementPoint ChatBar::SendCentre() const {
    if (!send_) {
        return {};
    }
    return {send_->AbsoluteX() + send_->Width() / 2, send_->AbsoluteY() + send_->Height() / 2};
}

void ChatBar::ToggleChannel() {
    channel_ = channel_ == kChannelRoom ? kChannelServer : kChannelRoom;
    if (channel_button_) {
        channel_button_->SetCaption(
            platform::GbkText::FromUtf8(channel_ == kChannelRoom ? "房间" : "全服"));
    }
}

void ChatBar::Send() {
    if (!edit_) {
        return;
    }
    // The text is cut and Shift noted before the box is emptied; the box is emptied even when
    // nothing is sent.
    const std::string text = CutGbk(edit_->GetText(), kLongestChatText);
    shift_down_ = edit_->shift;
    edit_->Clear();
    if (text.empty()) {
        return;
    }
    // lparam points into the local string, so a listener must copy the text during the call.
    Notify(kEventChatSend, text.size(), reinterpret_cast<std::intptr_t>(text.c_str()));
}

std::intptr_t ChatBar::OnNotify(engine::Element* sender, int code, std::uintptr_t wparam,
                                std::intptr_t lparam) {
    if (sender == send_ && code == engine::kNotifyButtonClicked) {
        Send();
        return 0;
    }
    if (sender == edit_ && code == engine::kNotifyEditEnter) {
        Send();
        return 0;
    }
    if (sender == speaker_ && code == engine::kNotifyButtonClicked) {
        return Notify(kEventSpeaker, 1, 0);
    }
    if (sender == channel_button_ && code == engine::kNotifyButtonClicked) {
        ToggleChannel();
        return 0;
    }
    // Anything not handled here goes to SlicedPanel.
    return SlicedPanel::OnNotify(sender, code, wparam, lparam);
}

} // namespace room::elements
