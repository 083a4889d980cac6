/*
 * Builds and lays out the right-hand column of the room window. The upper frame holds the player
 * and friend tabs over the player list. Below it come the item bar and a web page panel. The lower
 * frame holds the chat tab, the chat history and the chat bar. Each child that fails to create
 * stays null and is skipped by SelectTab, Layout and OnMove. Clicks on the player and friend tabs
 * are handled here; every other notification goes on to this column's own listener.
 */
#include "room/elements/right_column.h"

#include "platform/text/gbk_text.h"
#include "room/elements/caption_button.h"
#include "room/elements/chat_bar.h"
#include "room/elements/chat_history.h"
#include "room/elements/player_list.h"
#include "room/elements/web_page_panel.h"
#include "room/props/item_bar_element.h"

namespace room::elements {

namespace {

constexpr int kPageHeight = 88;
constexpr std::uint32_t kTabText = 0xFF1F2328;

// Frames are only background and take no input, so clicks reach the list or history over them.
engine::SlicedPanel* AddFrame(engine::Element& parent, const char* skin) {
    auto frame = std::make_unique<engine::SlicedPanel>();
    if (!frame->CreateFromAnimation("StyleBox", skin, 0, 9, 32, 32, &parent)) {
        return nullptr;
    }
    engine::SlicedPanel* added = parent.AddChild(std::move(frame), 0, 0);
    if (added) {
        added->SetTakesInput(false);
    }
    return added;
}

} // namespace

RightColumn::RightColumn(RoomData& data, std::string programFolder)
    : data_(data), program_folder_(std::move(programFolder)) {}

bool RightColumn::OnCreate(int width, int height, const engine::CreationRecord& record) {
    if (!SlicedPanel::OnCreate(width, height, record)) {
        return false;
    }
    upper_frame_ = AddFrame(*this, "Common.CtrlBarBack");
    if (auto tab = CaptionButton::Make("玩家列表", "Common.ToolPanelButton",
                                       platform::GbkText::FromUtf8("玩家列表"), this, kTabText)) {
        players_tab_ = AddChild(std::move(tab), 8, 4);
    }
    if (auto tab = CaptionButton::Make("好友列表", "Common.ToolPanelButton",
                                       platform::GbkText::FromUtf8("好友列表"), this, kTabText)) {
        friends_tab_ = AddChild(std::move(tab), 8, 4);
        friends_tab_->Show(false);
    }
    auto list = std::make_unique<PlayerList>(data_, program_folder_);
    if (list->Create("uiUserList", 256, 256, this)) {
        list_ = AddChild(std::move(list), 8, 25);
    }
    auto items = std::make_unique<props::ItemBarElement>();
    if (items->Create("ItemView", props::ItemBarElement::kWidth, props::ItemBarElement::kHeight,
                      this)) {
        items_ = AddChild(std::move(items), 8, 0);
        if (items_) {
            items_->Build();
        }
    }
    auto page = std::make_unique<WebPagePanel>();
    if (page->CreateFromAnimation("ToolPanel", "Common.CtrlBarBack", 0, 9, 32, kPageHeight, this)) {
        page_ = AddChild(std::move(page), 8, 0);
    }
    lower_frame_ = AddFrame(*this, "Common.CtrlBarBack");
    if (auto tab = CaptionButton::Make("系统公告", "Common.ToolPanelButton",
                                       platform::GbkText::FromUtf8("聊天"), this, kTabText)) {
        notice_tab_ = AddChild(std::move(tab), 8, 0);
    }
    auto history = std::make_unique<ChatHistory>(program_folder_);
    if (history->CreateFromAnimation("uiTextView", "Common.ChatViewBack", 0, 9, 32, 32, this)) {
        history_ = AddChild(std::move(history), 8, 0);
    }
    auto bar = std::make_unique<ChatBar>();
    if (bar->CreateFromAnimation("uiEditView", "Common.ChatEditBack", 0, 3, 32, ChatBar::kHeight,
                                 this)) {
        bar_ = AddChild(std::move(bar), 8, 0);
    }
    // The players tab is disabled, the friends tab is enabled and the list is shown. The chat tab,
    // alone in its group, is then disabled.
    SelectTab(players_tab_);
    SelectTab(notice_tab_);
    // The stacking order is set once every child exists: the upper frame, then the list above it,
    // then the two tabs on top.
    if (upper_frame_) {
        upper_frame_->BringToFront();
    }
    if (list_) {
        list_->BringToFront();
    }
    for (CaptionButton* tab : {players_tab_, friends_tab_}) {
        if (tab) {
            tab->BringToFront();
        }
    }
    Layout();
    return true;
}

void RightColumn::SelectTab(CaptionButton* tab) {
    if (!tab) {
        return;
    }
    // The selected tab of a group shows its disabled frame.
    if (tab == players_tab_ || tab == friends_tab_) {
        for (CaptionButton* other : {players_tab_, friends_tab_}) {
            if (other) {
                other->Enable(other != tab);
            }
        }
        if (list_) {
            list_->Show(tab == players_tab_);
        }
    } else {
        tab->Enable(false);
    }
}

void RightColumn::OnSize(int width, int height) {
    SlicedPanel::OnSize(width, height);
    Layout();
}

void RightColumn::OnMove(int x, int y) {
    SlicedPanel::OnMove(x, y);
    // Moving the column does not carry the web views along, so the history and the page panel are
    // placed over their elements again.
    if (history_) {
        history_->Reposition();
    }
    if (page_) {
        page_->Place();
    }
}

void RightColumn::Layout() {
    const int W = Width();
    const int H = Height();
    const int frameWidth = std::max(W - 16, 32);
    // The upper area takes 40 percent of the height left after 33 pixels of tabs and margins, at
    // least 40. Example: H = 733 gives 700*0.4 = 280.
    const int upperHeight = std::max(static_cast<int>((H - 33) * 0.4), 40);
    if (upper_frame_) {
        upper_frame_->MoveTo(8, 25);
        upper_frame_->SetSize(frameWidth, upperHeight);
    }
    if (players_tab_) {
        // Each tab's bottom sits at y 26, one pixel into the frame that starts at 25.
        players_tab_->MoveTo(8, 26 - players_tab_->Height());
    }
    if (friends_tab_ && players_tab_) {
        friends_tab_->MoveTo(8 + players_tab_->Width(), 26 - friends_tab_->Height());
    }
    if (list_) {
        list_->MoveTo(8, 25);
        list_->SetSize(frameWidth, upperHeight);
    }
    // The item bar and the page panel stack under the upper area one pixel apart, and a missing
    // one takes no space.
    int itemBottom = 25 + upperHeight;
    if (items_) {
        items_->MoveTo(8, itemBottom + 1);
        items_->SetSize(frameWidth, items_->Height());
        itemBottom += 1 + items_->Height();
    }
    int pageBottom = itemBottom;
    if (page_) {
        page_->MoveTo(8, itemBottom + 1);
        page_->SetSize(frameWidth, kPageHeight);
        pageBottom = itemBottom + 1 + kPageHeight;
    }
    // D is the top of the lower area, 18 pixels below the page, which leaves room for the chat
    // tab. The lower area fills the rest down to an 8-pixel margin, and is never less than the
    // chat bar's height plus 20.
    const int D = pageBottom + 18;
    const int lowerHeight = std::max(H - D - 8, ChatBar::kHeight + 20);
    if (lower_frame_) {
        lower_frame_->MoveTo(8, D);
        lower_frame_->SetSize(frameWidth, lowerHeight);
    }
    if (notice_tab_) {
        notice_tab_->MoveTo(8, D - notice_tab_->Height() + 1);
    }
    if (history_) {
        history_->MoveTo(8, D);
        history_->SetSize(frameWidth, lowerHeight - ChatBar::kHeight);
    }
    if (bar_) {
        bar_->MoveTo(8, D + lowerHeight - ChatBar::kHeight);
        bar_->SetSize(frameWidth, ChatBar::kHeight);
    }
}

std::intptr_t RightColumn::OnNotify(engine::Element* sender, int code, std::uintptr_t wparam,
                                    std::intptr_t lparam) {
    if (code == engine::kNotifyButtonClicked &&
        (sender == players_tab_ || sender == friends_tab_)) {
        SelectTab(static_cast<CaptionButton*>(sender));
        return 0;
    }
    // Everything else (chat, list clicks, friend links, the speaker) is the room's.
    return Notify(code, wparam, lparam);
}

} // namespace room::elements
