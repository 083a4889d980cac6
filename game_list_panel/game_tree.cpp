/*
 * Puts the lobby's game list in a platform tree view and serves each GameListPanelObject operation
 * on it. CreatePanelWindow makes the child tree, gives it a fresh image list and swaps in
 * OnTreeMessage, keeping the returned procedure in tree_procedure_ for every message it does not
 * handle. The parent must send the tree's notifications back to the tree; OnTreeMessage then
 * passes those from the tree to OnNotify, which turns clicks into panel events sent to parent_.
 * Destroy removes the window, drops the image list and deletes the object.
 */
#include "game_list_panel/game_tree.h"

#include "panel/send_panel_event.h"
#include "platform/text/code_page.h"

#include <cstring>

namespace game_list_panel {

namespace {
// Each row is 18 pixels high, so row 1 covers y 18 to 35.
constexpr int kItemHeight = 18;
// The first size, 200 × 100, holds until Move is called.
constexpr platform::Rect kFirstPlace{0, 0, 200, 100};
} // namespace

GameTree::~GameTree() {
    DestroyPanelWindow();
}

void GameTree::Destroy() {
    DestroyPanelWindow();
    images_.reset();
    // The object must come from new, and nothing may use it after this call.
    delete this;
}

platform::WindowHandle GameTree::CreatePanelWindow(const char*, platform::WindowHandle parent,
                                                   std::intptr_t, const char*) {
    if (tree_ != nullptr) {
        // A second create fails and keeps the existing window.
        return nullptr;
    }
    platform::WindowCreation creation;
    creation.class_name = platform::kTreeViewClass;
    creation.style = platform::kStyleChild | platform::kStyleVisible;
    creation.rect = kFirstPlace;
    creation.parent = parent;
    creation.control_id = 0;
    tree_ = platform::CreateWindow(creation);
    if (tree_ == nullptr) {
        return nullptr;
    }
    parent_ = parent;
    images_ = std::make_shared<platform::ImageList>();
    platform::TreeSetImageList(tree_, images_);
    platform::TreeSetItemHeight(tree_, kItemHeight);
    // The lambda captures this, so the window must go before the object; Destroy and the
    // destructor both call DestroyPanelWindow first.
    tree_procedure_ = platform::SetWindowProcedure(
        tree_, [this](platform::WindowHandle w, std::uint32_t m, std::uintptr_t wp,
                      std::intptr_t lp) { return OnTreeMessage(w, m, wp, lp); });
    return tree_;
}

std::int32_t GameTree::DestroyPanelWindow() {
    if (tree_ == nullptr) {
        return 0;
    }
    platform::DestroyWindow(tree_);
    tree_ = nullptr;
    parent_ = nullptr;
    // With no stored procedure, any later message goes to DefaultWindowProcedure.
    tree_procedure_ = nullptr;
    return 1;
}

std::int32_t GameTree::Move(std::int32_t x, std::int32_t y, std::int32_t width,
                            std::int32_t height) {
    if (tree_ != nullptr) {
        // Width and height become right and bottom: Move(10, 20, 300, 400) gives {10, 20, 310,
        // 420}. It returns 1 even with no window.
        platform::MoveWindow(tree_, {x, y, x + width, y + height});
        platform::InvalidateWindow(tree_);
    }
    return 1;
}

std::int32_t GameTree::Show(std::int32_t flag) {
    if (tree_ == nullptr) {
        return 0;
    }
    // Any non-zero flag shows the window.
    return platform::ShowWindow(tree_, flag ? platform::ShowMode::Show : platform::ShowMode::Hide);
}

std::int32_t GameTree::SetName(const char* name) {
    // A null or empty name is refused and the old name stays.
    if (name == nullptr || name[0] == '\0') {
        return 0;
    }
    std::memset(name_, 0, sizeof name_);
    // At most kNameSize - 1 bytes are copied into the zeroed buffer, so a long name is cut and
    // stays terminated.
    std::strncpy(name_, name, sizeof name_ - 1);
    return 1;
}

std::int32_t GameTree::AddBitmap(const char* path, std::int32_t flag) {
    // Only flag 0 adds a bitmap; the path arrives in GBK and is converted to UTF-8 before loading.
    if (flag != 0 || images_ == nullptr || path == nullptr) {
        return -1;
    }
    return images_->AddBitmapFile(platform::GbkToUtf8(path));
}

std::int32_t GameTree::AddIcon(platform::IconHandle icon) {
    if (images_ == nullptr || icon == nullptr) {
        return -1;
    }
    return images_->AddIcon(icon);
}

panel::TreeItem GameTree::InsertItem(const char* text, panel::TreeItem parent, std::int32_t image,
                                     std::int32_t selected_image) {
    if (tree_ == nullptr) {
        return 0;
    }
    // A null text inserts an item with empty text; 0 stands for no item.
    return platform::TreeInsert(tree_, parent, text ? text : "", image, selected_image);
}

std::int32_t GameTree::SetItemData(panel::TreeItem item, std::uint32_t value) {
    return platform::TreeSetData(tree_, item, value) ? 1 : 0;
}

std::uint32_t GameTree::ItemData(panel::TreeItem item) {
    return platform::TreeData(tree_, item);
}

std::int32_t GameTree::SetItemText(panel::TreeItem item, const char* text) {
    return platform::TreeSetText(tree_, item, text ? text : "") ? 1 : 0;
}

const char* GameTree::ItemText(panel::TreeItem item) {
    // The pointer stays valid until the next ItemText call or the object's end.
    item_text_ = platform::TreeText(tree_, item);
    return item_text_.c_str();
}

std::int32_t GameTree::SetItemImages(panel::TreeItem item, std::int32_t image,
                                     std::int32_t selected_image) {
    return platform::TreeSetImages(tree_, item, image, selected_image) ? 1 : 0;
}

std::int32_t GameTree::ItemImages(panel::TreeItem item, std::int32_t* image,
                                  std::int32_t* selected_image) {
    int a = -1;
    int b = -1;
    const bool found = tree_ != nullptr && platform::TreeImages(tree_, item, &a, &b);
    if (!found) {
        // A failed lookup leaves both outputs at -1; null output pointers are skipped.
        a = b = -1;
    }
    if (image) {
        *image = a;
    }
    if (selected_image) {
        *selected_image = b;
    }
    return found ? 1 : 0;
}

std::int32_t GameTree::DeleteItem(panel::TreeItem item) {
    return platform::TreeDelete(tree_, item) ? 1 : 0;
}

std::int32_t GameTree::DeleteAllItems() {
    return platform::TreeDeleteAll(tree_) ? 1 : 0;
}

std::int32_t GameTree::Expand(panel::TreeItem item, std::int32_t code) {
    return platform::TreeExpand(tree_, item, code);
}

platform::MessageResult GameTree::OnTreeMessage(platform::WindowHandle window,
                                                std::uint32_t message, std::uintptr_t wparam,
                                                std::intptr_t lparam) {
    if (message == platform::kMessageNotify && lparam != 0) {
        const auto* header = reinterpret_cast<const platform::NotifyHeader*>(lparam);
        // Only notifications from this tree are handled here and answered with 0; everything else
        // goes on to the stored procedure.
        if (header->from == tree_) {
            OnNotify(*header);
            return 0;
        }
    }
    // Copied: the call may replace or drop the procedure (the window being destroyed).
    platform::WindowProcedure procedure = tree_procedure_;
    return procedure ? procedure(window, message, wparam, lparam)
                     : platform::DefaultWindowProcedure(window, message, wparam, lparam);
}

void GameTree::SelectItemUnderCursor() {
    const platform::Point point = platform::ScreenToClient(tree_, platform::CursorPosition());
    const platform::TreeHit hit = platform::TreeHitTest(tree_, point);
    // A click off any item clears the selection, so the event reports 0.
    platform::TreeSelect(tree_, hit.on_item ? hit.item : 0);
}

void GameTree::OnNotify(const platform::NotifyHeader& header) {
    std::int32_t kind = -1;
    // Clicks and right clicks move the selection to the item under the cursor first, so the event
    // names that item; a double click reports the selection as it is.
    switch (header.code) {
    case platform::kNotifyClick:
        SelectItemUnderCursor();
        kind = panel::kGameListClick;
        break;
    case platform::kNotifyRightClick:
        SelectItemUnderCursor();
        kind = panel::kGameListRightClick;
        break;
    case platform::kNotifyDoubleClick:
        kind = panel::kGameListDoubleClick;
        break;
    default:
        return;
    }
    // The selection is narrowed to 32 bits as the event's first value; the second is always 0.
    const auto item = static_cast<std::int32_t>(platform::TreeSelection(tree_));
    panel::SendPanelEvent(parent_, tree_, kind, item, 0);
}

} // namespace game_list_panel
