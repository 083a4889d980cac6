/*
 * Runs the main frame of a room window. On creation it opens a room session, then builds the tool
 * bar, table area, bottom bar, right column, progress and notice panels and the popups, and lays
 * them out on every resize. Session results arrive as queued events: a WakePoster posts
 * kRoomWakeMessage, and WindowMessage drains the queue through Apply on the window's thread.
 * Clicks, tool commands and timer ticks become calls on the link, the session's actions or the
 * popups, or become lobby messages posted through module_work. link_, log_ and actions_ point into
 * session_ and are usable only while it exists.
 */
#include "room/module/room_frame.h"

#include "channel/channel_keys.h"
#include "engine/ui/ui_sliced_panel.h"
#include "engine/window_host/root_window.h"
#include "panel/send_panel_event.h"
#include "platform/text/code_page.h"
#include "platform/window/dialogs.h"
#include "platform/window/module_work/module_work.h"
#include "room/dialogs/notice_box.h"
#include "room/dialogs/progress_panel.h"
#include "room/elements/chat_bar.h"
#include "room/elements/chat_history.h"
#include "room/elements/player_list.h"
#include "room/elements/right_column.h"
#include "room/elements/room_texts.h"
#include "room/elements/room_tool_bar.h"
#include "room/elements/table_view.h"
#include "room/elements/web_page_panel.h"
#include "room/module/frame_actions.h"
#include "room/module/frame_actions_port.h"
#include "room/module/layout_lines.h"
#include "room/module/room_menu.h"
#include "room/module/wake_poster.h"
#include "room/props/item_bar_element.h"

#include <ctime>
#include <strings.h>

