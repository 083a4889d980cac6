#pragma once

// The room's pop-up menus ("FastMenu"): the room menu and the player card. Items stack
// under each other; a selectable item raises kNotifyMenuItem with its id when clicked and
// the menu closes; grey items and separators take no input, so the menu stays open.

#include "room/controls/popup_geometry.h"

#include "engine/ui/ui_label.h"
#include "platform/text/gbk_text.h"

#include <string>
#include <vector>

namespace room::controls {

inline constexpr int kNotifyMenuItem = 560;

// Without its skin picture (`kind` None) a menu, or a panel that opens like one, still needs
// a ground its white and grey texts show on: a dark fill with a blue edge over its area.
void PaintMenuGroundWithoutSkin(engine::PictureKind kind, engine::Painter* painter, int x, int y,
                                int width, int height);

class PopupMenu : public engine::Element {
  public:
    // Creates the menu with its selection bar; call once after Create.
    void Build();
    // id 0 adds a separator.
    void AddItem(std::int32_t id, const platform::GbkText& text, std::uint32_t colour,
                 bool selectable);
    // The item at `index` of the selectable-or-not items (separators not counted).
    void SetItem(std::size_t index, std::int32_t id, const platform::GbkText& text,
                 std::uint32_t colour, bool selectable);
    void Clear();
    // Opens at (x, y) in window coordinates inside `bounds`.
    void ShowAt(int x, int y, const engine::Rect& bounds);

    std::size_t ItemCount() const { return items_.size(); }
    engine::Label* Item(std::size_t index) const { return items_[index]; }
    engine::Element* SelectionBar() const { return bar_; }

    bool Draw(int x, int y, int width, int height) override;
    std::intptr_t OnNotify(engine::Element* sender, int code, std::uintptr_t wparam,
                           std::intptr_t lparam) override;

  private:
    void Layout();

    engine::Element* bar_ = nullptr;
    std::vector<engine::Label*> items_;
    std::vector<std::int32_t> ids_;
};

} // namespace room::controls
