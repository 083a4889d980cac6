#pragma once

#include "panel/panel_object.h"

#include <cstdint>

namespace panel {

// Tree items are 32-bit identifiers, never 0 for an item (0 is the top level, or "none").
// An event carries an item in its 32-bit `first` field.
using TreeItem = std::uint32_t;
inline constexpr TreeItem kTreeTopLevel = 0;
inline constexpr std::int32_t kTreeExpandCode = 2;

// The game list panel ("Vimbry"): a tree with a 16 x 16 image list. It holds no game
// data: the lobby inserts, names and decorates every item. Operation 2 (Window) gives the
// tree control itself. It reports clicks with the GameListEventKind events.
class GameListPanelObject : public PanelObject {
  public:
    // 9: adds a bitmap file (black is transparent) to the image list: its index, or -1
    // when the file cannot be loaded. A non-zero flag returns -1 at once.
    virtual std::int32_t AddBitmap(const char* path, std::int32_t flag) = 0;
    // 10: appends an icon to the image list: its index, or -1.
    virtual std::int32_t AddIcon(platform::IconHandle icon) = 0;
    // 11: a new item, the last child of `parent` (kTreeTopLevel for the top level); 0 on
    // failure.
    virtual TreeItem InsertItem(const char* text, TreeItem parent, std::int32_t image,
                                std::int32_t selected_image) = 0;
    // 12, 13: a 32-bit value kept with the item.
    virtual std::int32_t SetItemData(TreeItem item, std::uint32_t value) = 0;
    virtual std::uint32_t ItemData(TreeItem item) = 0;
    // 14, 15: the item's text. The text that 15 returns stays valid until the next call
    // of 15 on the same panel.
    virtual std::int32_t SetItemText(TreeItem item, const char* text) = 0;
    virtual const char* ItemText(TreeItem item) = 0;
    // 16, 17: the item's images. On failure 17 writes -1 to both and returns 0.
    virtual std::int32_t SetItemImages(TreeItem item, std::int32_t image,
                                       std::int32_t selected_image) = 0;
    virtual std::int32_t ItemImages(TreeItem item, std::int32_t* image,
                                    std::int32_t* selected_image) = 0;
    // 18, 19: removes one item (with its children) / every item.
    virtual std::int32_t DeleteItem(TreeItem item) = 0;
    virtual std::int32_t DeleteAllItems() = 0;
    // 20: expands (kTreeExpandCode) the item; the control's answer.
    virtual std::int32_t Expand(TreeItem item, std::int32_t code) = 0;
    // 21, 22: reserved, return 0.
    virtual std::int32_t Reserved21(std::int32_t a, std::int32_t b, std::int32_t c) = 0;
    virtual std::int32_t Reserved22(std::int32_t a) = 0;

  protected:
    ~GameListPanelObject() = default;
};

} // namespace panel
