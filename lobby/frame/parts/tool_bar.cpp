/*
 * Builds the tool bar and a hidden overflow bar. Fill rebuilds the buttons from a list: the first
 * kButtonsOnBar go on the bar, then "更 多", then the rest on the overflow bar. Each entry keeps its
 * button and target, and OnClick maps a sender to a ToolCommand: the first entry asks for login,
 * web targets run as web commands, and other targets select a lobby tab. Build must come first;
 * LayOut places the overflow bar under "更 多".
 */
#include "lobby/frame/parts/tool_bar.h"

#include "lobby/core/tool_target.h"
#include "lobby/frame/element_name.h"
#include "lobby/frame/frame_colours.h"
#include "lobby/frame/outlined_text.h"

#include <algorithm>

namespace lobby {
namespace {

constexpr const char* kBarSkin = "Default.ToolBtnTemplet";
constexpr const char* kOverflowSkin = "Default.ToolBtnExTemplet";
constexpr int kOverflowHeight = 40;

} // namespace

bool ToolBar::Build(engine::Element& frame, int overflow_top, engine::Element* listener) {
    listener_ = listener;
    auto tools = std::make_unique<engine::SlicedPanel>();
    if (!tools->CreateFromAnimation("uiToolBar", "Default.ToolBarBack", 0, 9, 100, 30, listener)) {
        return false;
    }
    bar_ = frame.AddChild(std::move(tools), 0, 5);
    auto overflow = std::make_unique<engine::SlicedPanel>();
    if (!overflow->CreateFromAnimation(ElementName("扩展按钮"), "Default.ToolBarExBack", 0, 9, 100,
                                       kOverflowHeight, listener)) {
        return false;
    }
    overflow_ = frame.AddChild(std::move(overflow), 0, overflow_top);
    overflow_->Show(false);
    return true;
}

engine::Button* ToolBar::AddButton(engine::Element& bar, const platform::GbkText& caption, int x,
                                   const char* skin) {
    auto button = std::make_unique<engine::Button>();
    if (!button->CreateSkinned(ElementName("工具按钮"), skin, listener_)) {
        return nullptr;
    }
    engine::Button* added = bar.AddChild(std::move(button), x, 0);
    auto text = std::make_unique<OutlinedText>();
    // The label is the button's full size; it is set up only when it was added to the button.
    text->Create(caption.Bytes(), added->Width(), added->Height(), listener_);
    if (OutlinedText* label = added->AddChild(std::move(text), 0, 0)) {
        label->SetCentred(true);
        label->SetTakesInput(false);
        // Compares the text, not the pointers. Overflow buttons get dark text without outline; bar
        // buttons get white text with a dark outline.
        const bool light = skin == std::string(kOverflowSkin);
        label->SetColours(light ? kDarkText : kWhite, light ? kNoOutline : kDarkOutline);
        label->SetText(caption);
    }
    return added;
}

void ToolBar::Clear() {
    for (Entry& b : buttons_) {
        (void)b.button->Detach(true);
    }
    buttons_.clear();
    if (more_) {
        (void)more_->Detach(true);
        more_ = nullptr;
    }
}

void ToolBar::Fill(const std::vector<ToolButton>& buttons) {
    Clear();
    int x = 15;
    int overflow_x = 4;
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        // Example: with 6 buttons, indices 0–3 go on the bar, "更 多" is made just before index 4,
        // and indices 4 and 5 go on the overflow bar.
        const bool on_bar = i < kButtonsOnBar;
        if (i == kButtonsOnBar) {
            more_ = AddButton(*bar_, platform::GbkText::FromUtf8("更 多"), x, kBarSkin);
            // If "更 多" could not be made, x does not advance and more_ stays null.
            x += more_ ? more_->Width() : 0;
        }
        engine::Button* button =
            on_bar ? AddButton(*bar_, buttons[i].caption, x, kBarSkin)
                   : AddButton(*overflow_, buttons[i].caption, overflow_x, kOverflowSkin);
        if (button == nullptr) {
            continue;
        }
        if (on_bar) {
            x += button->Width();
        } else {
            // Overflow buttons sit at y 6, starting at x 4 with 4 pixels between them.
            button->MoveTo(overflow_x, 6);
            overflow_x += button->Width() + 4;
        }
        buttons_.push_back({button, buttons[i].target});
    }
    // 15 pixels of padding on each side. Example: four 60-pixel buttons plus a 60-pixel "更 多" end
    // x at 315, making the bar 330 wide.
    bar_->SetSize(x + 15, bar_->Height());
    overflow_->SetSize(std::max(overflow_x, 40), kOverflowHeight);
}

void ToolBar::LayOut(int x, int window_width, int overflow_top) {
    bar_->MoveTo(x, 5);
    if (more_) {
        // The overflow bar goes under "更 多" unless that would pass 10 pixels short of the window's
        // edge. Example: window 1000, overflow 300, "更 多" at 800 gives min(800, 690) = 690.
        overflow_->MoveTo(std::min(bar_->X() + more_->X(), window_width - overflow_->Width() - 10),
                          overflow_top);
        overflow_->BringToFront();
    }
}

std::optional<ToolCommand> ToolBar::OnClick(const engine::Element* sender) {
    if (sender == more_) {
        overflow_->Show(!overflow_->IsVisible());
        overflow_->BringToFront();
        return std::nullopt;
    }
    const auto clicked = std::find_if(buttons_.begin(), buttons_.end(),
                                      [sender](const Entry& b) { return b.button == sender; });
    if (clicked == buttons_.end()) {
        return std::nullopt;
    }
    overflow_->Show(false);
    // The first entry always asks for login with value 1, whatever its target.
    if (clicked == buttons_.begin()) {
        return ToolCommand{LobbyCommand::ShowLogin, 1, {}}; // "登 录"
    }
    if (clicked->target.empty()) {
        return std::nullopt;
    }
    if (IsWebCommandTarget(clicked->target)) {
        return ToolCommand{LobbyCommand::RunWebCommand, 0, clicked->target};
    }
    // Any other non-empty target names a lobby tab to select.
    return ToolCommand{LobbyCommand::SelectLobbyTab, 0, clicked->target};
}

} // namespace lobby
