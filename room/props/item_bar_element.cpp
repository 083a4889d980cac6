/*
 * Builds and drives the item bar's element tree. Build creates the paging and refresh buttons,
 * five cases that each hold an icon and a count label, and the info label, then shows an empty
 * bar; the child pointers stay null until it runs. Refresh stores the record pointer, pulls the
 * page back if the props shrank, and Show pushes the view into the children while keeping a copy
 * in shown_, so that case clicks map to prop ids. OnNotify turns button clicks into upward
 * notifications or page changes; own_ is dereferenced there later, so the record must stay alive
 * while it is shown.
 */
#include "room/props/item_bar_element.h"

#include "engine/resources/resource_manager.h"
#include "platform/text/code_page.h"

namespace room::props {

namespace {

// Tries the named skin with `frames` frames; if that fails, it creates the element plain at w by
// h. Either way the element is returned.
template <class T>
std::unique_ptr<T> Skinned(const char* name, const char* skin, int frames, int w, int h,
                           engine::Element* listener) {
    // A failed skin leaves the element uncreated and without a picture: it is created plain.
    auto element = std::make_unique<T>();
    if (!element->CreateFromAnimation(name, skin, 0, frames, 0, 0, listener)) {
        element->Create(name, w, h, listener);
    }
    return element;
}

} // namespace

// Only a click raises the notification, with wparam 1; every action still reaches the base
// handler.
void ItemCaseElement::OnLeftButton(int x, int y, engine::MouseAction action) {
    if (action == engine::MouseAction::Click) {
        Notify(engine::kNotifyButtonClicked, 1, 0);
    }
    Element::OnLeftButton(x, y, action);
}

void ItemBarElement::Build() {
    SetAnimation("Items.ItemView", 0, 1, false);
    previous_ =
        AddChild(Skinned<engine::Button>("向前按钮", "Items.ButtonPrev", 4, 16, 32, this), 28, 7);
    next_ =
        AddChild(Skinned<engine::Button>("向后按钮", "Items.ButtonNext", 4, 16, 32, this), 223, 7);
    // The refresh button carries the caption of the next button, as the bar always had.
    refresh_ = AddChild(Skinned<engine::Button>("向后按钮", "Items.ButtonUpdate", 4, 60, 22, this),
                        134, 50);
    // Each case sits at its kItemCaseX offset. Its icon fills the case, and its count label is 2
    // pixels narrower and sits along the bottom 12 pixels (y = 32 - 12 = 20). Neither takes input,
    // so clicks land on the case.
    for (std::size_t i = 0; i < kItemCases; ++i) {
        cases_[i] = AddChild(
            Skinned<ItemCaseElement>("ItemCase", "Items.ItemCase", 1, kCaseSize, kCaseSize, this),
            kItemCaseX[i], kItemCaseY);
        auto icon = std::make_unique<engine::Element>();
        icon->Create("道具图标", kCaseSize, kCaseSize, this);
        icon->SetTakesInput(false);
        icons_[i] = cases_[i]->AddChild(std::move(icon), 0, 0);
        auto count = std::make_unique<engine::Label>();
        count->Create("道具数", kCaseSize - 2, 12, this);
        count->SetAutoSize(false);
        count->SetSize(kCaseSize - 2, 12);
        count->SetAlignment(1, 1);
        count->SetTextColor(kItemCountColour);
        count->SetTakesInput(false);
        counts_[i] = cases_[i]->AddChild(std::move(count), 0, kCaseSize - 12);
    }
    auto info = std::make_unique<engine::Label>();
    info->Create("道具信息", 120, 26, this);
    info->SetAutoSize(false);
    info->SetSize(120, 26);
    // Dark on the bar's light background; the bar gives the line no colour of its own.
    info->SetTextColor(0xFF1F2328);
    info->SetTakesInput(false);
    info_ = AddChild(std::move(info), 8, 55);
    // Shows gold 0, charm 0 and five empty cases until a record arrives.
    Refresh(nullptr);
}

// The old picture is cleared first, so an empty case or a failed load shows nothing rather than
// the previous icon. The texture is registered once under icon_name from icon_file and reused
// afterwards. The return value says whether an icon was set.
bool ItemBarElement::ShowIcon(std::size_t i, const ItemCase& item) {
    engine::Element* icon = icons_[i];
    icon->ClearPicture();
    if (item.prop == 0) {
        return false;
    }
    if (!engine::HasResource(engine::ResourceKind::Texture, item.icon_name) &&
        !engine::AddResource(engine::ResourceKind::Texture, item.icon_name, item.icon_file.c_str(),
                             0)) {
        return false;
    }
    return icon->SetTexture(item.icon_name, 0, 0, 0, 0, 0, 0, 255, false);
}

void ItemBarElement::Show(const ItemBarView& view) {
    shown_ = view;
    // The view's UTF-8 text is converted to GBK for the label.
    info_->SetText(platform::Utf8ToGbk(view.info));
    for (std::size_t i = 0; i < kItemCases; ++i) {
        // A missing icon leaves its case empty; the count is shown all the same.
        ShowIcon(i, view.cases[i]);
        counts_[i]->SetText(view.cases[i].count);
    }
    Invalidate(nullptr, true);
}

void ItemBarElement::Refresh(const PropsRecord* own) {
    own_ = own;
    // Example: on page 2 (props 10 to 14) the record shrinks to 6 props; 2*5 = 10 >= 6 moves back
    // to page 1, and 1*5 = 5 < 6 stops there, showing the sixth prop.
    while (own_ && bar_.page() > 0 && bar_.page() * kItemCases >= own_->props.size()) {
        bar_.Previous();
    }
    Show(bar_.Show(own_));
}

std::intptr_t ItemBarElement::OnNotify(engine::Element* sender, int code, std::uintptr_t wparam,
                                       std::intptr_t lparam) {
    if (code == engine::kNotifyButtonClicked) {
        if (sender == refresh_) {
            return Notify(kNotifyPropsRefresh, kPropsRefreshValue, 0);
        }
        for (std::size_t i = 0; i < kItemCases; ++i) {
            if (sender == cases_[i]) {
                // A click on an empty case is consumed without any notification.
                if (shown_.cases[i].prop != 0) {
                    Notify(kNotifyPropChosen, static_cast<std::uintptr_t>(shown_.cases[i].prop), 0);
                }
                return 1;
            }
        }
        // previous_ pages back, next_ pages forward only when there is a record, and any other
        // sender yields false; the bar is re-shown only when the page actually changed.
        if (sender == previous_ ? bar_.Previous() : sender == next_ && bar_.Next(own_)) {
            Show(bar_.Show(own_));
        }
        return 1;
    }
    return Element::OnNotify(sender, code, wparam, lparam);
}

} // namespace room::props
