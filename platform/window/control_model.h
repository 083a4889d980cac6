#pragma once

#include "platform/window/controls.h"
#include "platform/window/window_record.h"

#include <map>

// What the native controls hold, kept by the window system so both backends share it.
// Internal to platform/window.
namespace platform::window_internal {

ControlKind ControlKindOfClass(const std::string& class_name);

class ControlModel {
  public:
    virtual ~ControlModel() = default;
};

class EditModel : public ControlModel {
  public:
    std::string text; // GBK
    int limit = 0;
    bool password = false;
    std::string pending_lead; // a typed lead byte waiting for its trail byte
};

class ListBoxModel : public ControlModel {
  public:
    std::vector<std::string> lines;
    bool sorted = false;
    int selection = -1;
};

struct TreeNode {
    TreeItem parent = 0;
    std::string text;
    int image = 0;
    int selected_image = 0;
    std::uint32_t data = 0;
    bool expanded = false;
    std::vector<TreeItem> children;
};

class TreeModel : public ControlModel {
  public:
    std::map<TreeItem, TreeNode> nodes;
    std::vector<TreeItem> top;
    TreeItem next_id = 1;
    TreeItem selection = 0;
    int item_height = 18;
    std::shared_ptr<ImageList> images;

    TreeNode* Node(TreeItem item);
    std::vector<TreeItem>& ChildrenOf(TreeItem parent);
    // Items shown from top to bottom with their depth (children of collapsed items hidden).
    std::vector<std::pair<TreeItem, int>> VisibleRows() const;
    void Remove(TreeItem item);
};

std::unique_ptr<ControlModel> MakeControlModel(ControlKind kind, std::uint32_t style);

// Which control changed how, for the backend's widget.
enum class ControlChange {
    All,
    ItemAdded,
    ItemChanged,
    ItemText,
    ItemRemoved,
    Expansion,
    Selection
};

} // namespace platform::window_internal
