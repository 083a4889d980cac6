/*
 * Maps window class names to control kinds, builds the model each kind of control keeps, and
 * maintains the tree model's node map and child lists. Each tree node sits in `nodes` under its id
 * and is also listed in its parent's children, or in `top` for the root. Remove and VisibleRows
 * rely on both links staying in step.
 */
#include "platform/window/control_model.h"

#include <algorithm>
#include <functional>

namespace platform::window_internal {

ControlKind ControlKindOfClass(const std::string& class_name) {
    // The matches are exact and case-sensitive; any other class is Plain.
    if (class_name == kEditClass) {
        return ControlKind::Edit;
    }
    if (class_name == kListBoxClass) {
        return ControlKind::ListBox;
    }
    if (class_name == kStaticClass) {
        return ControlKind::Static;
    }
    if (class_name == kTreeViewClass) {
        return ControlKind::TreeView;
    }
    return ControlKind::Plain;
}

std::unique_ptr<ControlModel> MakeControlModel(ControlKind kind, std::uint32_t style) {
    switch (kind) {
    case ControlKind::Edit: {
        auto edit = std::make_unique<EditModel>();
        // Style bits are read only here, when the model is created.
        edit->password = (style & kStyleEditPassword) != 0;
        return edit;
    }
    case ControlKind::ListBox: {
        auto box = std::make_unique<ListBoxModel>();
        box->sorted = (style & kStyleListBoxSorted) != 0;
        return box;
    }
    case ControlKind::TreeView:
        return std::make_unique<TreeModel>();
    // Static and Plain controls get no model, so ModelOf returns null for them.
    default:
        return nullptr;
    }
}

TreeNode* TreeModel::Node(TreeItem item) {
    auto found = nodes.find(item);
    // The pointer stays valid while other nodes are added or removed, because std::map does not
    // move its elements.
    return found == nodes.end() ? nullptr : &found->second;
}

std::vector<TreeItem>& TreeModel::ChildrenOf(TreeItem parent) {
    if (parent == kTreeRoot) {
        return top;
    }
    // at throws for an id that is not in the map, so every caller checks the parent first.
    return nodes.at(parent).children;
}

std::vector<std::pair<TreeItem, int>> TreeModel::VisibleRows() const {
    std::vector<std::pair<TreeItem, int>> rows;
    // Depth-first, with each item followed by its shown descendants. With top [1], 1 expanded over
    // [2, 3], and 2 collapsed over 4, the rows are (1,0), (2,1), (3,1).
    std::function<void(const std::vector<TreeItem>&, int)> walk =
        [&](const std::vector<TreeItem>& items, int depth) {
            for (TreeItem item : items) {
                rows.emplace_back(item, depth);
                const TreeNode& node = nodes.at(item);
                if (node.expanded) {
                    walk(node.children, depth + 1);
                }
            }
        };
    walk(top, 0);
    return rows;
}

void TreeModel::Remove(TreeItem item) {
    TreeNode* node = Node(item);
    if (!node) {
        return;
    }
    // Children are removed first, from a copy, because each recursive Remove erases itself from
    // this node's child list.
    for (TreeItem child : std::vector<TreeItem>(node->children)) {
        Remove(child);
    }
    node = Node(item);
    std::vector<TreeItem>& siblings = ChildrenOf(node->parent);
    siblings.erase(std::remove(siblings.begin(), siblings.end(), item), siblings.end());
    // If the removed item or any descendant was selected, the selection ends at 0.
    if (selection == item) {
        selection = 0;
    }
    nodes.erase(item);
}

} // namespace platform::window_internal
