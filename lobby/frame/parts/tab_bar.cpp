/*
 * Builds the tab bar with a fixed lobby tab. Show rebuilds the room tabs from the launcher's list,
 * skipping its first entry, which stands for the lobby tab. Room tabs are kept as pointers to
 * children of bar_. Lookups match a sender either as the tab itself (RoomKey) or through its
 * parent (IsOnRoomTab, ClosedRoomKey).
 */
#include "lobby/frame/parts/tab_bar.h"

#include "lobby/frame/element_name.h"

#include <algorithm>

namespace lobby {
namespace {

constexpr const char* kTabSkin = "Default.LabelBtnTemplet";
constexpr int kFirstTabX = 17;
constexpr int kTabY = 3;
constexpr int kMargin = 8;

} // namespace

bool TabBar::Build(engine::Element& view, engine::Element* listener) {
    listener_ = listener;
    auto labels = std::make_unique<engine::SlicedPanel>();
    if (!labels->CreateFromAnimation("uiLabelBar", "Default.LabelBarBack", 0, 3, 100, kHeight,
                                     listener)) {
        return false;
    }
    bar_ = view.AddChild(std::move(labels), kMargin, 0);
    auto tab = std::make_unique<RoomTabButton>();
    if (!tab->CreateSkinned(ElementName("游戏大厅"), kTabSkin, listener)) {
        return false;
    }
    lobby_tab_ = bar_->AddChild(std::move(tab), kFirstTabX, kTabY);
    if (lobby_tab_ == nullptr ||
        !lobby_tab_->Build(platform::GbkText::FromUtf8("游戏大厅"), false, listener)) {
        return false;
    }
    lobby_tab_->SetSelected(true);
    return true;
}

void TabBar::LayOut(int view_width, int view_height) {
    // The bar sits 6 pixels above the view's foot. Example: a view 600 high puts it at y 562.
    bar_->MoveTo(kMargin, view_height - 6 - kHeight);
    bar_->SetSize(view_width - 2 * kMargin, kHeight);
}

void TabBar::Show(const std::vector<rooms::RoomTab>& tabs) {
    // Every earlier tab is taken off the bar before the list is cleared, so room_tabs_ never keeps
    // a tab from a previous call.
    for (engine::Button* button : room_tabs_) {
        (void)bar_->RemoveChild(button, true);
    }
    room_tabs_.clear();
    // Room tabs start right after the lobby tab and are packed edge to edge.
    int x = kFirstTabX + lobby_tab_->Width();
    // The lobby tab is selected only when the list is non-empty and its first entry is selected;
    // an empty list unselects it.
    lobby_tab_->SetSelected(!tabs.empty() && tabs.front().selected);
    for (std::size_t i = 1; i < tabs.size(); ++i) {
        const platform::GbkText& caption = tabs[i].caption;
        auto tab = std::make_unique<RoomTabButton>();
        // x advances only for a tab that was added, so a skipped tab leaves no gap.
        if (!tab->CreateSkinned(caption.Bytes(), kTabSkin, listener_)) {
            continue;
        }
        RoomTabButton* added = bar_->AddChild(std::move(tab), x, kTabY);
        if (added == nullptr) {
            continue;
        }
        if (!added->Build(caption, true, listener_)) {
            (void)bar_->RemoveChild(added, true);
            continue;
        }
        added->set_key(tabs[i].key);
        added->SetSelected(tabs[i].selected);
        room_tabs_.push_back(added);
        x += added->Width();
    }
}

bool TabBar::IsOnRoomTab(const engine::Element* sender) const {
    // True for a child of a room tab, such as its close button; a room tab itself is not matched
    // here.
    return sender->GetParent() != nullptr &&
           std::find(room_tabs_.begin(), room_tabs_.end(), sender->GetParent()) != room_tabs_.end();
}

std::optional<std::int32_t> TabBar::ClosedRoomKey(const engine::Element* sender) const {
    const auto tab = std::find(room_tabs_.begin(), room_tabs_.end(), sender->GetParent());
    // Only the close button gives a key; any other child of the tab gives none.
    if (tab == room_tabs_.end() || sender != (*tab)->close_button()) {
        return std::nullopt;
    }
    return (*tab)->key();
}

std::optional<std::int32_t> TabBar::RoomKey(const engine::Element* sender) const {
    const auto tab = std::find(room_tabs_.begin(), room_tabs_.end(), sender);
    if (tab == room_tabs_.end()) {
        return std::nullopt;
    }
    return (*tab)->key();
}

} // namespace lobby
