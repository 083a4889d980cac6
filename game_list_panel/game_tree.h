/*
 * Declares the panel object that serves each GameListPanelObject operation over one platform tree
 * window. The tree and parent handles, the stored window procedure, the name buffer, the image
 * list and the last item text are the state those calls share.
 */
#pragma once

#include "panel/game_list_panel_object.h"
#include "platform/window/controls.h"

#include <memory>
#include <string>

namespace game_list_panel {

// The game list panel: a platform tree view with a 16 x 16 image list. It keeps no game
// data; the lobby fills and names every item. Clicks are reported to the tree's parent as
// panel events once the parent has sent the tree's own notifications back to it.
class GameTree final : public panel::GameListPanelObject {
  public:
    GameTree() = default;
    ~GameTree();

    // Destroys the window and deletes the object; call it in place of delete.
    void Destroy() override;
    platform::WindowHandle CreatePanelWindow(const char* caption, platform::WindowHandle parent,
                                             std::intptr_t reserved,
                                             const char* resource_folder) override;
    // Null before CreatePanelWindow and after DestroyPanelWindow.
    platform::WindowHandle Window() override { return tree_; }
    std::int32_t DestroyPanelWindow() override;
    std::int32_t Move(std::int32_t x, std::int32_t y, std::int32_t width,
                      std::int32_t height) override;
    std::int32_t Show(std::int32_t flag) override;
    std::int32_t SetName(const char* name) override;
    // Empty until SetName succeeds.
    const char* Name() override { return name_; }
    // Reserved slots of the interface; each returns 0.
    std::int32_t Reserved8() override { return 0; }

    std::int32_t AddBitmap(const char* path, std::int32_t flag) override;
    std::int32_t AddIcon(platform::IconHandle icon) override;
    panel::TreeItem InsertItem(const char* text, panel::TreeItem parent, std::int32_t image,
                               std::int32_t selected_image) override;
    std::int32_t SetItemData(panel::TreeItem item, std::uint32_t value) override;
    std::uint32_t ItemData(panel::TreeItem item) override;
    std::int32_t SetItemText(panel::TreeItem item, const char* text) override;
    const char* ItemText(panel::TreeItem item) override;
    std::int32_t SetItemImages(panel::TreeItem item, std::int32_t image,
                               std::int32_t selected_image) override;
    std::int32_t ItemImages(panel::TreeItem item, std::int32_t* image,
                            std::int32_t* selected_image) override;
    std::int32_t DeleteItem(panel::TreeItem item) override;
    std::int32_t DeleteAllItems() override;
    std::int32_t Expand(panel::TreeItem item, std::int32_t code) override;
    std::int32_t Reserved21(std::int32_t, std::int32_t, std::int32_t) override { return 0; }
    std::int32_t Reserved22(std::int32_t) override { return 0; }

  private:
    // Runs in place of the tree's own procedure while the window exists.
    platform::MessageResult OnTreeMessage(platform::WindowHandle window, std::uint32_t message,
                                          std::uintptr_t wparam, std::intptr_t lparam);
    void OnNotify(const platform::NotifyHeader& header);
    void SelectItemUnderCursor();

    // Null means no window: Move and Show then do nothing, and the item calls get no tree.
    platform::WindowHandle tree_ = nullptr;
    platform::WindowHandle parent_ = nullptr;
    // The procedure that OnTreeMessage hands every other message to.
    platform::WindowProcedure tree_procedure_;
    char name_[kNameSize] = {};
    // Shared with the tree control through TreeSetImageList and released in Destroy.
    std::shared_ptr<platform::ImageList> images_;
    // Backs the pointer ItemText returns.
    std::string item_text_;
};

} // namespace game_list_panel
