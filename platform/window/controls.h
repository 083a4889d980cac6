#pragma once

#include "platform/window/window.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The few native controls the panels place on their windows: edit boxes, list boxes, a
// static host (for web views) and a tree view with an image list. They are windows of the
// classes below, created with CreateWindow as children; they report to their parent with
// kMessageCommand (wParam = code * 65536 + control id, lParam = the control's handle) or,
// for the tree view, kMessageNotify (lParam = const NotifyHeader*). Texts are GBK.
//
// An edit box offers Tab to its own procedure first as kMessageKeyDown (kKeyTab, lParam 1
// with Shift): a procedure that answers non-zero has handled it, otherwise the focus moves
// on as usual. Replace the procedure (SetWindowProcedure) to handle it.
namespace platform {

inline constexpr const char* kEditClass = "Edit";
inline constexpr const char* kListBoxClass = "ListBox";
inline constexpr const char* kStaticClass = "Static";
inline constexpr const char* kTreeViewClass = "TreeView";

// Control style bits (beside the kStyle* bits).
inline constexpr std::uint32_t kStyleEditPassword = 0x0100000;
inline constexpr std::uint32_t kStyleListBoxSorted = 0x0200000;
// The line under the pointer becomes the selection as the pointer moves (drop-down lists).
inline constexpr std::uint32_t kStyleListBoxHoverSelect = 0x0400000;

inline constexpr std::uint32_t kEditSetFocus = 0x0100;
inline constexpr std::uint32_t kEditKillFocus = 0x0200;
inline constexpr std::uint32_t kEditChanged = 0x0300;
inline constexpr std::uint32_t kEditEnter = 0x0701;
inline constexpr std::uint32_t kListBoxSelectionChanged = 1;
inline constexpr std::uint32_t kListBoxDoubleClick = 2;

struct NotifyHeader {
    WindowHandle from = nullptr;
    std::intptr_t id = 0;
    int code = 0;
};
inline constexpr int kNotifyClick = -2;
inline constexpr int kNotifyDoubleClick = -3;
inline constexpr int kNotifyRightClick = -5;

// Edit box.
bool EditSetText(WindowHandle edit, const std::string& text);
std::string EditText(WindowHandle edit);
// At most `characters` characters (a double-byte character counts once); 0: no limit.
bool EditSetLimit(WindowHandle edit, int characters);
bool EditSetPassword(WindowHandle edit, bool password);

// List box. Sorted boxes keep their lines in case-insensitive byte order.
int ListBoxAdd(WindowHandle box, const std::string& text); // the line's index, -1 on failure
bool ListBoxDelete(WindowHandle box, int index);
void ListBoxClear(WindowHandle box);
int ListBoxCount(WindowHandle box);
std::string ListBoxText(WindowHandle box, int index);
// The first line equal to `text` ignoring ASCII letter case, or -1.
int ListBoxFind(WindowHandle box, const std::string& text);
int ListBoxSelection(WindowHandle box);
bool ListBoxSelect(WindowHandle box, int index);

// Image list: 16 x 16 images; in bitmaps black (0) is the transparent colour.
class ImageList {
  public:
    static constexpr int kSize = 16;
    // Adds a bitmap file (BMP, PNG, ...) scaled to 16 x 16; its index or -1.
    int AddBitmapFile(const std::string& utf8_path);
    int AddIcon(IconHandle icon);
    // BGRA pixels with alpha, 16 x 16.
    int AddPixels(const std::vector<std::uint32_t>& pixels);
    int Count() const { return static_cast<int>(images_.size()); }
    const std::vector<std::uint32_t>& Pixels(int index) const { return images_.at(index); }

  private:
    std::vector<std::vector<std::uint32_t>> images_;
};

// Tree view. Items are 32-bit identifiers, never 0.
using TreeItem = std::uint32_t;
inline constexpr TreeItem kTreeRoot = 0;
inline constexpr int kTreeCollapse = 1;
inline constexpr int kTreeExpand = 2;
inline constexpr int kTreeToggle = 3;

void TreeSetImageList(WindowHandle tree, std::shared_ptr<ImageList> images);
void TreeSetItemHeight(WindowHandle tree, int height);
TreeItem TreeInsert(WindowHandle tree, TreeItem parent, const std::string& text, int image,
                    int selected_image); // as the parent's last child; 0 on failure
bool TreeDelete(WindowHandle tree, TreeItem item);
bool TreeDeleteAll(WindowHandle tree);
bool TreeSetText(WindowHandle tree, TreeItem item, const std::string& text);
std::string TreeText(WindowHandle tree, TreeItem item);
bool TreeSetData(WindowHandle tree, TreeItem item, std::uint32_t data);
std::uint32_t TreeData(WindowHandle tree, TreeItem item);
bool TreeSetImages(WindowHandle tree, TreeItem item, int image, int selected_image);
bool TreeImages(WindowHandle tree, TreeItem item, int* image, int* selected_image);
// Expands, collapses or toggles the item; non-zero when the item exists.
int TreeExpand(WindowHandle tree, TreeItem item, int code);
bool TreeIsExpanded(WindowHandle tree, TreeItem item);
TreeItem TreeSelection(WindowHandle tree);
bool TreeSelect(WindowHandle tree, TreeItem item); // 0 clears the selection
std::vector<TreeItem> TreeChildren(WindowHandle tree, TreeItem parent);
struct TreeHit {
    TreeItem item = 0;
    bool on_item = false; // on the item's icon or label, not beside it
};
TreeHit TreeHitTest(WindowHandle tree, Point client);

} // namespace platform
