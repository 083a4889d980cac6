/*
 * Builds the tool bar's children once on creation: a title label, one CaptionButton per row of
 * kButtons and a hidden tip panel. It then lays the visible buttons out left to right and pins the
 * exit button near the right edge. Layout reads each button's visibility, so showing or hiding a
 * button must be followed by Layout, as ShowBankButton does. Button notifications come back
 * through OnNotify, which turns tip events into ShowTip calls and clicks into kNotifyToolCommand
 * carrying the button's index.
 */
#include "room/elements/room_tool_bar.h"

#include "engine/ui/ui_label.h"
#include "platform/text/gbk_text.h"
#include "room/elements/caption_button.h"

namespace room::elements {

namespace {

struct ToolButtonInfo {
    const char* caption;
    const char* skin;
    const char* tip;
};

// Rows are indexed by ToolCommand, so their order must follow the enum.
constexpr ToolButtonInfo kButtons[kToolCount] = {
    {"清零", "Common.ToolBarBtnClear", "负分清零，让你的积分更清爽。"},
    {"商城", "Common.ToolBarBtnShop", "游戏商城，使用道具增加游戏乐趣。"},
    {"重连", "Common.ToolBarBtnLink", "快速重新进入本房间。"},
    {"加入", "Common.ToolBarBtnJoin", "快速找到符合条件的位置进行游戏。"},
    {"查找", "Common.ToolBarBtnFind", "找到你喜欢的玩家。"},
    {"本桌", "Common.ToolBarBtnSite", "快速定位自己的桌子。"},
    {"设置", "Common.ToolBarBtnSetup", "设置自己的游戏规则。"},
    {"帮助", "Common.ToolBarBtnHelp", "查看帮助，更快进入游戏世界。"},
    {"退出", "Common.ToolBarBtnExit", "离开房间，休息一下。"},
    {"银行", "Common.ToolBarBtnBank", "到银行去转转。"},
};

constexpr int kButtonTop = 30;
constexpr int kFirstButtonX = 45;
constexpr int kButtonGap = 10;

} // namespace

bool RoomToolBar::OnCreate(int width, int height, const engine::CreationRecord& record) {
    if (!SlicedPanel::OnCreate(width, height, record)) {
        return false;
    }
    auto title = std::make_unique<engine::Label>();
    title->Create("房间标题", 1, 1, this);
    title_ = AddChild(std::move(title), kFirstButtonX, 12);
    if (title_) {
        title_->SetTextColor(0xFFFFFFFF);
        // SetTitle shows an empty title as the same single space.
        title_->SetText(" ");
        title_->SetTakesInput(false);
    }
    for (int i = 0; i < kToolCount; ++i) {
        auto button = CaptionButton::Make("ToolButton", kButtons[i].skin,
                                          platform::GbkText::FromUtf8(kButtons[i].caption), this);
        // A button that fails to be made leaves a null slot in buttons_, and Layout,
        // ShowBankButton, ButtonCentre and OnNotify all test for it.
        if (!button) {
            continue;
        }
        button->SetTip(platform::GbkText::FromUtf8(kButtons[i].tip));
        // Placed at x 0 for now, because Layout gives the real x once every button exists.
        buttons_[i] = AddChild(std::move(button), 0, kButtonTop);
    }
    // The shop is not open yet, and the bank only in rooms that have one.
    if (buttons_[kToolShop]) {
        buttons_[kToolShop]->Enable(false);
        buttons_[kToolShop]->Show(false);
    }
    if (buttons_[kToolBank]) {
        buttons_[kToolBank]->Show(false);
    }
    auto tip = std::make_unique<engine::SlicedPanel>();
    // Without this skin item tip_ stays null and ShowTip does nothing.
    if (tip->CreateFromAnimation("TipLabel", "Common.TipLabelBack", 0, 9, 40, 22, this)) {
        tip_ = AddChild(std::move(tip), 0, 0);
        auto text = std::make_unique<engine::Label>();
        text->Create("tip", 1, 1, this);
        // The label is a child of the tip panel, so (8, 5) is relative to the panel.
        tip_text_ = tip_->AddChild(std::move(text), 8, 5);
        if (tip_text_) {
            tip_text_->SetTextColor(0xFFFFFFFF);
            tip_text_->SetTakesInput(false);
        }
        tip_->SetTakesInput(false);
        tip_->Show(false);
    }
    Layout();
    return true;
}

void RoomToolBar::OnSize(int width, int height) {
    SlicedPanel::OnSize(width, height);
    Layout();
}

void RoomToolBar::Layout() {
    int x = kFirstButtonX;
    for (int i = 0; i < kToolCount; ++i) {
        CaptionButton* button = buttons_[i];
        // Hidden buttons take no space, so hiding the shop moves every later button left by its
        // width plus kButtonGap. Exit is skipped here and placed on its own below.
        if (!button || i == kToolExit || !button->IsVisible()) {
            continue;
        }
        button->MoveTo(x, kButtonTop);
        x += button->Width() + kButtonGap;
    }
    if (CaptionButton* exit = buttons_[kToolExit]) {
        // Exit sits two of its own widths from the right edge whatever the other buttons do: a bar
        // 800 wide and a 60-wide button put it at x 680.
        exit->MoveTo(Width() - 2 * exit->Width(), kButtonTop);
    }
}

void RoomToolBar::SetTitle(const platform::GbkText& title) {
    if (title_) {
        title_->SetText(std::string_view(title.Empty() ? std::string(" ") : title.Bytes()));
    }
}

void RoomToolBar::ShowBankButton(bool shown) {
    if (buttons_[kToolBank]) {
        buttons_[kToolBank]->Show(shown);
        Layout();
    }
}

engine::ElementPoint RoomToolBar::ButtonCentre(ToolCommand command) const {
    const CaptionButton* button = buttons_[command];
    if (!button) {
        // A missing button gives a default-constructed point.
        return {};
    }
    return {button->AbsoluteX() + button->Width() / 2, button->AbsoluteY() + button->Height() / 2};
}

void RoomToolBar::ShowTip(CaptionButton* button, bool shown) {
    if (!tip_ || !tip_text_) {
        return;
    }
    if (!shown) {
        tip_->Show(false);
        return;
    }
    tip_text_->SetText(std::string_view(button->Tip().Bytes()));
    // The text width plus 16 leaves 8 pixels on each side, matching the label's x offset of 8.
    const int width = tip_text_->Width() + 16;
    tip_->SetSize(width, 22);
    // Below the button, kept inside the bar's width.
    int x = button->X();
    // For a bar 500 wide, a button at x 470 and a tip 80 wide, 550 > 500, so x becomes 420.
    // std::max keeps x at 0 when the tip is wider than the bar.
    if (x + width > Width()) {
        x = Width() - width;
    }
    tip_->MoveTo(std::max(x, 0), button->Y() + button->Height() + 2);
    tip_->BringToFront();
    tip_->Show(true);
}

std::intptr_t RoomToolBar::OnNotify(engine::Element* sender, int code, std::uintptr_t wparam,
                                    std::intptr_t lparam) {
    for (int i = 0; i < kToolCount; ++i) {
        // The !sender test keeps a null sender from matching a null slot left by a failed button.
        if (sender != buttons_[i] || !sender) {
            continue;
        }
        if (code == kNotifyTip) {
            // A non-zero wparam shows the tip and zero hides it.
            ShowTip(buttons_[i], wparam != 0);
            return 0;
        }
        if (code == engine::kNotifyButtonClicked) {
            // The tip is hidden before forwarding so it does not stay up after the click, and the
            // number sent is the index i, which equals the ToolCommand value.
            ShowTip(buttons_[i], false);
            return Notify(kNotifyToolCommand, static_cast<std::uintptr_t>(i), 0);
        }
    }
    // Other senders, and codes other than these two from a button, go to the base panel.
    return SlicedPanel::OnNotify(sender, code, wparam, lparam);
}

} // namespace room::elements
