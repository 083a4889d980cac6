/*
 * Builds a sliced panel holding one label, placed 8 pixels down, that SetProgress fills; neither
 * panel nor label takes input.
 */
#include "room/module/progress_panel.h"

#include "engine/ui/ui_label.h"

namespace room::module {

bool ProgressPanel::OnCreate(int width, int height, const engine::CreationRecord& record) {
    if (!SlicedPanel::OnCreate(width, height, record)) {
        return false;
    }
    auto text = std::make_unique<engine::Label>();
    text->Create("progress", 1, 1, this);
    // AddChild may return null; text_ then stays null and SetProgress does nothing.
    text_ = AddChild(std::move(text), 0, 8);
    if (text_) {
        text_->SetAutoSize(false);
        // The label is 8 pixels shorter than the panel, matching its offset, so it ends at the
        // panel's bottom edge.
        text_->SetSize(width, height - 8);
        text_->SetAlignment(0, 0);
        text_->SetTextColor(0xFF1F2328);
        text_->SetTakesInput(false);
    }
    SetTakesInput(false);
    return true;
}

void ProgressPanel::SetProgress(const std::string& gbkText) {
    if (text_) {
        text_->SetText(std::string_view(gbkText));
    }
}

} // namespace room::module
