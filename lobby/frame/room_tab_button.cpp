/*
 * Fills a tab button that is already in its bar. For a room tab it adds a close button at the
 * right end, centred vertically, and a centred caption over the remaining width. SetSelected and
 * the SetState override together keep the selected tab looking pressed whatever state the engine
 * asks for, except disabled.
 */
#include "lobby/frame/room_tab_button.h"

#include "lobby/frame/element_name.h"

namespace lobby {

bool RoomTabButton::Build(const platform::GbkText& caption, bool closable,
                          engine::Element* listener) {
    int caption_width = Width();
    if (closable) {
        auto close = std::make_unique<engine::Button>();
        if (!close->CreateSkinned(ElementName("关闭"), "Default.LabelBtnClose", listener)) {
            return false;
        }
        // Right-aligned with kCloseMargin. For a 100-wide tab and a 16-wide button, x = 100 - 5 -
        // 16 = 79, and the caption gets 77.
        const int x = Width() - kCloseMargin - close->Width();
        const int y = (Height() - close->Height()) / 2;
        close_ = AddChild(std::move(close), x, y);
        if (close_ == nullptr) {
            return false;
        }
        // The caption keeps clear of the button.
        caption_width = x - 2;
    }
    auto text = std::make_unique<OutlinedText>();
    if (!text->Create(caption.Bytes(), caption_width, Height(), listener)) {
        return false;
    }
    caption_ = AddChild(std::move(text), 0, 0);
    if (caption_ == nullptr) {
        return false;
    }
    caption_->SetCentred(true);
    caption_->SetTakesInput(false);
    caption_->SetColours(0xFFFFFFFF, 0xFF1F4E9E);
    caption_->SetText(caption);
    // The caption was added last: the close button goes back on top of it.
    if (close_) {
        close_->BringToFront();
    }
    return true;
}

void RoomTabButton::SetSelected(bool selected) {
    selected_ = selected;
    SetState(engine::kButtonNormal, true);
}

// While selected, any state other than disabled becomes pressed. SetSelected calls this with
// normal and no sound, so a change of selection is redrawn silently.
void RoomTabButton::SetState(int state, bool suppress_sound) {
    if (selected_ && state != engine::kButtonDisabled) {
        state = engine::kButtonPressed;
    }
    engine::Button::SetState(state, suppress_sound);
}

} // namespace lobby
