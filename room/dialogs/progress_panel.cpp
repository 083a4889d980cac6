/*
 * Builds the progress panel's text label and tiled bar. Progress then sets the text and resizes
 * the bar from ProgressWidth against the full width measured once at the end of Build. ShowPanel
 * centres and shows or hides the whole panel.
 */
#include "room/dialogs/progress_panel.h"

#include "room/dialogs/panel_logic.h"

namespace room::dialogs {

void ProgressPanel::Build() {
    auto text = std::make_unique<engine::Label>();
    text->Create("提示信息", Width() - 10, 25, this);
    text->SetAutoSize(false);
    text->SetSize(Width() - 10, 25);
    text->SetAlignment(0, 0);
    text->SetTextColor(0xFF000000);
    text->SetTakesInput(false);
    text_ = AddChild(std::move(text), 5, 5);
    auto bar = std::make_unique<engine::Element>();
    // If the animation fails to load, a plain element of the same width and 12 pixels high takes
    // its place, so bar_ is never null after Build.
    if (!bar->CreateFromAnimation("LoadBlock", "Common.LoadBlock", 0, 1, Width() - 40, 0,
                                  nullptr)) {
        bar = std::make_unique<engine::Element>();
        bar->Create("LoadBlock", Width() - 40, 12, nullptr);
    }
    bar->SetTiled(true);
    bar->SetTakesInput(false);
    bar_ = AddChild(std::move(bar), 20, 36);
    // The full width is recorded before any resize. Each Progress call sizes the bar against it,
    // not against its current width.
    full_ = bar_->Width();
    bar_->Show(false);
}

void ProgressPanel::ShowPanel(bool on, const engine::Element* anchor) {
    if (on) {
        BringToFront();
    }
    // The panel centres on the anchor, or else on its parent. With neither, it keeps its position.
    const engine::Element* reference = anchor ? anchor : GetParent();
    if (reference) {
        CenterHorizontally(reference, 0);
        CenterVertically(reference, 0);
    }
    Show(on);
}

void ProgressPanel::Progress(const platform::GbkText& text, std::int64_t total,
                             std::int64_t count) {
    text_->SetText(text.Bytes());
    const int width = ProgressWidth(count, total, full_);
    // A width of 0 leaves the bar's last size untouched but hides it. The bar shows again only for
    // a positive width.
    if (width > 0) {
        bar_->SetSize(width, bar_->Height());
    }
    bar_->Show(width > 0);
}

} // namespace room::dialogs
