/*
 * Builds and runs a pop-up menu. Build adds a hidden selection bar and the frame; AddItem appends
 * labels or separators; after each change Layout restacks every visible child except the bar and
 * resizes the menu. items_ and ids_ run in parallel over the non-separator items only. OnNotify
 * moves the bar to the hovered item and, on a click, hides the menu and raises kNotifyMenuItem
 * with the item's id.
 */
#include "room/controls/popup_menu.h"

#include "engine/graphics/painter.h"

namespace room::controls {

namespace {
constexpr int kDefaultBarWidth = 140;
constexpr int kBarHeight = 20;
} // namespace

void PopupMenu::Build() {
    auto bar = std::make_unique<engine::Element>();
    // Without the skin animation, the bar is a plain 140×20 element.
    if (!bar->CreateFromAnimation("选择条", "Common.MenuSelectedBack", 0, 1, 0, 0, this)) {
        bar = std::make_unique<engine::Element>();
        bar->Create("选择条", kDefaultBarWidth, kBarHeight, this);
    }
    bar->SetTakesInput(false);
    bar_ = AddChild(std::move(bar), 4, 15);
    bar_->Show(false);
    SetAnimation("Common.MenuFrameBack", 0, 1, false);
    Layout();
}

void PopupMenu::AddItem(std::int32_t id, const platform::GbkText& text, std::uint32_t colour,
                        bool selectable) {
    // Items are as wide as the bar minus 20, so Build must have run first; bar_ is null before it.
    const int width = bar_->Width() - 20;
    auto label = std::make_unique<engine::Label>();
    // A separator is 10 pixels high; every other item is 20.
    label->Create("菜单项", width, id == 0 ? kMenuSeparatorHeight : kMenuItemHeight, this);
    label->SetAutoSize(false);
    label->SetSize(width, id == 0 ? kMenuSeparatorHeight : kMenuItemHeight);
    if (id == 0) {
        label->SetTakesInput(false);
        auto spacer = std::make_unique<engine::Element>();
        if (spacer->CreateFromAnimation("分割条", "Common.SpacerBlockBack", 0, 1, width, 0,
                                        nullptr)) {
            spacer->SetTiled(true);
            spacer->SetTakesInput(false);
            const int h = spacer->Height();
            // The spacer is centred in the 10-pixel row, so a spacer 2 high sits at 4. Without its
            // animation, the separator is an empty gap.
            label->AddChild(std::move(spacer), 0, (kMenuSeparatorHeight - h) / 2);
        }
        // Separators go into neither items_ nor ids_, so SetItem's index skips them. The y given
        // here is replaced by Layout.
        AddChild(std::move(label), 15, 0);
    } else {
        label->SetAlignment(-1, 0);
        label->SetTextColor(colour);
        label->SetText(text.Bytes());
        // An item that takes no input gets no hover or click, so it neither moves the bar nor
        // closes the menu.
        label->SetTakesInput(selectable);
        items_.push_back(AddChild(std::move(label), 15, 0));
        ids_.push_back(id);
    }
    Layout();
}

void PopupMenu::SetItem(std::size_t index, std::int32_t id, const platform::GbkText& text,
                        std::uint32_t colour, bool selectable) {
    // An index past the last item is ignored.
    if (index >= items_.size()) {
        return;
    }
    ids_[index] = id;
    items_[index]->SetText(text.Bytes());
    items_[index]->SetTextColor(colour);
    items_[index]->SetTakesInput(selectable);
    items_[index]->Invalidate(nullptr, false);
}

void PopupMenu::Clear() {
    for (const auto& child : Children()) {
        if (child.get() != bar_) {
            child->Show(false);
        }
    }
    // Children are collected first and removed afterwards, so the child list is not changed while
    // it is walked; only the bar remains.
    std::vector<engine::Element*> doomed;
    for (const auto& child : Children()) {
        if (child.get() != bar_) {
            doomed.push_back(child.get());
        }
    }
    for (engine::Element* e : doomed) {
        (void)RemoveChild(e, true);
    }
    items_.clear();
    ids_.clear();
    Layout();
}

void PopupMenu::Layout() {
    int y = 15;
    std::vector<int> heights;
    for (const auto& child : Children()) {
        // Hidden children take no space, so hiding an item closes its gap at the next Layout.
        if (child.get() == bar_ || !child->IsVisible()) {
            continue;
        }
        child->MoveTo(15, y);
        y += child->Height();
        heights.push_back(child->Height());
    }
    const engine::Size size = MenuSizeFor(bar_->Width(), heights);
    SetSize(size.width, size.height);
}

void PopupMenu::ShowAt(int x, int y, const engine::Rect& bounds) {
    // The placement uses the menu's current size, so items must be added before ShowAt.
    const engine::Point at = MenuPlace({x, y}, {Width(), Height()}, bounds);
    MoveToAbsolute(at.x, at.y);
    Show(true);
    SetHolder(engine::Holder::DropDown);
    Invalidate(nullptr, true);
    BringToFront();
}

void PaintMenuGroundWithoutSkin(engine::PictureKind kind, engine::Painter* painter, int x, int y,
                                int width, int height) {
    // Paints only when there is no skin picture and a painter is present.
    if (kind == engine::PictureKind::None && painter) {
        const engine::Rect area{x, y, width, height};
        painter->FillRect(&area, area, 0xF0263040);
        painter->DrawRect(&area, area, 0xFF4F94F7);
    }
}

bool PopupMenu::Draw(int x, int y, int width, int height) {
    PaintMenuGroundWithoutSkin(GetPictureKind(), GetPainter(), x, y, width, height);
    return Element::Draw(x, y, width, height);
}

std::intptr_t PopupMenu::OnNotify(engine::Element* sender, int code, std::uintptr_t wparam,
                                  std::intptr_t lparam) {
    for (std::size_t i = 0; i < items_.size(); ++i) {
        // Only item labels are matched; any other sender goes to the base handler.
        if (sender != items_[i]) {
            continue;
        }
        if (code == engine::kNotifyMouseEnter) {
            bar_->Show(true);
            // The bar glides to one pixel above the hovered item, keeping its x.
            bar_->MoveSmoothly(bar_->X(), sender->Y() - 1, 3, false);
            return 1;
        }
        if (code == engine::kNotifyLeftButton &&
            static_cast<engine::MouseAction>(wparam) == engine::MouseAction::Click) {
            // The menu hides before raising the id as wparam, with the clicked label as lparam.
            Show(false);
            Notify(kNotifyMenuItem, static_cast<std::uintptr_t>(ids_[i]),
                   reinterpret_cast<std::intptr_t>(sender));
            return 1;
        }
    }
    return Element::OnNotify(sender, code, wparam, lparam);
}

} // namespace room::controls