namespace room::module {

namespace {

// Layout sizes in pixels, shared by BuildElements and OnSize.
constexpr int kColumnWidth = 260;
constexpr int kBottomBarHeight = 160;
constexpr int kToolBarHeight = 70;
constexpr int kConsoleHeight = 16;
constexpr int kProgressWidth = 260;
constexpr int kProgressHeight = 60;
// A notice without seconds of its own stays this long.
constexpr int kNoticeSeconds = 10;
// The value a closing notice raises: its button closes the room.
constexpr std::int32_t kClosingNotice = 1;

// Does nothing when the notice box failed to build. A non-positive seconds value falls back to
// kNoticeSeconds. A closing notice raises kClosingNotice, which OnNotify turns into RequestClose.
void ShowNotice(dialogs::NoticeBox* box, const engine::Element* anchor,
                const platform::GbkText& text, int seconds, bool closing) {
    if (box) {
        box->SetTimeout(seconds > 0 ? seconds : kNoticeSeconds);
        box->ShowMessage(text, closing ? kClosingNotice : 0, anchor);
    }
}

// Returns null, dropping the element, when it cannot be created from the skin. Otherwise it
// returns what AddChild gives, which can also be null, so every caller checks.
template <class T>
T* AddSliced(engine::Element& parent, std::unique_ptr<T> element, const char* name,
             const char* skin, int pieces, int width, int height, engine::Element* listener) {
    if (!element->CreateFromAnimation(name, skin, 0, pieces, width, height, listener)) {
        return nullptr;
    }
    return parent.AddChild(std::move(element), 0, 0);
}

} // namespace

RoomFrame::RoomFrame(RoomSetup setup) : setup_(std::move(setup)) {}

// Parts that hold references into the session go first: the popups, whose context holds the link,
// log, actions and bank, then the player actions. actions_ is cleared because it points into
// session_.
RoomFrame::~RoomFrame() {
    popups_.reset();
    actions_ = nullptr;
    player_actions_.reset();
    data_.reset();
    session_.reset();
    console_.reset(); // the session's console pointed to it
}

// handle_ is shared with the WakePoster made in OpenSession, so it is read and written through
// load and store.
platform::WindowHandle RoomFrame::Handle() const {
    return handle_->load();
}

// The order matters. The handle is stored before the session opens, so the WakePoster gets it. The
// session exists before data_, the actions, the elements and the popups, all of which use it. The
// elements are built before the popups, which take table_area_ and table_view_. If the session
// fails, creation fails.
bool RoomFrame::OnCreate(int width, int height, const engine::CreationRecord& record) {
    if (!Element::OnCreate(width, height, record)) {
        return false;
    }
    auto* root = dynamic_cast<engine::RootWindow*>(GetRoot());
    if (root) {
        // Outside a root window the handle is never stored, and the timers below are not started.
        handle_->store(root->handle());
    }
    if (!OpenSession()) {
        return false;
    }
    data_ = std::make_unique<elements::LinkRoomData>(*link_);
    BuildActions();
    BuildElements();
    BuildPopups();
    console_->Create(Handle());
    SetHolder(engine::Holder::Interface);
    if (!session_->game()->SharedDataLoaded()) {
        // The room goes on without it: clients still start, without their launch block.
        log_->Line("共享数据加载失败!");
        const platform::WindowHandle handle = Handle();
        // The box is shown from a posted task after OnCreate has returned; the task first checks
        // that the window still exists.
        platform::module_work::PostTask([handle] {
            if (platform::IsWindow(handle)) {
                platform::MessageBox(handle, elements::Gbk("共享数据加载失败!"), "Hint",
                                     platform::MessageBoxButtons::Ok,
                                     platform::MessageBoxIcon::Error);
            }
        });
    }
    if (Handle()) {
        // The idle timer fires every second to tick the link and refresh friend marks; the
        // play-time timer posts the rest tip.
        platform::SetTimer(Handle(), kIdleTimer, 1000);
        platform::SetTimer(Handle(), kPlayTimeTimer, kPlayTimePeriodMs);
    }
    return true;
}

bool RoomFrame::OpenSession() {
    session::RoomSessionSetup setup;
    // File names are appended straight onto program_folder, so it must end with a path separator.
    setup.log_file = setup_.program_folder + "zarnet.log";
    setup.link.proxy_file = setup_.program_folder + "lobby.pxy";
    // The channel key and IV are settings of the program folder, as for the login.
    setup.link.keys = channel::LoadChannelKeys(setup_.program_folder + "Lobby.ini");
    setup.game = session::GameSessionSetup{setup_.program_folder, {}, {}, {}};
    setup.listener = std::make_shared<WakePoster>(handle_, wake_pending_);
    actions_window_ = std::make_unique<FrameActionsPort>(*this);
    setup.actions_window = actions_window_.get();
    setup.friends = friends_;
    // Reuses the sockets of setup_.links when it is set, and otherwise passes an empty socket
    // source. A null session makes OnCreate fail.
    session_ = session::RoomSession::Open(setup_.links ? session::SocketsOf(*setup_.links)
                                                       : session::SocketSource{},
                                          std::move(setup));
    if (!session_) {
        return false;
    }
    link_ = &session_->link();
    log_ = &session_->log();
    // The console is started on the session now but only gets its window in OnCreate, after the
    // popups are built.
    console_ =
        std::make_unique<ConsoleWindows>(*session_, static_cast<ConsoleWindows::Frame&>(*this));
    session_->StartConsole(*console_);
    return true;
}

// Any part may come back null, and all later code checks for that. The table view is only made
// inside an existing table area, at 8,8. The progress panel starts hidden. A notice box whose
// Build fails is not used.
void RoomFrame::BuildElements() {
    tool_bar_ = AddSliced(*this, std::make_unique<elements::RoomToolBar>(), "ToolBar",
                          "Common.ToolBarBack", 3, Width(), kToolBarHeight, this);
    table_area_ = AddSliced(*this, std::make_unique<engine::SlicedPanel>(), "RoomPanel",
                            "Common.RoomPanelBack", 9, 64, 64, this);
    if (table_area_) {
        auto view = std::make_unique<elements::TableView>(*data_, setup_.program_folder);
        if (view->Create("Container", 48, 48, this)) {
            table_view_ = table_area_->AddChild(std::move(view), 8, 8);
        }
    }
    bottom_bar_ = AddSliced(*this, std::make_unique<elements::WebPagePanel>(), "ToolPanel",
                            "Common.CtrlBarBack", 9, 64, kBottomBarHeight, this);
    auto column = std::make_unique<elements::RightColumn>(*data_, setup_.program_folder);
    column_ = AddSliced(*this, std::move(column), "ToolPanel", "Common.ToolPanelBack", 9,
                        kColumnWidth, Height(), this);
    progress_ = AddSliced(*this, std::make_unique<dialogs::ProgressPanel>(), "LoadPanel",
                          "Common.LoadPanel", 9, kProgressWidth, kProgressHeight, this);
    if (progress_) {
        progress_->Build();
        progress_->Show(false);
    }
    notice_ = AddSliced(*this, std::make_unique<dialogs::NoticeBox>(), "Peltic", "Common.Peltic", 9,
                        dialogs::NoticeBox::kWidth, dialogs::NoticeBox::kHeight, this);
    if (notice_ && !notice_->Build()) {
        notice_ = nullptr;
    }
}

void RoomFrame::LogLayout() {
    // Logs only when every main target exists; the bottom bar alone may be missing.
    if (log_ && log_->Enabled() && tool_bar_ && table_view_ && column_ && column_->Bar() &&
        column_->List()) {
        // Where the window's main targets are (window coordinates), for support and tools.
        log_->Line(LayoutLine({*this, *tool_bar_, *table_view_, *column_, bottom_bar_}));
    }
}

void RoomFrame::OnParentSize(int width, int height) {
    // The frame always takes its parent's full size; the layout happens in OnSize.
    SetSize(width, height);
}

// The right column is fixed at 260 pixels and spans the full height; everything else shares the
// remaining width. For a 1024 by 768 window, left is 764 and table_height is 768 - 160 - 70 = 538.
// The table view is then 748 by 522, inset 8 pixels on each side. The floors of 32 and 16 keep
// parts visible in tiny windows: at width 200, left is 0 and the tool bar is still 32 wide.
void RoomFrame::OnSize(int width, int height) {
    Element::OnSize(width, height);
    const int left = std::max(width - kColumnWidth, 0);
    if (column_) {
        column_->MoveTo(left, 0);
        column_->SetSize(kColumnWidth, height);
    }
    if (tool_bar_) {
        tool_bar_->MoveTo(0, 0);
        tool_bar_->SetSize(std::max(left, 32), kToolBarHeight);
    }
    const int table_height = std::max(height - kBottomBarHeight - kToolBarHeight, 32);
    if (table_area_) {
        table_area_->MoveTo(0, kToolBarHeight);
        table_area_->SetSize(std::max(left, 32), table_height);
    }
    if (table_view_) {
        table_view_->SetSize(std::max(left - 16, 16), std::max(table_height - 16, 16));
    }
    if (bottom_bar_) {
        bottom_bar_->MoveTo(0, height - kBottomBarHeight);
        bottom_bar_->SetSize(std::max(left, 32), kBottomBarHeight);
    }
    if (notice_) {
        // Centres the notice over the table area; when the area is narrower than the notice, x
        // goes negative.
        notice_->MoveTo((left - notice_->Width()) / 2,
                        kToolBarHeight + (table_height - notice_->Height()) / 2);
    }
    if (popups_) {
        popups_->Place(left, kToolBarHeight);
    }
    if (progress_) {
        progress_->MoveTo((left - progress_->Width()) / 2,
                          kToolBarHeight + (table_height - progress_->Height()) / 2);
    }
    LogLayout();
    if (console_) {
        // The console sits along the bottom of the table area, kConsoleHeight tall.
        console_->Place(std::max(left, 32), kToolBarHeight + table_height - kConsoleHeight,
                        kConsoleHeight);
    }
}

// ---------------------------------------------------------------- panel operations

void RoomFrame::SetLogin(const panel::LoginResultRecord& login) {
    // Without a session, the login is dropped silently.
    if (session_) {
        session_->SetLogin(login);
    }
}

void RoomFrame::Enter(const RoomEntry& entry, int flags) {
    if (!session_) {
        return;
    }
    if (tool_bar_) {
        // The title reads "game - room", and the bytes are taken as GBK.
        tool_bar_->SetTitle(
            platform::GbkText::FromBytes(entry.game_name + " - " + entry.room_name));
    }
    session_->Enter(entry, flags);
}

void RoomFrame::Reconnect(int flags) {
    if (session_) {
        session_->Reconnect(flags);
    }
}

void RoomFrame::SetContent(int part, const std::string& address) {
    // Part 0 is the bottom bar and part 1 is the column's page; any other part, or an empty
    // address, is ignored.
    elements::WebPagePanel* page = part == 0              ? bottom_bar_
                                   : part == 1 && column_ ? column_->Page()
                                                          : nullptr;
    if (!page || address.empty()) {
        return;
    }
    const bool taken = page->SetContent(address);
    if (log_ && log_->Enabled()) {
        log_->Line("WEB-PAGE: part=" + std::to_string(part) +
                   (taken ? " address=" + platform::GbkToUtf8(address) : std::string(" refused")));
    }
}

// Closing is refused only when the link is in STEP_NORMAL, the game client is running, and the own
// player's state is above US_READY. In that case gbkText is shown as a notice. An own player
// missing from the model counts as US_STAND.
bool RoomFrame::MayClose(const std::string& gbkText) {
    if (!link_ || link_->step() != STEP_NORMAL) {
        return true;
    }
    session::GameSession* game = session_ ? session_->game() : nullptr;
    const bool gameRunning = game && game->ClientRunning();
    const std::int16_t state = link_->WithModel([](const RoomModel& model) {
        const PlayerEntry* own = model.Own();
        return own ? own->record.state : std::int16_t{US_STAND};
    });
    if (gameRunning && state > US_READY) {
        ShowNotice(notice_, table_area_, platform::GbkText::FromBytes(gbkText), kNoticeSeconds,
                   false);
        return false;
    }
    return true;
}

void RoomFrame::RequestClose() {
    // Does not close anything itself; it asks the lobby, passing room number 0 when there is no
    // link.
    const std::int32_t room = link_ ? link_->currentEntry().room_number : 0;
    NotifyLobby(panel::kRoomClosedByUser, 0, room);
}

void RoomFrame::NotifyLobby(std::int32_t kind, std::int32_t first, std::intptr_t second,
                            std::string keepAlive) {
    const platform::WindowHandle handle = Handle();
    // Sent from the main loop, outside the window's lock: the lobby may destroy the room
    // while it answers.
    platform::module_work::PostTask([handle, kind, first, second, text = std::move(keepAlive)] {
        if (!platform::IsWindow(handle)) {
            return;
        }
        const std::intptr_t value =
            text.empty() ? second : reinterpret_cast<std::intptr_t>(text.c_str());
        panel::SendPanelEvent(platform::Parent(handle), handle, kind, first, value);
    });
}

// ---------------------------------------------------------------- messages and events

std::intptr_t RoomFrame::WindowMessage(std::uint32_t message, std::uintptr_t wparam,
                                       std::intptr_t lparam) {
    // Messages handled here return 0; all others, and timer or command messages not taken, go to
    // the root window.
    switch (message) {
    case kRoomWakeMessage:
        // The flag is shared with the WakePoster and is cleared before the queue is drained.
        wake_pending_->store(false);
        DrainEvents();
        return 0;
    case kRoomMenuMessage:
        OnRoomMenuItem(wparam);
        return 0;
    case platform::kMessageTimer:
        if (wparam == kIdleTimer) {
            if (link_) {
                link_->IdleTick();
            }
            RefreshFriendMarks(false);
            return 0;
        }
        if (wparam == kPlayTimeTimer) {
            Tip("您的游戏时长已超过3小时，请注意休息。");
            return 0;
        }
        break;
    case platform::kMessageClose:
        RequestClose();
        return 0;
    case platform::kMessageCommand:
        // Commands the console does not take fall through to the root window.
        if (console_ && console_->OnCommand(Handle(), wparam)) {
            return 0;
        }
        break;
    case kConsoleMessage:
        if (wparam == kConsoleEnter && console_) {
            console_->RunCommand();
        }
        return 0;
    default:
        break;
    }
    auto* root = dynamic_cast<engine::RootWindow*>(GetRoot());
    return root ? root->HandleOwnMessage(message, wparam, lparam) : 0;
}

// Stops both timers and closes the link; the session itself lives on until the destructor.
std::intptr_t RoomFrame::OnWindowDestroy() {
    if (Handle()) {
        platform::KillTimer(Handle(), kIdleTimer);
        platform::KillTimer(Handle(), kPlayTimeTimer);
    }
    if (link_) {
        link_->Close("the room window is closed");
    }
    return 0;
}

void RoomFrame::DrainEvents() {
    if (!session_) {
        return;
    }
    // Takes every queued event at once and applies them in order.
    for (const RoomEvent& event : session_->TakeEvents()) {
        Apply(event);
    }
}

void RoomFrame::ShowLine(const ChatLine& line) {
    // Lines that Shows filters out, or that arrive without a history, are neither shown nor
    // logged.
    if (!Shows(line) || !column_ || !column_->History()) {
        return;
    }
    column_->History()->WriteLine(line.text, line.argb);
    if (log_ && log_->Enabled()) {
        if (std::optional<std::string> shown = ShownLineLine(line)) {
            log_->Line(*shown);
        }
    }
}

void RoomFrame::Notice(const platform::GbkText& text) {
    ShowNotice(notice_, table_area_, text, kNoticeSeconds, false);
}

void RoomFrame::Tip(const char* utf8) {
    ShowLine(SystemTip(utf8));
}

void RoomFrame::Progress(const ProgressEvent& progress) {
    if (!progress_) {
        return;
    }
    if (!progress.visible) {
        progress_->Show(false);
        return;
    }
    // The UTF-8 progress text is converted to GBK; count and total go to the panel, which is shown
    // over the table area.
    progress_->Progress(platform::GbkText::FromUtf8(ProgressText(progress)), progress.total,
                        progress.count);
    progress_->ShowPanel(true, table_area_);
}

void RoomFrame::Apply(const RoomEvent& event) {
    // Player actions see every event first and handle bank, props, gifts, invitations, kicks and
    // queueing. The frame then reacts to its own kinds.
    if (player_actions_) {
        player_actions_->Apply(event, popups_.get(), column_ ? column_->Items() : nullptr);
    }
    if (const auto* line = std::get_if<LineEvent>(&event)) {
        ShowLine(line->line);
    } else if (const auto* notice = std::get_if<NoticeBoxEvent>(&event)) {
        ShowNotice(notice_, table_area_, notice->text, notice->seconds, notice->closing);
    } else if (const auto* entered = std::get_if<RoomEnteredEvent>(&event)) {
        room_number_ = entered->room;
        if (table_view_) {
            table_view_->RoomChanged();
        }
        if (tool_bar_) {
            tool_bar_->ShowBankButton(entered->bank_button);
            if (entered->bank_button && log_ && log_->Enabled()) {
                const engine::ElementPoint bank = tool_bar_->ButtonCentre(elements::kToolBank);
                log_->Line("BANK-BUTTON: " + std::to_string(bank.x) + "," + std::to_string(bank.y));
            }
        }
        if (column_ && column_->List()) {
            column_->List()->ModelChanged();
        }
    } else if (std::holds_alternative<EntryAppliedEvent>(event) ||
               std::holds_alternative<ModelChangedEvent>(event)) {
        // Both events refresh the table view, the player list and the start button. An applied
        // entry also hides the progress panel and makes every friend mark get looked up again.
        if (std::holds_alternative<EntryAppliedEvent>(event)) {
            if (progress_) {
                progress_->Show(false);
            }
            RefreshFriendMarks(true); // a new room: every player is looked up again
        }
        if (table_view_) {
            table_view_->ModelChanged();
        }
        if (column_ && column_->List()) {
            column_->List()->ModelChanged();
        }
        FollowOwnState();
    } else if (const auto* seat = std::get_if<SeatAnswerEvent>(&event)) {
        if (log_ && log_->Enabled()) {
            log_->Line("SEAT-ANSWER: result=" + std::to_string(seat->result));
        }
        // The start button hears the seat answer before the own state is followed again.
        start_button_.SeatAnswered(seat->result);
        FollowOwnState();
    } else if (const auto* progress = std::get_if<ProgressEvent>(&event)) {
        Progress(*progress);
    } else if (const auto* lobby = std::get_if<LobbyNotificationEvent>(&event)) {
        NotifyLobby(lobby->kind, lobby->first, lobby->second);
    } else if (const auto* start = std::get_if<GameStartEvent>(&event)) {
        StartGameClient(*start);
    } else if (std::holds_alternative<GameEndEvent>(event)) {
        if (session_ && session_->game()) {
            session_->game()->OnGameEnd();
        }
    } else if (const auto* console = std::get_if<ConsoleEvent>(&event)) {
        // Console output is stamped with the current local time, read through localtime_r.
        ShowLine(ConsoleOutput(console->text, [] {
            std::time_t now = std::time(nullptr);
            std::tm local{};
            localtime_r(&now, &local);
            return local;
        }()));
    }
    // Bank, props, gifts, invitations, kicks and queueing are handled by the room's player
    // actions, which come with their dialogs.
}

void RoomFrame::StartGameClient(const GameStartEvent& start) {
    session::GameSession* game = session_ ? session_->game() : nullptr;
    if (!game) {
        return;
    }
    // The game's tip is GBK and is converted to UTF-8 for the system line; an empty tip shows
    // nothing.
    const std::string tip = game->OnGameStart(start).tip;
    if (console_) {
        console_->ShowDebugText();
    }
    if (!tip.empty()) {
        ShowLine(SystemTip(platform::GbkToUtf8(tip)));
    }
}

// ---------------------------------------------------------------- element events

std::intptr_t RoomFrame::OnNotify(engine::Element* sender, int code, std::uintptr_t wparam,
                                  std::intptr_t lparam) {
    if (popups_) {
        // The popups get first say; when they take a notification, their value is returned as is.
        if (const std::optional<std::intptr_t> taken = popups_->OnNotify(sender, code, wparam)) {
            return *taken;
        }
    }
    switch (code) {
    case elements::kNotifyToolCommand:
        OnToolCommand(static_cast<int>(wparam));
        return 0;
    case elements::kEventChatSend:
        // lparam points to wparam bytes of GBK text, copied by length, so no terminator is needed.
        OnChatText(std::string(reinterpret_cast<const char*>(lparam), wparam));
        return 1;
    case elements::kEventTableLeft:
    case elements::kEventTableRight:
    case elements::kEventSeatLeft:
    case elements::kEventSeatRight:
        // lparam packs the table in its high 16 bits and the seat below them; OnSeatClick splits
        // it.
        OnSeatClick(code, static_cast<std::uint32_t>(lparam));
        return 0;
    case elements::kEventPlayerList:
        if (wparam == elements::kListSorted) {
            // lparam packs the sorted column in its high 16 bits and the sort state in its low 16;
            // 0x00030001 gives column 3, state 1.
            LogSortedList(static_cast<int>(lparam >> 16), static_cast<int>(lparam & 0xFFFF));
        } else {
            OnPlayerClick(static_cast<int>(wparam), static_cast<PlayerKey>(lparam));
        }
        return 0;
    case elements::kEventCallFriend:
        // (number id, area number), as the link carried the player's key.
        LocatePlayer(
            MakePlayerKey(static_cast<std::int32_t>(lparam), static_cast<std::int32_t>(wparam)));
        return 0;
    case elements::kEventStart:
        OnStartClick();
        return 0;
    case props::kNotifyPropsRefresh:
        // Only kPropsRefreshValue triggers a refresh; any other value is ignored but still
        // answered with 0.
        if (wparam == props::kPropsRefreshValue && actions_) {
            actions_->RefreshProps();
        }
        return 0;
    case props::kNotifyPropChosen:
        if (player_actions_) {
            // A gift goes to the player chosen in the player list.
            player_actions_->UseFromItemBar(static_cast<std::int32_t>(wparam),
                                            column_ && column_->List() ? column_->List()->Selected()
                                                                       : PlayerKey{0});
        }
        return 0;
    case dialogs::kNotifyPanel:
        if (sender == notice_ && notice_) {
            // Only the button of a closing notice closes the room; its countdown only hides it.
            if (wparam == kClosingNotice && !notice_->TimedOut()) {
                RequestClose();
            }
            return 0;
        }
        // Panel buttons the popups do not take go on to the base element.
        if (popups_ && popups_->OnPanelButton(sender, wparam)) {
            return 1;
        }
        return Element::OnNotify(sender, code, wparam, lparam);
    case elements::kEventSpeaker:
        if (actions_) {
            actions_->SpeakerCount();
        }
        return 0;
    default:
        return Element::OnNotify(sender, code, wparam, lparam);
    }
}

// Commands without a case are only logged.
void RoomFrame::OnToolCommand(int command) {
    switch (command) {
    case elements::kToolExit:
        RequestClose();
        break;
    case elements::kToolRelink:
        if (link_) {
            link_->ThrottledReconnect();
        }
        break;
    case elements::kToolJoin:
        if (popups_) {
            popups_->OpenFindSeat();
        }
        break;
    case elements::kToolOwnTable:
        if (actions_) {
            actions_->OwnSeat();
        }
        break;
    case elements::kToolBank:
        if (popups_) {
            popups_->ShowBank();
        }
        break;
    case elements::kToolSetup:
        if (popups_) {
            popups_->OpenDeskRule();
        }
        break;
    case elements::kToolFind:
        if (actions_) {
            actions_->FindUserPanel();
        }
        break;
    case elements::kToolClear:
        if (actions_) {
            actions_->ScoreReset();
        }
        break;
    case elements::kToolShop:
        if (actions_) {
            actions_->Shop();
        }
        break;
    case elements::kToolHelp: {
        const std::string keyword = link_ ? link_->currentEntry().game_keyword : std::string();
        // The length goes as first. An empty keyword is sent as a one-character string holding
        // NUL, so value is still a pointer, to an empty C string, and never 0.
        NotifyLobby(panel::kRoomHelp, static_cast<std::int32_t>(keyword.size()), 0,
                    keyword.empty() ? std::string(1, '\0') : keyword);
        break;
    }
    default:
        if (log_) {
            log_->Line("tool command " + std::to_string(command) + " waits for its dialog");
        }
        break;
    }
}

void RoomFrame::OnStartClick() {
    if (!actions_) {
        return;
    }
    // The result of Start goes to the start button, and then the own state is followed again.
    start_button_.Clicked(actions_->Start(), log_);
    FollowOwnState();
}

void RoomFrame::FollowOwnState() {
    if (!link_ || !table_view_) {
        return;
    }
    // The callback runs when the start button finds the own player standing, and passes that on to
    // the popups.
    start_button_.Follow(*link_, *table_view_, log_, [this] {
        if (popups_) {
            popups_->OnOwnStanding();
        }
    });
}

void RoomFrame::OnChatText(const std::string& gbk) {
    // "CMD:SHELL", in any letter case and typed with shift held, opens the console shell and is
    // never sent as chat.
    const bool shell = strcasecmp(gbk.c_str(), "CMD:SHELL") == 0;
    const bool shift = column_ && column_->Bar() && column_->Bar()->ShiftDown();
    if (shell && shift) {
        if (console_) {
            console_->OpenShell();
        }
        return;
    }
    // Without a chat bar, the text goes on channel 2.
    const std::uint8_t channel = column_ && column_->Bar() ? column_->Bar()->Channel() : 2;
    if (!link_ || !link_->SendChatCommand(channel, 0xFF000000, gbk)) {
        Tip("您已经与服务器失去连接，请重新进入房间！");
    }
}

void RoomFrame::OnSeatClick(int code, std::uint32_t value) {
    // value 0x00050002 gives table 5, seat 2. The seat keeps only the low 8 bits of the low half.
    const std::uint16_t table = static_cast<std::uint16_t>(value >> 16);
    const std::uint8_t seat = static_cast<std::uint8_t>(value & 0xFFFF);
    // A left click on a seat picks it. A right click on the room outside any table (kNoTable)
    // opens the room menu. A right click on an occupied seat opens its occupant's card.
    if (code == elements::kEventSeatLeft && actions_ && table != kNoTable) {
        actions_->PickSeat(table, seat);
    } else if (code == elements::kEventTableRight && table == kNoTable) {
        ShowRoomMenu();
    } else if (code == elements::kEventSeatRight && link_ && table != kNoTable) {
        const PlayerKey occupant =
            link_->WithModel([&](const RoomModel& model) { return model.Occupant(table, seat); });
        if (occupant != 0 && popups_) {
            popups_->ShowCard(occupant);
        }
    }
    // Right clicks on seats and tables open the player card of the player actions.
}

void RoomFrame::LogSortedList(int column, int state) {
    if (!log_ || !log_->Enabled() || !column_ || !column_->List()) {
        return;
    }
    // The head of the new order as the sorted column shows it, for support.
    if (auto line = SortedListLine(*column_->List(), *link_, column, state)) {
        log_->Line(*line);
    }
}

void RoomFrame::SetFriendStore(panel::LocalFriendStore* store) {
    // The store goes to the actions too, and every mark is looked up again.
    friends_ = store;
    if (actions_) {
        actions_->SetFriendStore(store);
    }
    RefreshFriendMarks(true);
}

void RoomFrame::RefreshFriendMarks(bool again) {
    // The list is redrawn only when Refresh reports that the marks changed.
    if (friends_ && link_ && friend_marks_.Refresh(*link_, *friends_, again) && column_ &&
        column_->List()) {
        column_->List()->ModelChanged();
    }
}

void RoomFrame::OnPlayerClick(int kind, PlayerKey key) {
    // A left click is logged and opens the player's info, a double click locates the player, and a
    // right click opens the card.
    if (kind == elements::kClickLeft && log_ && log_->Enabled()) {
        log_->Line("SELECT: player=" + std::to_string(KeyId(key)));
    }
    if (kind == elements::kClickLeft && popups_) {
        popups_->ShowPlayerInfo(key);
    } else if (kind == elements::kClickDouble) {
        LocatePlayer(key);
    } else if (kind == elements::kClickRight && popups_) {
        popups_->ShowCard(key);
    }
}

void RoomFrame::LocatePlayer(PlayerKey key) {
    if (!link_) {
        return;
    }
    struct Place {
        bool found = false;
        std::uint16_t table = kNoTable;
        std::uint8_t seat = kNoSeat;
        std::string nickname;
    };
    // The player's place is copied out of the model inside WithModel, so it stays usable after the
    // callback returns.
    const Place place = link_->WithModel([&](const RoomModel& model) {
        Place p;
        if (const PlayerEntry* player = model.FindPlayer(key)) {
            p = {true, player->held_table, player->held_seat, player->record.nickname};
        }
        return p;
    });
    if (!place.found) {
        return;
    }
    // A seated player is located at the table. Otherwise the player is selected and scrolled to in
    // the list, and a tip says they left their seat.
    if (place.table != kNoTable) {
        Locate(place.table, place.seat);
        return;
    }
    if (column_ && column_->List()) {
        column_->List()->Select(key);
        column_->List()->ShowPlayer(key);
    }
    ShowLine(SystemTip("玩家[" + platform::GbkToUtf8(place.nickname) + "]已离开座位!"));
}

void RoomFrame::ShowRoomMenu() {
    PostRoomMenu(Handle(), dynamic_cast<engine::RootWindow*>(GetRoot()));
}

void RoomFrame::OnRoomMenuItem(std::uintptr_t item) {
    // Only the room set-up item does anything.
    if (item == kMenuRoomSetup && popups_) {
        popups_->OpenDeskRule();
    }
}

// ---------------------------------------------------------------- console

void RoomFrame::ClearChat() {
    if (column_ && column_->History()) {
        column_->History()->Clear();
    }
}

void RoomFrame::Locate(std::uint16_t table, std::uint8_t seat) {
    if (table_view_) {
        // The table view scrolls to the seat, and the location is logged.
        table_view_->Locate(table, seat);
    }
    if (log_ && log_->Enabled()) {
        log_->Line("LOCATE: table=" + std::to_string(table) + " seat=" + std::to_string(seat));
    }
}

// ---------------------------------------------------------------- player actions and bank

void RoomFrame::BuildActions() {
    // actions_ points into the session and is only valid while session_ exists.
    player_actions_ = std::make_unique<FrameActions>(*session_, *actions_window_);
    actions_ = &session_->actions();
}

void RoomFrame::BuildPopups() {
    // Needs link_, log_ and actions_ set, so it must run after OpenSession and BuildActions. The
    // callbacks capture this, which makes the popups go before the frame.
    popups_ = std::make_unique<RoomPopups>(
        PopupsContext{*this, *link_, *log_, *actions_, session_->bank(),
                      [this](std::uint16_t table, std::uint8_t seat) { Locate(table, seat); },
                      [this](const char* utf8) { Tip(utf8); }});
    popups_->Build(table_area_, table_view_);
}

} // namespace room::module
