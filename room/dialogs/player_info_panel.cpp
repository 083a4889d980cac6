/*
 * Builds the player information panel: a menu-frame background, an avatar backdrop and avatar
 * element, a divider, and two white labels. ShowPlayer fills the labels from PlayerInformation,
 * converting its UTF-8 to GBK, sets the avatar texture with fallbacks and raises the panel. Draw
 * paints the menu ground first and then lets the base class draw.
 */
#include "room/dialogs/player_info_panel.h"

#include "room/controls/popup_menu.h"
#include "room/dialogs/panel_logic.h"

#include "platform/text/code_page.h"

namespace room::dialogs {

namespace {

// A white label that takes no input, owned by the panel once it is added.
engine::Label* Text(engine::Element& panel, int x, int y) {
    auto label = std::make_unique<engine::Label>();
    label->Create("文本信息", 10, 10, &panel);
    label->SetTextColor(0xFFFFFFFF);
    label->SetTakesInput(false);
    return panel.AddChild(std::move(label), x, y);
}

} // namespace

void PlayerInfoPanel::Build() {
    SetAnimation("Common.MenuFrameBack", 0, 1, false);
    auto back = std::make_unique<engine::Element>();
    // The backdrop is added only if its animation loads. The avatar element is placed at the same
    // point, (20, 30).
    if (back->CreateFromAnimation("头像背景", "Common.UserHeadFaceBack", 0, 1, 0, 0, nullptr)) {
        back->SetTakesInput(false);
        AddChild(std::move(back), 20, 30);
    }
    auto avatar = std::make_unique<engine::Element>();
    avatar->Create("头像内容", 40, 40, nullptr);
    avatar->SetTakesInput(false);
    avatar_ = AddChild(std::move(avatar), 20, 30);
    auto spacer = std::make_unique<engine::Element>();
    // The divider is Width() - 20 wide and placed at x 10, leaving 10 pixels on each side. It is
    // tiled and added only if its animation loads.
    if (spacer->CreateFromAnimation("分割条", "Common.SpacerBlockBack", 0, 1, Width() - 20, 0,
                                    nullptr)) {
        spacer->SetTiled(true);
        spacer->SetTakesInput(false);
        AddChild(std::move(spacer), 10, 90);
    }
    first_ = Text(*this, 70, 25);
    second_ = Text(*this, 20, 100);
    Show(false);
}

void PlayerInfoPanel::ShowPlayer(const PlayerRecord& player, std::string_view avatar) {
    const PlayerInfoText text = PlayerInformation(player);
    first_->SetText(platform::Utf8ToGbk(text.first));
    second_->SetText(platform::Utf8ToGbk(text.second));
    // The avatar falls back in steps. An empty name or a texture that fails to load falls back to
    // "NullFace". If that also fails, the picture is cleared, so the previous player's avatar
    // never stays on screen.
    if (avatar.empty() || !avatar_->SetTexture(avatar, 0, 0, 0, 0, 0, 0, 255, false)) {
        if (!avatar_->SetTexture("NullFace", 0, 0, 0, 0, 0, 0, 255, false)) {
            avatar_->ClearPicture();
        }
    }
    BringToFront();
    SetHolder(engine::Holder::DropDown);
    Show(true);
}

bool PlayerInfoPanel::Draw(int x, int y, int width, int height) {
    // The ground is painted before the base Draw, so the children appear over it.
    controls::PaintMenuGroundWithoutSkin(GetPictureKind(), GetPainter(), x, y, width, height);
    return Element::Draw(x, y, width, height);
}

} // namespace room::dialogs
