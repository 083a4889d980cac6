/*
 * Builds skinned buttons that carry a caption label across their face, and tells the listener when
 * the pointer enters or leaves one that has a tip. Make stores the caption and colour before
 * creating the button, so that OnCreate finds them when it builds the label.
 */
#include "room/elements/caption_button.h"

#include "engine/ui/ui_label.h"

namespace room::elements {

std::unique_ptr<CaptionButton> CaptionButton::Make(std::string_view name, std::string_view skin,
                                                   const platform::GbkText& caption,
                                                   engine::Element* listener,
                                                   std::uint32_t colour) {
    auto button = std::make_unique<CaptionButton>();
    button->caption_ = caption;
    button->colour_ = colour;
    // If the button cannot be created from its skin it is dropped and Make returns null.
    if (!button->CreateSkinned(name, skin, listener)) {
        return nullptr;
    }
    return button;
}

bool CaptionButton::OnCreate(int width, int height, const engine::CreationRecord& record) {
    if (!Button::OnCreate(width, height, record)) {
        return false;
    }
    auto label = std::make_unique<engine::Label>();
    // The label is created at 1×1 and then stretched to the button; it takes no input, so the
    // pointer acts on the button beneath it.
    label->Create("按钮标题", 1, 1, this);
    label_ = AddChild(std::move(label), 0, 0);
    if (label_) {
        label_->SetAutoSize(false);
        label_->SetSize(width, height);
        label_->SetAlignment(0, 0);
        label_->SetTextColor(colour_);
        label_->SetText(std::string_view(caption_.Bytes()));
        label_->SetTakesInput(false);
    }
    return true;
}

void CaptionButton::SetCaption(const platform::GbkText& caption) {
    caption_ = caption;
    if (label_) {
        label_->SetText(std::string_view(caption_.Bytes()));
    }
}

void CaptionButton::OnMouseEnter() {
    Button::OnMouseEnter();
    // Only a button with a tip notifies, with 1 on entering and 0 on leaving.
    if (!tip_.Empty()) {
        Notify(kNotifyTip, 1, 0);
    }
}

void CaptionButton::OnMouseLeave() {
    Button::OnMouseLeave();
    if (!tip_.Empty()) {
        Notify(kNotifyTip, 0, 0);
    }
}

} // namespace room::elements
