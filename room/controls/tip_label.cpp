/*
 * Builds the tip from a nine-piece background and a child label that sizes itself to its text.
 * Neither part takes input. ShowText then resizes the background through TipLabelSize and centres
 * the label in it.
 */
#include "room/controls/tip_label.h"

#include "room/controls/popup_geometry.h"

namespace room::controls {

void TipLabel::Build() {
    SetAnimation("Common.TipLabelBack", 0, 9, false); // nine pieces
    SetTakesInput(false);
    auto label = std::make_unique<engine::Label>();
    label->Create("文本标签", 1, 1, nullptr);
    label->SetAutoSize(true);
    label->SetTakesInput(false);
    label_ = AddChild(std::move(label), 10, 10);
}

void TipLabel::ShowText(const platform::GbkText& text, std::uint32_t colour) {
    if (text.Empty()) {
        return;
    }
    label_->SetTextColor(colour);
    label_->SetText(text.Bytes());
    const engine::Size size = TipLabelSize(label_->Width(), label_->Height());
    SetSize(size.width, size.height);
    // The margins come out equal. For a 40 by 12 label the tip is 60 by 32, which puts the label
    // at (10, 10), the same as its position in Build.
    label_->MoveTo((size.width - label_->Width()) / 2, (size.height - label_->Height()) / 2);
    BringToFront();
    Invalidate(nullptr, true);
}

} // namespace room::controls
