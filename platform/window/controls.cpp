/*
 * Keeps the state of edit boxes, list boxes and trees in the models that the window system stores
 * on each control's record, and exposes that state through handle-based functions. Each setter
 * finds the model with ModelOf, changes it, then calls Sync so the backend's widget redraws from
 * the model; getters only read the model. The procedures registered for the control classes turn
 * raw mouse and key messages into kMessageCommand or kMessageNotify calls on the parent window.
 * The window_internal Control* functions handle changes the gtk backend reports: they update the
 * model without a Sync, since the widget already shows the change.
 */
#include "platform/window/controls.h"

#include "platform/text/code_page.h"
#include "platform/window/control_model.h"
#include "platform/window/window_system.h"

#include <algorithm>
#include <cctype>

namespace platform {

using window_internal::ControlChange;
using window_internal::ControlKind;
using window_internal::EditModel;
using window_internal::ListBoxModel;
using window_internal::TreeModel;
using window_internal::TreeNode;
using window_internal::WindowRecord;
using window_internal::WindowSystem;

namespace {

// Returns null unless the handle names a record whose control kind is `kind` and which has a
// model. The static_cast relies on that kind check matching the model type MakeControlModel builds
// for each kind. The record is written out only on success.
template <typename Model>
Model* ModelOf(WindowHandle window, ControlKind kind, WindowRecord** record_out = nullptr) {
    WindowSystem* system = WindowSystem::Instance();
    WindowRecord* record = system ? system->Find(window) : nullptr;
    if (!record || record->control != kind || !record->model) {
        return nullptr;
    }
    if (record_out) {
        *record_out = record;
    }
    return static_cast<Model*>(record->model.get());
}

// Assumes the window system exists; every caller reaches this only after ModelOf has found a
// record.
void Sync(WindowRecord* record, ControlChange change, TreeItem item = 0) {
    WindowSystem::Instance()->backend().SyncControl(*record, change, item);
}

void NotifyCommand(WindowHandle control, std::uint32_t code) {
    WindowSystem* system = WindowSystem::Instance();
    WindowRecord* record = system->Find(control);
    if (!record || !record->parent) {
        return;
    }
    // Packs the code into the high 16 bits and the control id into the low 16 bits, so code 1 with
    // id 1001 (0x3E9) gives 0x103E9. A control without a parent is skipped.
    std::uintptr_t wparam = (static_cast<std::uintptr_t>(code) << 16) |
                            (static_cast<std::uintptr_t>(record->control_id) & 0xFFFF);
    system->Call(record->parent, kMessageCommand, wparam, reinterpret_cast<std::intptr_t>(control));
}

void NotifyTree(WindowHandle tree, int code) {
    WindowSystem* system = WindowSystem::Instance();
    WindowRecord* record = system->Find(tree);
    if (!record || !record->parent) {
        return;
    }
    // The header lives on this stack frame, so the parent can read it only while Call runs.
    NotifyHeader header{tree, record->control_id, code};
    system->Call(record->parent, kMessageNotify, static_cast<std::uintptr_t>(record->control_id),
                 reinterpret_cast<std::intptr_t>(&header));
}

int CharacterCount(const std::string& gbk) {
    int count = 0;
    // Counts a lead byte and whatever byte follows it as one character, without checking the trail
    // byte; a lead byte at the very end counts as one. For bytes 41 B0 A1 the count is 2.
    for (std::size_t i = 0; i < gbk.size(); ++count) {
        unsigned char c = static_cast<unsigned char>(gbk[i]);
        i += (c >= 0x81 && c <= 0xFE && i + 1 < gbk.size()) ? 2 : 1;
    }
    return count;
}

void RemoveLastCharacter(std::string& gbk) {
    // Walks from the start, because a trail byte cannot be told from a single byte by looking
    // backward. `last` ends at the start of the final character, so for 41 B0 A1 the erase keeps
    // only 41. An empty text is left unchanged.
    std::size_t last = 0;
    for (std::size_t i = 0; i < gbk.size();) {
        last = i;
        unsigned char c = static_cast<unsigned char>(gbk[i]);
        i += (c >= 0x81 && c <= 0xFE && i + 1 < gbk.size()) ? 2 : 1;
    }
    if (!gbk.empty()) {
        gbk.erase(last);
    }
}

// ASCII letters lower-cased; a double-byte character is kept whole, since its trail byte
// may look like a letter.
std::string Folded(const std::string& text) {
    std::string out = text;
    for (std::size_t i = 0; i < out.size();) {
        std::size_t length = GbkCharLength(out, i);
        if (length == 1 && out[i] >= 'A' && out[i] <= 'Z') {
            out[i] = static_cast<char>(out[i] - 'A' + 'a');
        }
        i += length;
    }
    return out;
}

// Typing into an edit box where no native widget does it (the headless backend): GBK
// characters arrive byte by byte, so a lead byte waits for its trail byte.
MessageResult EditProcedure(WindowHandle window, std::uint32_t message, std::uintptr_t wparam,
                            std::intptr_t lparam) {
    WindowRecord* record = nullptr;
    auto* edit = ModelOf<EditModel>(window, ControlKind::Edit, &record);
    if (!edit) {
        return DefaultWindowProcedure(window, message, wparam, lparam);
    }
    switch (message) {
    case kMessageChar: {
        unsigned char byte = static_cast<unsigned char>(wparam);
        // Enter only notifies the parent and never enters the text.
        if (byte == kKeyReturn) {
            NotifyCommand(window, kEditEnter);
            return 0;
        }
        // Backspace removes a whole double-byte character, never half of one.
        if (byte == kKeyBack) {
            RemoveLastCharacter(edit->text);
        } else if (byte >= 0x81 && byte <= 0xFE && edit->pending_lead.empty()) {
            edit->pending_lead.assign(1, static_cast<char>(byte));
            return 0;
        } else if (byte >= 0x20) {
            // Joins the waiting lead byte, if any, with this byte; for a single-byte character
            // pending_lead is empty and adds nothing.
            std::string character = edit->pending_lead + static_cast<char>(byte);
            edit->pending_lead.clear();
            // At the limit the typed character is dropped, including its lead byte; a limit of 0
            // means no limit. With limit 3 and three characters already entered, further typing is
            // ignored.
            if (edit->limit > 0 && CharacterCount(edit->text) >= edit->limit) {
                return 0;
            }
            edit->text += character;
        } else {
            // Any other control byte changes nothing and sends no notification.
            return 0;
        }
        // Both a backspace, even on empty text, and each appended character redraw the widget and
        // send kEditChanged.
        Sync(record, ControlChange::All);
        NotifyCommand(window, kEditChanged);
        return 0;
    }
    // Focus changes go to the parent as edit notifications and are not passed to
    // DefaultWindowProcedure.
    case kMessageSetFocus:
        NotifyCommand(window, kEditSetFocus);
        return 0;
    case kMessageKillFocus:
        NotifyCommand(window, kEditKillFocus);
        return 0;
    default:
        return DefaultWindowProcedure(window, message, wparam, lparam);
    }
}

MessageResult ListBoxProcedure(WindowHandle window, std::uint32_t message, std::uintptr_t wparam,
                               std::intptr_t lparam) {
    WindowRecord* record = nullptr;
    auto* box = ModelOf<ListBoxModel>(window, ControlKind::ListBox, &record);
    if (!box) {
        return DefaultWindowProcedure(window, message, wparam, lparam);
    }
    constexpr int kLineHeight = 16;
    switch (message) {
    case kMessageMouseMove: {
        int line = MouseY(lparam) / kLineHeight;
        // Hover selection runs only with kStyleListBoxHoverSelect. A line past the end or the
        // current selection changes nothing, so moving within one row notifies only once.
        if ((Style(window) & kStyleListBoxHoverSelect) && line >= 0 &&
            line < static_cast<int>(box->lines.size()) && line != box->selection) {
            box->selection = line;
            Sync(record, ControlChange::Selection);
            NotifyCommand(window, kListBoxSelectionChanged);
        }
        return 0;
    }
    case kMessageLeftButtonDown: {
        int line = MouseY(lparam) / kLineHeight;
        // A click below the last line keeps the old selection.
        if (line >= 0 && line < static_cast<int>(box->lines.size()) && line != box->selection) {
            box->selection = line;
            Sync(record, ControlChange::Selection);
            NotifyCommand(window, kListBoxSelectionChanged);
        }
        return 0;
    }
    case kMessageLeftButtonDoubleClick:
        // A double click sends kListBoxDoubleClick without changing the selection.
        NotifyCommand(window, kListBoxDoubleClick);
        return 0;
    default:
        return DefaultWindowProcedure(window, message, wparam, lparam);
    }
}

MessageResult TreeProcedure(WindowHandle window, std::uint32_t message, std::uintptr_t wparam,
                            std::intptr_t lparam) {
    // No model is read here; each button message only becomes a kMessageNotify on the parent,
    // carrying the click code.
    switch (message) {
    case kMessageLeftButtonDown:
        NotifyTree(window, kNotifyClick);
        return 0;
    case kMessageRightButtonDown:
        NotifyTree(window, kNotifyRightClick);
        return 0;
    case kMessageLeftButtonDoubleClick:
        NotifyTree(window, kNotifyDoubleClick);
        return 0;
    default:
        return DefaultWindowProcedure(window, message, wparam, lparam);
    }
}

} // namespace

namespace window_internal {

// Binds each class name to its procedure. The static class gets only DefaultWindowProcedure,
// matching MakeControlModel giving it no model, and only the edit box gets an I-beam cursor.
void RegisterControlClasses(WindowSystem& system) {
    system.RegisterClass(
        WindowClass{kEditClass, EditProcedure, false, StandardCursor(CursorShape::IBeam)});
    system.RegisterClass(WindowClass{kListBoxClass, ListBoxProcedure, true});
    system.RegisterClass(WindowClass{kStaticClass, DefaultWindowProcedure, false});
    system.RegisterClass(WindowClass{kTreeViewClass, TreeProcedure, true});
}

// The gtk backend reports what the user did to a native control.
void ControlEditChanged(WindowHandle edit, const std::string& text) {
    // An unchanged text sends no kEditChanged. A changed text is stored without a Sync, because
    // the widget already shows it.
    WindowRecord* record = nullptr;
    auto* model = ModelOf<EditModel>(edit, ControlKind::Edit, &record);
    if (!model || model->text == text) {
        return;
    }
    model->text = text;
    NotifyCommand(edit, kEditChanged);
}

void ControlEditEnter(WindowHandle edit) {
    // Forwarded with no model check; NotifyCommand drops it for an unknown handle or a control
    // without a parent.
    NotifyCommand(edit, kEditEnter);
}

void ControlListBoxSelected(WindowHandle box, int line) {
    auto* model = ModelOf<ListBoxModel>(box, ControlKind::ListBox);
    // A line that is already selected sends nothing. The line is stored as given, with no range
    // check.
    if (!model || model->selection == line) {
        return;
    }
    model->selection = line;
    NotifyCommand(box, kListBoxSelectionChanged);
}

void ControlTreeSelected(WindowHandle tree, TreeItem item) {
    if (auto* model = ModelOf<TreeModel>(tree, ControlKind::TreeView)) {
        // An item the model does not know clears the selection to 0; neither a notification nor a
        // Sync follows.
        model->selection = model->Node(item) ? item : 0;
    }
}

void ControlTreeExpanded(WindowHandle tree, TreeItem item, bool expanded) {
    auto* model = ModelOf<TreeModel>(tree, ControlKind::TreeView);
    // Only the flag is stored; since the backend reported the change, no Sync is sent back.
    if (model && model->Node(item)) {
        model->Node(item)->expanded = expanded;
    }
}

} // namespace window_internal

bool EditSetText(WindowHandle edit, const std::string& text) {
    WindowRecord* record = nullptr;
    auto* model = ModelOf<EditModel>(edit, ControlKind::Edit, &record);
    if (!model) {
        return false;
    }
    // Sets the text as given, ignoring the limit, and sends no kEditChanged; only typing and
    // widget reports notify.
    model->text = text;
    Sync(record, ControlChange::All);
    return true;
}

std::string EditText(WindowHandle edit) {
    auto* model = ModelOf<EditModel>(edit, ControlKind::Edit);
    return model ? model->text : std::string();
}

bool EditSetLimit(WindowHandle edit, int characters) {
    WindowRecord* record = nullptr;
    auto* model = ModelOf<EditModel>(edit, ControlKind::Edit, &record);
    if (!model) {
        return false;
    }
    // A negative limit becomes 0, which EditProcedure treats as no limit.
    model->limit = std::max(0, characters);
    Sync(record, ControlChange::All);
    return true;
}

bool EditSetPassword(WindowHandle edit, bool password) {
    WindowRecord* record = nullptr;
    auto* model = ModelOf<EditModel>(edit, ControlKind::Edit, &record);
    if (!model) {
        return false;
    }
    model->password = password;
    Sync(record, ControlChange::All);
    return true;
}

int ListBoxAdd(WindowHandle box, const std::string& text) {
    WindowRecord* record = nullptr;
    auto* model = ModelOf<ListBoxModel>(box, ControlKind::ListBox, &record);
    if (!model) {
        return -1;
    }
    // Unsorted boxes append at the end.
    auto position = model->lines.end();
    if (model->sorted) {
        // Sorted boxes compare texts with ASCII case folded, and upper_bound places a new line
        // after every line that folds equal to it. With lines apple and Cherry, adding Banana
        // gives index 1; adding banana next gives index 2. Bytes compare as unsigned, so texts
        // starting with a GBK byte sort after ASCII ones.
        std::string key = Folded(text);
        position = std::upper_bound(
            model->lines.begin(), model->lines.end(), key,
            [](const std::string& k, const std::string& line) { return k < Folded(line); });
    }
    int index = static_cast<int>(position - model->lines.begin());
    model->lines.insert(position, text);
    // Keeps the selection on the same line: a selection at or after the insert point moves down
    // one, and -1 stays -1.
    if (model->selection >= index) {
        ++model->selection;
    }
    Sync(record, ControlChange::All);
    return index;
}

bool ListBoxDelete(WindowHandle box, int index) {
    WindowRecord* record = nullptr;
    auto* model = ModelOf<ListBoxModel>(box, ControlKind::ListBox, &record);
    if (!model || index < 0 || index >= static_cast<int>(model->lines.size())) {
        return false;
    }
    model->lines.erase(model->lines.begin() + index);
    if (model->selection == index) {
        model->selection = -1;
    } else if (model->selection > index) {
        --model->selection;
    }
    Sync(record, ControlChange::All);
    return true;
}

void ListBoxClear(WindowHandle box) {
    WindowRecord* record = nullptr;
    if (auto* model = ModelOf<ListBoxModel>(box, ControlKind::ListBox, &record)) {
        model->lines.clear();
        model->selection = -1;
        Sync(record, ControlChange::All);
    }
}

int ListBoxCount(WindowHandle box) {
    auto* model = ModelOf<ListBoxModel>(box, ControlKind::ListBox);
    return model ? static_cast<int>(model->lines.size()) : -1;
}

std::string ListBoxText(WindowHandle box, int index) {
    auto* model = ModelOf<ListBoxModel>(box, ControlKind::ListBox);
    if (!model || index < 0 || index >= static_cast<int>(model->lines.size())) {
        // An index out of range gives an empty string, which cannot be told apart from an empty
        // line.
        return {};
    }
    return model->lines[index];
}

int ListBoxFind(WindowHandle box, const std::string& text) {
    auto* model = ModelOf<ListBoxModel>(box, ControlKind::ListBox);
    if (!model) {
        return -1;
    }
    // Matches whole texts, ignoring ASCII case only, and returns the first match; the sort order
    // is not used.
    std::string key = Folded(text);
    for (std::size_t i = 0; i < model->lines.size(); ++i) {
        if (Folded(model->lines[i]) == key) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

int ListBoxSelection(WindowHandle box) {
    auto* model = ModelOf<ListBoxModel>(box, ControlKind::ListBox);
    return model ? model->selection : -1;
}

bool ListBoxSelect(WindowHandle box, int index) {
    WindowRecord* record = nullptr;
    auto* model = ModelOf<ListBoxModel>(box, ControlKind::ListBox, &record);
    // Accepts -1 to clear the selection. No kListBoxSelectionChanged is sent here; only user
    // actions send it.
    if (!model || index < -1 || index >= static_cast<int>(model->lines.size())) {
        return false;
    }
    model->selection = index;
    Sync(record, ControlChange::Selection);
    return true;
}

void TreeSetImageList(WindowHandle tree, std::shared_ptr<ImageList> images) {
    WindowRecord* record = nullptr;
    if (auto* model = ModelOf<TreeModel>(tree, ControlKind::TreeView, &record)) {
        model->images = std::move(images);
        Sync(record, ControlChange::All);
    }
}

void TreeSetItemHeight(WindowHandle tree, int height) {
    WindowRecord* record = nullptr;
    if (auto* model = ModelOf<TreeModel>(tree, ControlKind::TreeView, &record)) {
        // Heights below 1 become 1.
        model->item_height = std::max(1, height);
        Sync(record, ControlChange::All);
    }
}

TreeItem TreeInsert(WindowHandle tree, TreeItem parent, const std::string& text, int image,
                    int selected_image) {
    WindowRecord* record = nullptr;
    auto* model = ModelOf<TreeModel>(tree, ControlKind::TreeView, &record);
    // A parent that is neither the root nor a live node gets 0, which stands for failure.
    if (!model || (parent != kTreeRoot && !model->Node(parent))) {
        return 0;
    }
    // Ids come from next_id, which only grows and is not reset by TreeDeleteAll, so handles from
    // before a clear do not match new items.
    TreeItem item = model->next_id++;
    TreeNode node;
    node.parent = parent;
    node.text = text;
    node.image = image;
    node.selected_image = selected_image;
    // The node enters the map before ChildrenOf links it, and Sync comes last so the backend sees
    // both.
    model->nodes.emplace(item, std::move(node));
    model->ChildrenOf(parent).push_back(item);
    Sync(record, ControlChange::ItemAdded, item);
    return item;
}

bool TreeDelete(WindowHandle tree, TreeItem item) {
    WindowRecord* record = nullptr;
    auto* model = ModelOf<TreeModel>(tree, ControlKind::TreeView, &record);
    if (!model || !model->Node(item)) {
        return false;
    }
    // The widget drops the row (and its children) before the model forgets them.
    Sync(record, ControlChange::ItemRemoved, item);
    model->Remove(item);
    return true;
}

bool TreeDeleteAll(WindowHandle tree) {
    WindowRecord* record = nullptr;
    auto* model = ModelOf<TreeModel>(tree, ControlKind::TreeView, &record);
    if (!model) {
        return false;
    }
    // next_id is kept. The widget is rebuilt in full from the now empty model.
    model->nodes.clear();
    model->top.clear();
    model->selection = 0;
    Sync(record, ControlChange::All);
    return true;
}

bool TreeSetText(WindowHandle tree, TreeItem item, const std::string& text) {
    WindowRecord* record = nullptr;
    auto* model = ModelOf<TreeModel>(tree, ControlKind::TreeView, &record);
    if (!model || !model->Node(item)) {
        return false;
    }
    TreeNode* node = model->Node(item);
    if (node->text == text) {
        return true; // nothing to redraw: a tree refreshes its captions in whole passes
    }
    node->text = text;
    Sync(record, ControlChange::ItemText, item);
    return true;
}

std::string TreeText(WindowHandle tree, TreeItem item) {
    auto* model = ModelOf<TreeModel>(tree, ControlKind::TreeView);
    return model && model->Node(item) ? model->Node(item)->text : std::string();
}

bool TreeSetData(WindowHandle tree, TreeItem item, std::uint32_t data) {
    auto* model = ModelOf<TreeModel>(tree, ControlKind::TreeView);
    if (!model || !model->Node(item)) {
        return false;
    }
    // No Sync is sent for the stored value.
    model->Node(item)->data = data;
    return true;
}

std::uint32_t TreeData(WindowHandle tree, TreeItem item) {
    auto* model = ModelOf<TreeModel>(tree, ControlKind::TreeView);
    return model && model->Node(item) ? model->Node(item)->data : 0;
}

bool TreeSetImages(WindowHandle tree, TreeItem item, int image, int selected_image) {
    WindowRecord* record = nullptr;
    auto* model = ModelOf<TreeModel>(tree, ControlKind::TreeView, &record);
    if (!model || !model->Node(item)) {
        return false;
    }
    model->Node(item)->image = image;
    model->Node(item)->selected_image = selected_image;
    Sync(record, ControlChange::ItemChanged, item);
    return true;
}

bool TreeImages(WindowHandle tree, TreeItem item, int* image, int* selected_image) {
    auto* model = ModelOf<TreeModel>(tree, ControlKind::TreeView);
    // Both outputs are written even on failure, as -1.
    TreeNode* node = model ? model->Node(item) : nullptr;
    *image = node ? node->image : -1;
    *selected_image = node ? node->selected_image : -1;
    return node != nullptr;
}

int TreeExpand(WindowHandle tree, TreeItem item, int code) {
    WindowRecord* record = nullptr;
    auto* model = ModelOf<TreeModel>(tree, ControlKind::TreeView, &record);
    TreeNode* node = model ? model->Node(item) : nullptr;
    // A code outside kTreeCollapse..kTreeToggle, or an unknown item, returns 0. Inside that range,
    // any code other than kTreeExpand or kTreeCollapse flips the flag, and an item with no
    // children can still be marked expanded.
    if (!node || code < kTreeCollapse || code > kTreeToggle) {
        return 0;
    }
    node->expanded = code == kTreeExpand ? true : code == kTreeCollapse ? false : !node->expanded;
    Sync(record, ControlChange::Expansion, item);
    return 1;
}

bool TreeIsExpanded(WindowHandle tree, TreeItem item) {
    auto* model = ModelOf<TreeModel>(tree, ControlKind::TreeView);
    return model && model->Node(item) && model->Node(item)->expanded;
}

TreeItem TreeSelection(WindowHandle tree) {
    auto* model = ModelOf<TreeModel>(tree, ControlKind::TreeView);
    return model ? model->selection : 0;
}

bool TreeSelect(WindowHandle tree, TreeItem item) {
    WindowRecord* record = nullptr;
    auto* model = ModelOf<TreeModel>(tree, ControlKind::TreeView, &record);
    // 0 clears the selection; an unknown item is refused.
    if (!model || (item != 0 && !model->Node(item))) {
        return false;
    }
    model->selection = item;
    Sync(record, ControlChange::Selection, item);
    return true;
}

std::vector<TreeItem> TreeChildren(WindowHandle tree, TreeItem parent) {
    auto* model = ModelOf<TreeModel>(tree, ControlKind::TreeView);
    if (!model || (parent != kTreeRoot && !model->Node(parent))) {
        return {};
    }
    // Returns a copy, so later inserts or deletes do not change what the caller holds.
    return model->ChildrenOf(parent);
}

TreeHit TreeHitTest(WindowHandle tree, Point client) {
    WindowRecord* record = nullptr;
    if (!ModelOf<TreeModel>(tree, ControlKind::TreeView, &record)) {
        return {};
    }
    // Row positions are known only to the backend, so the test is passed to it together with the
    // record.
    return WindowSystem::Instance()->backend().TreeHitTest(*record, client);
}

} // namespace platform
