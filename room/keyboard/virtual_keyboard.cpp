/*
 * KeyButton is a label that records its base colour and, while hovered, paints a hover background
 * and text colour. VirtualKeyboard builds the keys and three wide buttons as KeyButton children.
 * Their clicks arrive as left-button notifications in OnNotify. Press sorts them by sender:
 * confirm hides, the case switch relabels, and the rest type into the target box through OnChar.
 * The box then applies its own limits.
 */
#include "room/keyboard/virtual_keyboard.h"

#include "engine/graphics/painter.h"
#include "engine/ui/element_root.h"
#include "platform/text/code_page.h"
#include "room/keyboard/key_layout.h"

namespace room::keyboard {

void KeyButton::SetBaseColour(std::uint32_t colour) {
    // colour_ is what TextColour reports; hovering changes only the drawn colour.
    colour_ = colour;
    SetTextColor(colour);
    Invalidate(nullptr, false);
}

void KeyButton::OnMouseEnter() {
    hovered_ = true;
    SetTextColor(kHoverTextColour);
    Invalidate(nullptr, false);
    Label::OnMouseEnter();
}

void KeyButton::OnMouseLeave() {
    hovered_ = false;
    // Every key leaves in the key colour, digits too.
    colour_ = kKeyTextColour;
    SetTextColor(kKeyTextColour);
    Invalidate(nullptr, false);
    Label::OnMouseLeave();
}

// The hover background is filled first, so the label's text is drawn over it.
bool KeyButton::Draw(int x, int y, int width, int height) {
    if (hovered_) {
        if (engine::Painter* painter = GetPainter()) {
            const engine::Rect area{x, y, width, height};
            painter->FillRect(&area, area, kHoverBackColour);
        }
    }
    return Label::Draw(x, y, width, height);
}

KeyButton* VirtualKeyboard::AddButton(const char* name, const char* text, int x, int y, int w,
                                      int h, std::uint32_t colour) {
    auto button = std::make_unique<KeyButton>();
    button->Create(name, w, h, this);
    // Without auto size the label keeps the given key size whatever its text.
    button->SetAutoSize(false);
    button->SetSize(w, h);
    button->SetAlignment(0, 0);
    button->SetText(text);
    button->SetBaseColour(colour);
    button->SetTakesInput(true);
    return AddChild(std::move(button), x, y);
}

void VirtualKeyboard::Build() {
    for (int i = 0; i < kKeyCount; ++i) {
        const engine::Point at = KeyPosition(i);
        // A one-character, zero-ended text for the label.
        const char text[2] = {KeyCharacter(i, false), 0};
        keys_[static_cast<std::size_t>(i)] =
            AddButton("虚拟按钮", text, at.x, at.y, kKeyWidth, kKeyHeight,
                      IsDigitKey(i) ? kDigitTextColour : kKeyTextColour);
    }
    // The captions are written here in UTF-8 and converted to GBK for the labels.
    const std::string back = platform::Utf8ToGbk("退格");
    const std::string swap = platform::Utf8ToGbk("切换大小写");
    const std::string ok = platform::Utf8ToGbk("确定");
    // The buttons start at x 341 or 367, beside the key area. The last key of each of rows 2 to 5
    // ends before them.
    backspace_ = AddButton("退格按钮", back.c_str(), 367, 3, 100, 41, kKeyTextColour);
    case_switch_ = AddButton("大小写切换按钮", swap.c_str(), 367, 45, 100, 20, kKeyTextColour);
    confirm_ = AddButton("确定按钮", ok.c_str(), 341, 66, 126, 41, kKeyTextColour);
}

void VirtualKeyboard::Attach(engine::EditBox* box) {
    target_ = box;
    if (box) {
        // Without a parent the keyboard's own bounds serve as the limits. With one, the parent's
        // size is used and the box position is made relative to it.
        int right = X() + Width();
        int bottom = Y() + Height();
        int boxX = box->AbsoluteX(), boxY = box->AbsoluteY();
        if (engine::Element* parent = GetParent()) {
            right = parent->Width();
            bottom = parent->Height();
            boxX -= parent->AbsoluteX();
            boxY -= parent->AbsoluteY();
        }
        const engine::Point at =
            PlaceBesideBox(boxX, boxY, box->Height(), Width(), Height(), right, bottom);
        MoveTo(at.x, at.y);
    }
    // Shown and brought to front even when `box` is null, which only clears the target.
    Show(true);
    BringToFront();
}

void VirtualKeyboard::Forget(const engine::EditBox* box) {
    // Another box going away leaves the current target in place.
    if (target_ == box) {
        target_ = nullptr;
    }
}

void VirtualKeyboard::Relabel() {
    for (int i = 0; i < kKeyCount; ++i) {
        const char text[2] = {KeyCharacter(i, upper_), 0};
        keys_[static_cast<std::size_t>(i)]->SetText(text);
    }
}

void VirtualKeyboard::Press(engine::Element* sender) {
    // Confirm and the case switch work without a target; only typing needs one.
    if (sender == confirm_) {
        Show(false);
        return;
    }
    if (sender == case_switch_) {
        upper_ = !upper_;
        Relabel();
        return;
    }
    if (!target_) {
        return;
    }
    if (sender == backspace_) {
        // Character 8 is backspace, handled by the box as a typed one would be.
        target_->OnChar(8, 0);
        return;
    }
    for (int i = 0; i < kKeyCount; ++i) {
        if (sender == keys_[static_cast<std::size_t>(i)]) {
            // The character goes through unsigned char, so OnChar gets its byte value, not a
            // negative number.
            target_->OnChar(static_cast<unsigned char>(KeyCharacter(i, upper_)), 0);
            return;
        }
    }
}

std::intptr_t VirtualKeyboard::OnNotify(engine::Element* sender, int code, std::uintptr_t wparam,
                                        std::intptr_t lparam) {
    // Only completed left clicks count; other notifications go to the base element.
    if (code == engine::kNotifyLeftButton &&
        static_cast<engine::MouseAction>(wparam) == engine::MouseAction::Click) {
        Press(sender);
        return 1;
    }
    return Element::OnNotify(sender, code, wparam, lparam);
}

} // namespace room::keyboard
