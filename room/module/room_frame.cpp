#include "room/module/room_frame.h"

#include "channel/channel_keys.h"
#include "engine/resources/resource_manager.h"
#include "engine/ui/element_root.h"
#include "engine/ui/ui_sliced_panel.h"
#include "engine/window_host/root_window.h"
#include "panel/send_panel_event.h"
#include "platform/text/code_page.h"
#include "platform/tick.h"
#include "platform/window/controls.h"
#include "platform/window/dialogs.h"
#include "platform/window/module_work/module_work.h"
#include "room/bank/bank_window.h"
#include "room/bank/link_bank_sender.h"
#include "room/controls/popup_menu.h"
#include "room/dialogs/desk_rule_panel.h"
#include "room/dialogs/find_seat_panel.h"
#include "room/dialogs/find_user_panel.h"
#include "room/dialogs/notice_box.h"
#include "room/dialogs/panel_logic.h"
#include "room/dialogs/player_info_panel.h"
#include "room/dialogs/progress_panel.h"
#include "room/dialogs/room_menus.h"
#include "room/dialogs/speaker_panel.h"
#include "room/dialogs/table_password_box.h"
#include "room/elements/chat_bar.h"
#include "room/elements/chat_history.h"
#include "room/elements/invitation_popups.h"
#include "room/elements/player_list.h"
#include "room/elements/queue_hint.h"
#include "room/elements/right_column.h"
#include "room/elements/room_texts.h"
#include "room/elements/room_tool_bar.h"
#include "room/elements/table_view.h"
#include "room/elements/web_page_panel.h"
#include "room/module/frame_actions_port.h"
#include "room/module/game_session.h"
#include "room/props/item_bar_element.h"
#include "room/props/props_file.h"
#include "room/window/chat_fragment.h"
#include "room/window/free_seat.h"
#include "room/window/player_cells.h"

#include <cstdio>
#include <ctime>
#include <iostream>
#include <strings.h>
#include <tuple>

namespace room::module {

namespace {

constexpr int kColumnWidth = 260;
constexpr int kBottomBarHeight = 160;
constexpr int kToolBarHeight = 70;
constexpr int kConsoleHeight = 16;
constexpr std::intptr_t kConsoleId = 0x13A;
constexpr int kProgressWidth = 260;
constexpr int kProgressHeight = 60;
// The desk-rule panel without a skin of its own: room for the find button at y 300.
constexpr int kDeskRuleWidth = 320;
constexpr int kDeskRuleHeight = 340;
// The player information panel: this far in from the table area's right edge and down
// from its top.
constexpr int kPlayerInfoRight = 30;
constexpr int kPlayerInfoTop = 10;
// A notice without seconds of its own stays this long.
constexpr int kNoticeSeconds = 10;
// The value a closing notice raises: its button closes the room.
constexpr std::int32_t kClosingNotice = 1;

// Room menu commands.
enum MenuCommand : unsigned {
    kMenuShortcut = 1,
    kMenuRoomSetup = 4,
    kMenuShop = 5,
    kMenuClearScore = 6,
    kMenuCloseRoom = 7,
    kMenuMinimise = 8,
};

void ShowNotice(dialogs::NoticeBox* box, const engine::Element* anchor, const std::string& gbk,
                int seconds, bool closing) {
    if (box) {
        box->SetTimeout(seconds > 0 ? seconds : kNoticeSeconds);
        box->ShowMessage(platform::GbkText::FromBytes(gbk), closing ? kClosingNotice : 0, anchor);
    }
}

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

RoomFrame::~RoomFrame() {
    events_.SetWake({});
    actions_.reset();
    actionsPort_.reset();
    bankSession_.reset();
    bankSender_.reset();
    console_.reset();
    game_.reset(); // it takes its relay back from the link
    data_.reset();
    link_.reset();
    if (socket_) {
        socket_->Release();
        socket_ = nullptr;
    }
}

platform::WindowHandle RoomFrame::Handle() const {
    return handle_->load();
}

bool RoomFrame::OnCreate(int width, int height, const engine::CreationRecord& record) {
    if (!Element::OnCreate(width, height, record)) {
        return false;
    }
    auto* root = dynamic_cast<engine::RootWindow*>(GetRoot());
    if (root) {
        handle_->store(root->handle());
    }
    log_ = std::make_unique<RoomLog>(setup_.programFolder + "zarnet.log");
    if (setup_.links) {
        socket_ = setup_.links->CreateSocket(network_link::kKindServerSocket);
    }
    if (!socket_) {
        log_->Line("Can't create socket.");
        return false;
    }
    RoomLinkOptions options;
    options.proxyFile = setup_.programFolder + "lobby.pxy";
    // The channel key and IV are settings of the program folder, as for the login.
    options.keys = channel::LoadChannelKeys(setup_.programFolder + "Lobby.ini");
    options.gameClientRunning = [this] { return game_ && game_->ClientRunning(); };
    link_ = std::make_unique<RoomLink>(*socket_, platform::SystemClock::Instance(), events_, *log_,
                                       options);
    socket_->SetSink(link_.get());
    game_ = std::make_unique<GameSession>(*link_, *setup_.links, setup_.programFolder, options.keys,
                                          *log_);
    data_ = std::make_unique<elements::LinkRoomData>(*link_);
    console_ = std::make_unique<RoomConsole>(*link_, static_cast<ConsoleWindow&>(*this));
    BuildActions();
    // The network thread only posts a wake-up; one is enough until the queue is drained.
    auto handle = handle_;
    auto pending = wakePending_;
    events_.SetWake([handle, pending] {
        if (!pending->exchange(true)) {
            if (!platform::PostMessage(handle->load(), kRoomWakeMessage)) {
                pending->store(false);
            }
        }
    });
    BuildElements();
    BuildBank();
    CreateConsole();
    SetHolder(engine::Holder::Interface);
    if (!game_->SharedDataLoaded()) {
        // The room goes on without it: clients still start, without their launch block.
        log_->Line("共享数据加载失败!");
        const platform::WindowHandle handle = Handle();
        platform::module_work::PostTask([handle] {
            if (platform::IsWindow(handle)) {
                platform::MessageBox(handle, elements::Gbk("共享数据加载失败!"), "Hint",
                                     platform::MessageBoxButtons::Ok,
                                     platform::MessageBoxIcon::Error);
            }
        });
    }
    if (Handle()) {
        platform::SetTimer(Handle(), kIdleTimer, 1000);
        platform::SetTimer(Handle(), kPlayTimeTimer, kPlayTimePeriodMs);
    }
    return true;
}

void RoomFrame::BuildElements() {
    toolBar_ = AddSliced(*this, std::make_unique<elements::RoomToolBar>(), "ToolBar",
                         "Common.ToolBarBack", 3, Width(), kToolBarHeight, this);
    tableArea_ = AddSliced(*this, std::make_unique<engine::SlicedPanel>(), "RoomPanel",
                           "Common.RoomPanelBack", 9, 64, 64, this);
    if (tableArea_) {
        auto view = std::make_unique<elements::TableView>(*data_, setup_.programFolder);
        if (view->Create("Container", 48, 48, this)) {
            tableView_ = tableArea_->AddChild(std::move(view), 8, 8);
        }
    }
    bottomBar_ = AddSliced(*this, std::make_unique<elements::WebPagePanel>(), "ToolPanel",
                           "Common.CtrlBarBack", 9, 64, kBottomBarHeight, this);
    auto column = std::make_unique<elements::RightColumn>(*data_, setup_.programFolder);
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

void RoomFrame::CreateConsole() {
    if (!Handle()) {
        return;
    }
    consoleWindow_ = platform::CreateWindow(
        platform::WindowCreation{platform::kEditClass, "COMMAND", platform::kStyleChild,
                                 platform::Rect{0, 0, 200, 16}, Handle(), kConsoleId});
    if (consoleWindow_) {
        platform::EditSetLimit(consoleWindow_, 1024);
    }
    debugWindow_ = platform::CreateWindow(
        platform::WindowCreation{platform::kEditClass, "debug", platform::kStyleChild,
                                 platform::Rect{10, 100, 810, 115}, Handle()});
}

void RoomFrame::LogLayout() {
    if (!log_ || !log_->Enabled() || !toolBar_ || !tableView_ || !column_ || !column_->Bar() ||
        !column_->List()) {
        return;
    }
    // Where the window's main targets are (window coordinates), for support and tools.
    auto at = [](engine::ElementPoint p) {
        return std::to_string(p.x) + "," + std::to_string(p.y);
    };
    auto centre = [&](const engine::Element* e) {
        return at({e->AbsoluteX() + e->Width() / 2, e->AbsoluteY() + e->Height() / 2});
    };
    std::string line =
        "LAYOUT: size=" + std::to_string(Width()) + "x" + std::to_string(Height()) +
        " tables=" + at({tableView_->AbsoluteX(), tableView_->AbsoluteY()}) +
        " exit=" + at(toolBar_->ButtonCentre(elements::kToolExit)) +
        " help=" + at(toolBar_->ButtonCentre(elements::kToolHelp)) +
        " join=" + at(toolBar_->ButtonCentre(elements::kToolJoin)) +
        " find=" + at(toolBar_->ButtonCentre(elements::kToolFind)) +
        " setup=" + at(toolBar_->ButtonCentre(elements::kToolSetup)) +
        " chat-edit=" + at(column_->Bar()->EditCentre()) +
        " chat-send=" + at(column_->Bar()->SendCentre()) +
        " speaker=" + at(column_->Bar()->SpeakerCentre()) +
        (bottomBar_ ? " bottom-page=" + centre(bottomBar_) : std::string()) +
        (column_->Page() ? " right-page=" + centre(column_->Page()) : std::string()) + " headers=";
    const int count = static_cast<int>(column_->List()->Columns().columns.size());
    for (int i = 0; i < count; ++i) {
        const auto centre = column_->List()->HeaderCentre(i);
        line += (i ? ";" : "") + (centre ? at(*centre) : std::string("-"));
    }
    log_->Line(line);
}

void RoomFrame::OnParentSize(int width, int height) {
    SetSize(width, height);
}

void RoomFrame::OnSize(int width, int height) {
    Element::OnSize(width, height);
    const int left = std::max(width - kColumnWidth, 0);
    if (column_) {
        column_->MoveTo(left, 0);
        column_->SetSize(kColumnWidth, height);
    }
    if (toolBar_) {
        toolBar_->MoveTo(0, 0);
        toolBar_->SetSize(std::max(left, 32), kToolBarHeight);
    }
    const int tableHeight = std::max(height - kBottomBarHeight - kToolBarHeight, 32);
    if (tableArea_) {
        tableArea_->MoveTo(0, kToolBarHeight);
        tableArea_->SetSize(std::max(left, 32), tableHeight);
    }
    if (tableView_) {
        tableView_->SetSize(std::max(left - 16, 16), std::max(tableHeight - 16, 16));
    }
    if (bottomBar_) {
        bottomBar_->MoveTo(0, height - kBottomBarHeight);
        bottomBar_->SetSize(std::max(left, 32), kBottomBarHeight);
    }
    if (notice_) {
        notice_->MoveTo((left - notice_->Width()) / 2,
                        kToolBarHeight + (tableHeight - notice_->Height()) / 2);
    }
    if (playerInfo_) {
        playerInfo_->MoveTo(left - kPlayerInfoRight - playerInfo_->Width(),
                            kToolBarHeight + kPlayerInfoTop);
    }
    if (progress_) {
        progress_->MoveTo((left - progress_->Width()) / 2,
                          kToolBarHeight + (tableHeight - progress_->Height()) / 2);
    }
    LogLayout();
    if (consoleWindow_) {
        const int top = kToolBarHeight + tableHeight - kConsoleHeight;
        platform::MoveWindow(consoleWindow_,
                             platform::Rect{0, top, std::max(left, 32), top + kConsoleHeight});
    }
}

// ---------------------------------------------------------------- panel operations

void RoomFrame::SetLogin(const panel::LoginResultRecord& login) {
    if (link_) {
        link_->SetLogin(login);
    }
}

void RoomFrame::Enter(const RoomEntry& entry, int flags) {
    if (!link_) {
        return;
    }
    if (toolBar_) {
        toolBar_->SetTitle(entry.gameName + " - " + entry.roomName);
    }
    link_->EnterRoom(entry, flags);
}

void RoomFrame::Reconnect(int flags) {
    if (link_) {
        link_->EnterRoom(std::nullopt, flags);
    }
}

void RoomFrame::SetContent(int part, const std::string& address) {
    elements::WebPagePanel* page = part == 0              ? bottomBar_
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

bool RoomFrame::MayClose(const std::string& gbkText) {
    if (!link_ || link_->step() != STEP_NORMAL) {
        return true;
    }
    const bool gameRunning = game_ && game_->ClientRunning();
    const std::int16_t state = link_->WithModel([](const RoomModel& model) {
        const PlayerEntry* own = model.Own();
        return own ? own->record.state : std::int16_t{US_STAND};
    });
    if (gameRunning && state > US_READY) {
        ShowNotice(notice_, tableArea_, gbkText, kNoticeSeconds, false);
        return false;
    }
    return true;
}

void RoomFrame::RequestClose() {
    const std::int32_t room = link_ ? link_->currentEntry().roomNumber : 0;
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
    switch (message) {
    case kRoomWakeMessage:
        wakePending_->store(false);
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
        if ((wparam & 0xFFFF) == static_cast<std::uintptr_t>(kConsoleId) &&
            (wparam >> 16) == platform::kEditEnter) {
            platform::PostMessage(Handle(), kConsoleMessage, kConsoleEnter);
            return 0;
        }
        break;
    case kConsoleMessage:
        if (wparam == kConsoleEnter) {
            RunConsoleCommand();
        }
        return 0;
    default:
        break;
    }
    auto* root = dynamic_cast<engine::RootWindow*>(GetRoot());
    return root ? root->HandleOwnMessage(message, wparam, lparam) : 0;
}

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
    for (const RoomEvent& event : events_.Drain()) {
        Apply(event);
    }
}

void RoomFrame::ShowLine(const ChatLine& line) {
    if (!Shows(line) || !column_ || !column_->History()) {
        return;
    }
    column_->History()->WriteLine(line.text, line.argb);
    if (log_ && log_->Enabled() && line.kind == LineKind::kChat) {
        // What went into the page, as written (players' texts escaped).
        log_->Line("CHATVIEW: " + window::LineFragment(line.text, line.argb));
    } else if (log_ && log_->Enabled() &&
               (line.kind == LineKind::kSystemTip || line.kind == LineKind::kColouredTip)) {
        log_->Line("TIP: " + line.text);
    }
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
    char text[96];
    if (progress.messageId == 11009) {
        std::snprintf(text, sizeof text, "正在获取玩家信息 %u/%u", progress.count, progress.total);
    } else {
        std::snprintf(text, sizeof text, "正在获取房间信息");
    }
    progress_->Progress(platform::GbkText::FromUtf8(text), progress.total, progress.count);
    progress_->ShowPanel(true, tableArea_);
}

void RoomFrame::Apply(const RoomEvent& event) {
    ApplyActionEvent(event);
    if (const auto* line = std::get_if<LineEvent>(&event)) {
        ShowLine(line->line);
    } else if (const auto* notice = std::get_if<NoticeBoxEvent>(&event)) {
        ShowNotice(notice_, tableArea_, notice->text.Bytes(), notice->seconds, notice->closing);
    } else if (const auto* entered = std::get_if<RoomEnteredEvent>(&event)) {
        roomNumber_ = entered->room;
        if (tableView_) {
            tableView_->RoomChanged();
        }
        if (toolBar_) {
            toolBar_->ShowBankButton(entered->bankButton);
            if (entered->bankButton && log_ && log_->Enabled()) {
                const engine::ElementPoint bank = toolBar_->ButtonCentre(elements::kToolBank);
                log_->Line("BANK-BUTTON: " + std::to_string(bank.x) + "," + std::to_string(bank.y));
            }
        }
        if (column_ && column_->List()) {
            column_->List()->ModelChanged();
        }
    } else if (std::holds_alternative<EntryAppliedEvent>(event) ||
               std::holds_alternative<ModelChangedEvent>(event)) {
        if (std::holds_alternative<EntryAppliedEvent>(event)) {
            if (progress_) {
                progress_->Show(false);
            }
            RefreshFriendMarks(true); // a new room: every player is looked up again
        }
        if (tableView_) {
            tableView_->ModelChanged();
        }
        if (column_ && column_->List()) {
            column_->List()->ModelChanged();
        }
        FollowOwnState();
    } else if (const auto* seat = std::get_if<SeatAnswerEvent>(&event)) {
        if (log_ && log_->Enabled()) {
            log_->Line("SEAT-ANSWER: result=" + std::to_string(seat->result));
        }
        // A refused start leaves the player seated: the button comes back. An accepted one
        // keeps it hidden until the player's new state arrives.
        if (seat->result != 0) {
            startPending_ = false;
        }
        FollowOwnState();
    } else if (const auto* progress = std::get_if<ProgressEvent>(&event)) {
        Progress(*progress);
    } else if (const auto* lobby = std::get_if<LobbyNotificationEvent>(&event)) {
        NotifyLobby(lobby->kind, lobby->first, lobby->second);
    } else if (const auto* start = std::get_if<GameStartEvent>(&event)) {
        StartGameClient(*start);
    } else if (std::holds_alternative<GameEndEvent>(event)) {
        if (game_) {
            game_->OnGameEnd();
        }
    } else if (const auto* console = std::get_if<ConsoleEvent>(&event)) {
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
    if (!game_) {
        return;
    }
    const std::string tip = game_->OnGameStart(start);
    if (debugWindow_) {
        platform::EditSetText(debugWindow_, game_->DebugText());
    }
    if (!tip.empty()) {
        ShowLine(SystemTip(platform::GbkToUtf8(tip)));
    }
}

// ---------------------------------------------------------------- element events

std::intptr_t RoomFrame::OnNotify(engine::Element* sender, int code, std::uintptr_t wparam,
                                  std::intptr_t lparam) {
    if (code == controls::kNotifyMenuItem && sender == card_ && actions_) {
        actions_->CardItem(static_cast<std::int32_t>(wparam), cardPlayer_);
        return 1;
    }
    switch (code) {
    case elements::kNotifyToolCommand:
        OnToolCommand(static_cast<int>(wparam));
        return 0;
    case elements::kEventChatSend:
        OnChatText(std::string(reinterpret_cast<const char*>(lparam), wparam));
        return 1;
    case elements::kEventTableLeft:
    case elements::kEventTableRight:
    case elements::kEventSeatLeft:
    case elements::kEventSeatRight:
        OnSeatClick(code, static_cast<std::uint32_t>(lparam));
        return 0;
    case elements::kEventPlayerList:
        if (wparam == elements::kListSorted) {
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
        if (wparam == props::kPropsRefreshValue && actions_) {
            actions_->RefreshProps();
        }
        return 0;
    case props::kNotifyPropChosen:
        UseFromItemBar(static_cast<std::int32_t>(wparam));
        return 0;
    case dialogs::kNotifyPanel:
        if (sender == notice_ && notice_) {
            // Only the button of a closing notice closes the room; its countdown only hides it.
            if (wparam == kClosingNotice && !notice_->TimedOut()) {
                RequestClose();
            }
            return 0;
        }
        if (OnPanelButton(sender, wparam)) {
            return 1;
        }
        return Element::OnNotify(sender, code, wparam, lparam);
    case dialogs::kNotifyTablePassword:
        if (actions_ && passwordBox_) {
            actions_->EnterTablePassword(passwordBox_->table(), passwordBox_->seat(),
                                         passwordBox_->Password());
        }
        return 0;
    case elements::kEventSpeaker:
        if (actions_) {
            actions_->SpeakerCount();
        }
        return 0;
    case dialogs::kNotifySpeakerSend:
        if (actions_ && speaker_ && sender == speaker_) {
            actions_->SpeakerSend(speaker_->SentText());
        }
        return 0;
    case dialogs::kNotifyFindNext:
    case dialogs::kNotifyFindSit:
        if (sender == findSeat_ && findSeat_) {
            FindSeat(code == dialogs::kNotifyFindSit, static_cast<int>(wparam));
        }
        return 0;
    case dialogs::kNotifyFindUser:
        if (actions_ && findUser_ && sender == findUser_) {
            actions_->FindUser(findUser_->FoundText());
        }
        return 0;
    case dialogs::kNotifyDeskRule:
        if (deskRule_ && sender == deskRule_) {
            SendDeskRule();
        }
        return 0;
    default:
        return Element::OnNotify(sender, code, wparam, lparam);
    }
}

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
        OpenFindSeat();
        break;
    case elements::kToolOwnTable:
        if (actions_) {
            actions_->OwnSeat();
        }
        break;
    case elements::kToolBank:
        ShowBank();
        break;
    case elements::kToolSetup:
        OpenDeskRule();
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
        const std::string keyword = link_ ? link_->currentEntry().gameKeyword : std::string();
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
    startPending_ = actions_->Start();
    if (log_ && log_->Enabled()) {
        log_->Line(std::string("START: ") + (startPending_ ? "sent" : "not sent"));
    }
    FollowOwnState();
}

void RoomFrame::FollowOwnState() {
    if (!link_ || !tableView_) {
        return;
    }
    const auto [state, table, kind] = link_->WithModel([](const RoomModel& model) {
        const PlayerEntry* own = model.Own();
        return std::make_tuple(own ? own->record.state : std::int16_t{-1},
                               own ? own->record.table : kNoTable, model.roomKind());
    });
    if (state != ownState_ || table != ownTable_) {
        const bool stoodUp = state == US_STAND && ownState_ != US_STAND;
        startPending_ = false;
        ownState_ = state;
        ownTable_ = table;
        if (log_ && log_->Enabled()) {
            log_->Line("OWN-STATE: state=" + std::to_string(state) +
                       " table=" + std::to_string(table));
        }
        if (stoodUp && kind == actions::kAutoSeatRoomKind && queueHint_) {
            queueHint_->OnOwnStanding();
        }
    }
    // The start button sits on the own table while the player is seated and not yet ready.
    const std::uint16_t startOn = state == US_SITDOWN && !startPending_ ? table : kNoTable;
    if (startOn == tableView_->StartButtonTable()) {
        return;
    }
    tableView_->PlaceStartButton(startOn);
    if (log_ && log_->Enabled()) {
        const auto centre = tableView_->StartButtonCentre();
        log_->Line(centre ? "START-BUTTON: at=" + std::to_string(centre->x) + "," +
                                std::to_string(centre->y)
                          : std::string("START-BUTTON: hidden"));
    }
}

void RoomFrame::OpenFindSeat() {
    if (!findSeat_) {
        return;
    }
    foundTable_ = 0;
    findSeat_->MoveTo(100, 100);
    findSeat_->Show(true);
    findSeat_->BringToFront();
    if (log_ && log_->Enabled()) {
        // Where the panel's buttons are (window coordinates), for support and tools.
        auto at = [](const engine::Element* e) {
            return std::to_string(e->AbsoluteX() + e->Width() / 2) + "," +
                   std::to_string(e->AbsoluteY() + e->Height() / 2);
        };
        log_->Line("FIND-SEAT-PANEL: find=" + at(findSeat_->FindButton()) + " join=" +
                   at(findSeat_->JoinButton()) + " any-table=" + at(findSeat_->Option(3)) +
                   " close=" + at(findSeat_->CloseButton()));
    }
}

void RoomFrame::FindSeat(bool sit, int wanted) {
    if (!link_) {
        return;
    }
    // The search goes on after the last result; 0 and kNoTable both start at table 1.
    const std::uint16_t start = foundTable_ == kNoTable || foundTable_ == 0
                                    ? 1
                                    : static_cast<std::uint16_t>(foundTable_ + 1);
    const window::SeatPick pick = link_->WithModel(
        [&](const RoomModel& model) { return window::FindFreeSeat(model, start, wanted); });
    if (log_ && log_->Enabled()) {
        log_->Line("FIND-SEAT: wanted=" + std::to_string(wanted) +
                   (pick.found() ? " table=" + std::to_string(pick.table) +
                                       " seat=" + std::to_string(pick.seat)
                                 : std::string(" none")));
    }
    if (!pick.found()) {
        if (findSeat_) {
            findSeat_->ShowTip(platform::GbkText::FromUtf8("未找到符合条件的位置。"));
        }
        return;
    }
    foundTable_ = pick.table;
    Locate(pick.table, pick.seat);
    if (sit && actions_) {
        actions_->PickSeat(pick.table, pick.seat);
    }
}

void RoomFrame::OnChatText(const std::string& gbk) {
    const bool shell = strcasecmp(gbk.c_str(), "CMD:SHELL") == 0;
    const bool shift = column_ && column_->Bar() && column_->Bar()->ShiftDown();
    if (shell && shift) {
        if (consoleWindow_) {
            platform::EditSetText(consoleWindow_, "COMMAND SHELL.");
            platform::ShowWindow(consoleWindow_, platform::ShowMode::Show);
            platform::SetFocus(consoleWindow_);
        }
        if (link_) {
            link_->SetConsoleVisible(true);
        }
        return;
    }
    const std::uint8_t channel = column_ && column_->Bar() ? column_->Bar()->Channel() : 2;
    if (!link_ || !link_->SendChatCommand(channel, 0xFF000000, gbk)) {
        Tip("您已经与服务器失去连接，请重新进入房间！");
    }
}

void RoomFrame::OnSeatClick(int code, std::uint32_t value) {
    const std::uint16_t table = static_cast<std::uint16_t>(value >> 16);
    const std::uint8_t seat = static_cast<std::uint8_t>(value & 0xFFFF);
    if (code == elements::kEventSeatLeft && actions_ && table != kNoTable) {
        actions_->PickSeat(table, seat);
    } else if (code == elements::kEventTableRight && table == kNoTable) {
        ShowRoomMenu();
    } else if (code == elements::kEventSeatRight && link_ && table != kNoTable) {
        const PlayerKey occupant =
            link_->WithModel([&](const RoomModel& model) { return model.Occupant(table, seat); });
        if (occupant != 0) {
            ShowCard(occupant);
        }
    }
    // Right clicks on seats and tables open the player card of the player actions.
}

void RoomFrame::LogSortedList(int column, int state) {
    if (!log_ || !log_->Enabled() || !column_ || !column_->List()) {
        return;
    }
    const auto& columns = column_->List()->Columns().columns;
    if (column < 0 || column >= static_cast<int>(columns.size())) {
        return;
    }
    // The head of the new order as the sorted column shows it, for support.
    const int id = columns[column].id;
    std::string line =
        "SORT: column=" + std::to_string(id) + " state=" + std::to_string(state) + " cells=";
    link_->WithModel([&](const RoomModel& model) {
        int shown = 0;
        for (PlayerKey key : model.Order()) {
            if (key == model.own()) {
                continue;
            }
            if (shown++ == 8) {
                break;
            }
            const PlayerEntry* player = model.FindPlayer(key);
            const window::ListCell cell =
                player ? window::PlayerCell(id, *player) : window::ListCell{};
            line += (shown > 1 ? "|" : "") +
                    (cell.isPicture ? std::to_string(cell.picture) : cell.text.ToUtf8());
        }
        return 0;
    });
    log_->Line(line);
}

void RoomFrame::SetFriendStore(panel::LocalFriendStore* store) {
    friends_ = store;
    if (actions_) {
        actions_->SetFriendStore(store);
    }
    RefreshFriendMarks(true);
}

void RoomFrame::RefreshFriendMarks(bool again) {
    if (!friends_ || !link_) {
        return;
    }
    if (again) {
        marked_.clear();
    }
    // The keys are taken under the room's lock; the lobby's store is asked outside it.
    std::vector<PlayerKey> unknown = link_->WithModel([&](const RoomModel& model) {
        std::vector<PlayerKey> keys;
        for (PlayerKey key : model.Order()) {
            if (!marked_.count(key)) {
                keys.push_back(key);
            }
        }
        return keys;
    });
    bool changed = false;
    for (PlayerKey key : unknown) {
        marked_.insert(key);
        const auto id = static_cast<std::int64_t>(key);
        const std::int8_t mark = friends_->IsBlocked(id) ? -1 : friends_->IsFriend(id) ? 1 : 0;
        if (mark != 0 || again) {
            link_->SetFriendMark(key, mark);
            changed = changed || mark != 0;
        }
    }
    if (changed && column_ && column_->List()) {
        column_->List()->ModelChanged();
    }
}

void RoomFrame::OnPlayerClick(int kind, PlayerKey key) {
    if (kind == elements::kClickLeft && log_ && log_->Enabled()) {
        log_->Line("SELECT: player=" + std::to_string(KeyId(key)));
    }
    if (kind == elements::kClickLeft) {
        ShowPlayerInfo(key);
    } else if (kind == elements::kClickDouble) {
        LocatePlayer(key);
    } else if (kind == elements::kClickRight) {
        ShowCard(key);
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
    const Place place = link_->WithModel([&](const RoomModel& model) {
        Place p;
        if (const PlayerEntry* player = model.FindPlayer(key)) {
            p = {true, player->heldTable, player->heldSeat, player->record.nickname};
        }
        return p;
    });
    if (!place.found) {
        return;
    }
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
    const platform::WindowHandle handle = Handle();
    auto* root = dynamic_cast<engine::RootWindow*>(GetRoot());
    if (!root) {
        return;
    }
    // The menu runs a loop of its own: it is shown from the main loop, outside the lock.
    platform::module_work::PostTask([handle, root] {
        if (!platform::IsWindow(handle) || engine::FindRootWindow(handle) != root) {
            return;
        }
        const platform::PopupMenu menu{{
            {elements::Gbk("游戏商城"), kMenuShop, false, false, {}},
            {elements::Gbk("负分清零"), kMenuClearScore, false, false, {}},
            {},
            {elements::Gbk("房间设置"), kMenuRoomSetup, true, false, {}},
            {elements::Gbk("创建快捷方式"), kMenuShortcut, false, false, {}},
            {},
            {elements::Gbk("最小化游戏房间"), kMenuMinimise, true, false, {}},
            {elements::Gbk("关闭游戏房间"), kMenuCloseRoom, true, false, {}},
        }};
        const int command = platform::TrackPopupMenu(menu, handle, platform::CursorPosition());
        if (!platform::IsWindow(handle) || engine::FindRootWindow(handle) != root) {
            return;
        }
        if (command == kMenuMinimise) {
            panel::SendPanelEvent(platform::Parent(handle), handle, panel::kRoomMinimise);
        } else if (command == kMenuCloseRoom) {
            platform::PostMessage(handle, platform::kMessageClose);
        } else if (command == kMenuRoomSetup) {
            // The panel is the window's: it opens under the window's lock.
            platform::PostMessage(handle, kRoomMenuMessage, static_cast<std::uintptr_t>(command));
        }
    });
}

void RoomFrame::OnRoomMenuItem(std::uintptr_t item) {
    if (item == kMenuRoomSetup) {
        OpenDeskRule();
    }
}

void RoomFrame::OpenDeskRule() {
    if (!deskRule_) {
        return;
    }
    deskRule_->MoveTo(100, 100);
    deskRule_->Load(deskRuleRecord_);
    if (log_ && log_->Enabled()) {
        // Where the panel's switches, boxes and buttons are (window coordinates), for tools.
        auto at = [](const engine::Element* e) {
            return std::to_string(e->AbsoluteX() + e->Width() / 2) + "," +
                   std::to_string(e->AbsoluteY() + e->Height() / 2);
        };
        using Limit = dialogs::DeskRulePanel::Limit;
        char flags[8];
        std::snprintf(flags, sizeof flags, "0x%02X", unsigned{deskRuleRecord_[0]});
        log_->Line(std::string("DESK-RULE-PANEL: flags=") + flags + " lock=" +
                   at(deskRule_->LockSwitch()) + " rate=" + at(deskRule_->Switch(Limit::kRate)) +
                   " rate-box=" + at(deskRule_->Box(Limit::kRate)) +
                   " min-score=" + at(deskRule_->Switch(Limit::kMinScore)) +
                   " min-score-box=" + at(deskRule_->Box(Limit::kMinScore)) +
                   " max-score=" + at(deskRule_->Switch(Limit::kMaxScore)) +
                   " max-score-box=" + at(deskRule_->Box(Limit::kMaxScore)) +
                   " password=" + at(deskRule_->PasswordBox()) +
                   " ok=" + at(deskRule_->FindButton()) + " close=" + at(deskRule_->CloseButton()));
    }
}

void RoomFrame::SendDeskRule() {
    if (!deskRule_ || !link_) {
        return;
    }
    deskRuleRecord_ = deskRule_->Fill();
    const DeskRule rule = dialogs::DeskRuleOf(deskRuleRecord_);
    const bool sent = link_->SendDeskRule(rule);
    if (!sent) {
        Tip("您已经与服务器失去连接，请重新进入房间！");
    }
    if (log_ && log_->Enabled()) {
        // What the rule asks for; the table password itself stays out of the log.
        char flags[8];
        std::snprintf(flags, sizeof flags, "0x%02X", unsigned{rule.flags});
        log_->Line(std::string("DESK-RULE: flags=") + flags +
                   " password=" + (rule.password.empty() ? "none" : "set") +
                   " rate=" + std::to_string(rule.disconnectRate) +
                   " min-score=" + std::to_string(rule.minScore) +
                   " max-score=" + std::to_string(rule.maxScore) + (sent ? " sent" : " not sent"));
    }
}

void RoomFrame::ShowPlayerInfo(PlayerKey player) {
    if (!playerInfo_ || !link_) {
        return;
    }
    const std::optional<PlayerRecord> record =
        link_->WithModel([&](const RoomModel& model) -> std::optional<PlayerRecord> {
            const PlayerEntry* entry = model.FindPlayer(player);
            return entry ? std::optional<PlayerRecord>(entry->record) : std::nullopt;
        });
    if (!record) {
        return;
    }
    const std::string avatar =
        tableView_ ? tableView_->AvatarName(record->face, record->sex) : std::string();
    playerInfo_->ShowPlayer(*record, avatar);
    if (log_ && log_->Enabled()) {
        // What the panel shows, one line, for support and tools.
        const dialogs::PlayerInfoText text = dialogs::PlayerInformation(*record);
        std::string shown = text.first + "\n" + text.second;
        for (std::size_t at = shown.find("\n\n"); at != std::string::npos;
             at = shown.find("\n\n", at)) {
            shown.replace(at, 2, " | ");
        }
        for (char& c : shown) {
            c = c == '\n' ? ' ' : c;
        }
        log_->Line("PLAYER-INFO: player=" + std::to_string(KeyId(player)) +
                   " at=" + std::to_string(playerInfo_->AbsoluteX()) + "," +
                   std::to_string(playerInfo_->AbsoluteY()) + " text=" + shown);
    }
}

// ---------------------------------------------------------------- console

void RoomFrame::RunConsoleCommand() {
    if (!consoleWindow_ || !console_) {
        return;
    }
    std::string text = platform::EditText(consoleWindow_);
    if (text.size() > 1024) {
        text.resize(1024);
    }
    const RoomConsole::Result result = console_->Run(platform::GbkToUtf8(text));
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    for (const std::string& line : result.output) {
        ShowLine(ConsoleOutput(line, local));
    }
    if (result.ran) {
        platform::EditSetText(consoleWindow_, "");
    }
}

void RoomFrame::HideConsole() {
    if (consoleWindow_) {
        platform::ShowWindow(consoleWindow_, platform::ShowMode::Hide);
    }
    if (link_) {
        link_->SetConsoleVisible(false);
    }
}

bool RoomFrame::ToggleTextConsole() {
    if (!log_) {
        return false;
    }
    if (log_->HasEcho()) {
        log_->SetEcho({});
        return false;
    }
    // The text console of this system is the program's standard error.
    log_->SetEcho([](std::string_view line) { std::cerr << line << "\r\n"; });
    return true;
}

void RoomFrame::ToggleDebug() {
    if (!debugWindow_) {
        return;
    }
    const bool shown = platform::IsVisible(debugWindow_);
    platform::ShowWindow(debugWindow_, shown ? platform::ShowMode::Hide : platform::ShowMode::Show);
    platform::EditSetText(debugWindow_, "");
    if (game_) {
        game_->SetDebugMode(!shown);
    }
}

void RoomFrame::ClearChat() {
    if (column_ && column_->History()) {
        column_->History()->Clear();
    }
}

void RoomFrame::Locate(std::uint16_t table, std::uint8_t seat) {
    if (tableView_) {
        tableView_->Locate(table, seat);
    }
    if (log_ && log_->Enabled()) {
        log_->Line("LOCATE: table=" + std::to_string(table) + " seat=" + std::to_string(seat));
    }
}

// ---------------------------------------------------------------- player actions and bank

void RoomFrame::BuildActions() {
    actionsPort_ = std::make_unique<FrameActionsPort>(*this, *link_, events_);
    actions_ = std::make_unique<actions::RoomActions>(*actionsPort_, friends_, props_);
    bankSender_ = std::make_unique<bank::LinkBankSender>(*link_);
    bankSession_ = std::make_unique<bank::BankSession>(*bankSender_);
}

void RoomFrame::BuildBank() {
    auto card = std::make_unique<controls::PopupMenu>();
    if (card->CreateFromAnimation("FastMenu", "Common.MenuFrameBack", 0, 1, 0, 0, this) ||
        card->Create("FastMenu", 160, 40, this)) {
        card_ = AddChild(std::move(card), 0, 0);
        card_->Build();
        card_->Show(false);
    }
    auto box = std::make_unique<dialogs::TablePasswordBox>();
    if (box->CreateFromAnimation("UnlockBox", "Common.Peltic", 0, 9, 222, 100, this)) {
        passwordBox_ = AddChild(std::move(box), 0, 0);
        passwordBox_->Build();
    }
    auto speaker = std::make_unique<dialogs::SpeakerPanel>();
    if (speaker->CreateFromAnimation("SpeakPanel", "Common.Peltic", 0, 9, 400, 170, this)) {
        speaker_ = AddChild(std::move(speaker), 0, 0);
        speaker_->Build();
    }
    auto seats = std::make_unique<dialogs::FindSeatPanel>();
    if (seats->CreateFromAnimation("uiFindSeat", "Common.FindSeatPanel", 0, 1, 0, 0, this) ||
        seats->CreateFromAnimation("uiFindSeat", "Common.Peltic", 0, 9, 260, 180, this)) {
        findSeat_ = AddChild(std::move(seats), 100, 100);
        findSeat_->Build();
        findSeat_->Show(false); // until the join button opens it
    }
    auto rule = std::make_unique<dialogs::DeskRulePanel>();
    if (rule->CreateFromAnimation("uiDeskRule", "Common.DeskRulePanel", 0, 1, 0, 0, this) ||
        rule->CreateFromAnimation("uiDeskRule", "Common.Peltic", 0, 9, kDeskRuleWidth,
                                  kDeskRuleHeight, this)) {
        deskRule_ = AddChild(std::move(rule), 100, 100);
        deskRule_->Build();
        deskRule_->Show(false); // until the setup button or the room menu opens it
    }
    auto info = std::make_unique<dialogs::PlayerInfoPanel>();
    if (info->Create("FastMenu", dialogs::PlayerInfoPanel::kWidth,
                     dialogs::PlayerInfoPanel::kHeight, this)) {
        playerInfo_ = AddChild(std::move(info), 0, 0);
        playerInfo_->Build();
    }
    auto find = std::make_unique<dialogs::FindUserPanel>();
    if (find->CreateFromAnimation("uiFindUser", "Common.FindUserPanel", 0, 1, 0, 0, this) ||
        find->CreateFromAnimation("uiFindUser", "Common.Peltic", 0, 9, 260, 180, this)) {
        findUser_ = AddChild(std::move(find), 0, 0);
        findUser_->Build();
    }
    invitations_ = std::make_unique<elements::InvitationPopups>(*this, this);
    queueHint_ = std::make_unique<elements::QueueHint>();
    if (!queueHint_->Build(*this, this, tableArea_, log_.get())) {
        queueHint_.reset();
    }
    // The keyboard's picture is the module's own; without it there is no bank window.
    if (!engine::HasResource(engine::ResourceKind::Texture, "VirtualKeyboard") &&
        !engine::AddModuleResource(engine::ResourceKind::Texture, "VirtualKeyboard", "PNG", 126)) {
        if (log_) {
            log_->Line("添加 ResType_Texture 资源 VirtualKeyboard(IDR_PNG_VIRTUALKEYBOARD) 失败");
        }
        return;
    }
    auto window = std::make_unique<bank::BankWindow>(*bankSession_);
    if (!window->Create("BankWindow", bank::BankWindow::kWidth, bank::BankWindow::kHeight, this)) {
        return;
    }
    window->SetDraggable(true);
    bank_ = AddChild(std::move(window), 40, 90);
    bank_->Build();
    bank_->Show(false);
}

void RoomFrame::ShowBank() {
    if (!bank_ || bank_->IsVisible()) {
        return;
    }
    bank_->Show(true);
    bank_->BringToFront();
    if (log_ && log_->Enabled()) {
        // Where the bank's targets are (window coordinates), for support and tools.
        auto at = [](const engine::Element* e) {
            return std::to_string(e->AbsoluteX() + e->Width() / 2) + "," +
                   std::to_string(e->AbsoluteY() + e->Height() / 2);
        };
        log_->Line("BANK-LAYOUT: origin=" + std::to_string(bank_->AbsoluteX()) + "," +
                   std::to_string(bank_->AbsoluteY()) +
                   " deposit-tab=" + at(bank_->Tab(bank::BankPage::kDeposit)) +
                   " fetch-tab=" + at(bank_->Tab(bank::BankPage::kFetch)) +
                   " deposit-amount=" + at(bank_->DepositAmount()) +
                   " deposit-submit=" + at(bank_->Submit(bank::BankPage::kDeposit)) +
                   " fetch-amount=" + at(bank_->FetchAmount()) +
                   " fetch-password=" + at(bank_->FetchPassword()) +
                   " fetch-submit=" + at(bank_->Submit(bank::BankPage::kFetch)) +
                   " continue=" + at(bank_->ContinueButton()) +
                   " password-tab=" + at(bank_->Tab(bank::BankPage::kPassword)) +
                   " new-password=" + at(bank_->NewPassword()) +
                   " new-password-again=" + at(bank_->NewPasswordAgain()) +
                   " password-submit=" + at(bank_->Submit(bank::BankPage::kPassword)));
    }
}

void RoomFrame::ShowCard(PlayerKey player) {
    if (!card_ || !actions_) {
        return;
    }
    const std::vector<actions::CardLine> lines = actions_->CardFor(player);
    if (lines.empty()) {
        return;
    }
    cardPlayer_ = player;
    dialogs::FillCardMenu(*card_, lines);
    engine::ElementPoint at{Width() / 2, Height() / 2};
    if (GetRoot()) {
        at = GetRoot()->LastMousePosition();
    }
    card_->ShowAt(at.x, at.y, {0, 0, Width(), Height()});
    if (log_ && log_->Enabled()) {
        // Where the card's items are (window coordinates), for support and tools.
        std::string line = "CARD-MENU: player=" + std::to_string(KeyId(player));
        for (std::size_t i = 0; i < card_->ItemCount(); ++i) {
            const engine::Label* item = card_->Item(i);
            if (item->TakesInput()) {
                line += " item" + std::to_string(lines[i].id) + "=" +
                        std::to_string(item->AbsoluteX() + 20) + "," +
                        std::to_string(item->AbsoluteY() + item->Height() / 2);
            }
        }
        log_->Line(line);
    }
}

bool RoomFrame::ApplyActionEvent(const RoomEvent& event) {
    if (!actions_) {
        return false;
    }
    if (const auto* entered = std::get_if<RoomEnteredEvent>(&event)) {
        (void)entered;
        actions_->SetOwn(MakePlayerKey(link_->ownArea(), link_->ownId()));
        const auto propsFile = props::ReadPropsFile();
        if (propsFile) {
            if (auto catalogue = props::ParsePropsCatalogue(*propsFile)) {
                actions_->SetCatalogue(std::move(*catalogue));
            }
        } else if (log_) {
            log_->Line("Can't init item library!");
        }
        bankSession_->LoadLimits(propsFile);
        // A new room: nothing of the last one's invitations and queue hint is left.
        if (invitations_) {
            invitations_->CloseAll();
        }
        if (queueHint_) {
            queueHint_->Forget();
        }
    } else if (const auto* hint = std::get_if<TeamHintEvent>(&event)) {
        if (queueHint_) {
            const bool mayQueue = link_->WithModel([](const RoomModel& model) {
                const PlayerEntry* own = model.Own();
                return own && own->record.state == US_STAND &&
                       model.roomKind() == actions::kAutoSeatRoomKind;
            });
            queueHint_->OnMessage(hint->hint, mayQueue);
        }
    } else if (const auto* seat = std::get_if<SeatAnswerEvent>(&event)) {
        actions_->OnSeatAnswer(seat->result);
    } else if (std::holds_alternative<GameStartEvent>(event)) {
        actions_->OnGameStart();
    } else if (const auto* wealth = std::get_if<WealthEvent>(&event)) {
        props_.ApplyWealth(wealth->record);
    } else if (const auto* props = std::get_if<PlayerPropsEvent>(&event)) {
        props_.ApplyPlayerProps(props->props);
    } else if (const auto* counts = std::get_if<PlayerPropCountsEvent>(&event)) {
        props_.ApplyPlayerPropCounts(counts->counts);
    } else if (const auto* use = std::get_if<PropUseEvent>(&event)) {
        actions_->OnPropUseAnswer(use->answer);
    } else if (const auto* invitation = std::get_if<InvitationEvent>(&event)) {
        actions_->OnInvitation(invitation->invitation);
    } else if (const auto* answer = std::get_if<BankAnswerEvent>(&event)) {
        const bank::BankView view = bankSession_->OnAnswer(
            answer->messageId, answer->result, answer->wallet, answer->bank, answer->noPassword);
        if (bank_) {
            bank_->Apply(view);
        }
        if (log_ && log_->Enabled()) {
            log_->Line("BANK-ANSWER: id=" + std::to_string(answer->messageId) +
                       " result=" + std::to_string(answer->result) +
                       " wallet=" + std::to_string(bankSession_->balances().wallet) +
                       " bank=" + std::to_string(bankSession_->balances().bank) +
                       (view.message ? " message=" + *view.message : std::string()));
        }
    } else {
        return false;
    }
    if (std::holds_alternative<WealthEvent>(event) ||
        std::holds_alternative<PlayerPropsEvent>(event) ||
        std::holds_alternative<PlayerPropCountsEvent>(event) ||
        std::holds_alternative<PropUseEvent>(event)) {
        RefreshItemBar();
    }
    return true;
}

bool RoomFrame::OnPanelButton(engine::Element* sender, std::uintptr_t value) {
    if (!actions_) {
        return false;
    }
    if (queueHint_ && queueHint_->Raised(sender)) {
        if (value == 1) {
            actions_->AutoQueue();
        }
        return true;
    }
    const std::optional<std::uint16_t> table =
        invitations_ ? invitations_->TableOf(sender) : std::nullopt;
    if (!table) {
        return false;
    }
    // 1 and 4 (close, decline) only close the pop-up, which it has done itself.
    if (value == static_cast<std::uintptr_t>(dialogs::InvitationButton::kLocate)) {
        actions_->InvitationLocate(*table);
    } else if (value == static_cast<std::uintptr_t>(dialogs::InvitationButton::kSitDown)) {
        actions_->InvitationJoin(*table);
    }
    if (log_ && log_->Enabled()) {
        log_->Line("INVITATION-BUTTON: table=" + std::to_string(*table) +
                   " value=" + std::to_string(value));
    }
    return true;
}

void RoomFrame::RefreshItemBar() {
    props::ItemBarElement* bar = column_ ? column_->Items() : nullptr;
    if (!bar) {
        return;
    }
    const props::PropsRecord* own = props_.Own();
    bar->Refresh(own);
    if (!log_ || !log_->Enabled()) {
        return;
    }
    // What the bar shows and where its cases are (window coordinates), for support and tools.
    std::string line = "ITEM-BAR: gold=" + std::to_string(own ? own->gold : 0) +
                       " charm=" + std::to_string(own ? own->charm : 0);
    for (std::size_t i = 0; i < props::kItemCases; ++i) {
        const std::int32_t prop = bar->PropIn(i);
        if (prop == 0) {
            continue;
        }
        const engine::Element* item = bar->Case(i);
        line += " prop" + std::to_string(prop) + "=" +
                std::to_string(item->AbsoluteX() + item->Width() / 2) + "," +
                std::to_string(item->AbsoluteY() + item->Height() / 2) + " count" +
                std::to_string(prop) + "=" + std::to_string(props_.Count(props_.own(), prop));
    }
    log_->Line(line);
}

void RoomFrame::UseFromItemBar(std::int32_t prop) {
    if (!actions_) {
        return;
    }
    switch (prop) {
    case actions::kPropScoreReset:
        actions_->ScoreReset();
        return;
    case actions::kPropSpeaker:
        actions_->SpeakerCount();
        return;
    case actions::kPropRose:
    case actions::kPropDiamond: {
        // A gift goes to the player chosen in the player list.
        const PlayerKey chosen =
            column_ && column_->List() ? column_->List()->Selected() : PlayerKey{0};
        if (chosen == 0 || chosen == props_.own()) {
            actionsPort_->NoticeBox("请先在玩家列表中选中要赠送的玩家！");
            return;
        }
        actions_->Give(prop, chosen);
        return;
    }
    default:
        actions_->UseProp(prop, 1, "");
        return;
    }
}

// ---------------------------------------------------------------- the actions' window half

void FrameActionsPort::SystemTip(std::string_view utf8) {
    frame_.ShowLine(room::SystemTip(utf8));
}

void FrameActionsPort::ColouredTip(std::uint32_t argb, std::string_view utf8) {
    frame_.ShowLine(room::ColouredTip(argb, utf8));
}

void FrameActionsPort::NoticeBox(std::string_view utf8) {
    ShowNotice(frame_.notice_, frame_.tableArea_, platform::Utf8ToGbk(utf8), kNoticeSeconds, false);
}

void FrameActionsPort::OpenPasswordBox(std::uint16_t table, std::uint8_t seat) {
    if (frame_.passwordBox_) {
        frame_.passwordBox_->MoveTo((frame_.Width() - frame_.passwordBox_->Width()) / 2,
                                    (frame_.Height() - frame_.passwordBox_->Height()) / 2);
        frame_.passwordBox_->Open(table, seat);
    }
}

void FrameActionsPort::LocateSeat(std::uint16_t table, std::uint8_t seat) {
    frame_.Locate(table, seat);
}

void FrameActionsPort::SelectPlayer(PlayerKey player) {
    if (frame_.column_ && frame_.column_->List()) {
        frame_.column_->List()->Select(player);
        frame_.column_->List()->ShowPlayer(player);
    }
}

void FrameActionsPort::OpenFindUserPanel() {
    if (dialogs::FindUserPanel* panel = frame_.findUser_) {
        panel->MoveTo((frame_.Width() - panel->Width()) / 2,
                      (frame_.Height() - panel->Height()) / 2);
        panel->Open();
        if (frame_.log_ && frame_.log_->Enabled()) {
            // Where the panel's targets are (window coordinates), for support and tools.
            auto at = [](const engine::Element* e) {
                return std::to_string(e->AbsoluteX() + e->Width() / 2) + "," +
                       std::to_string(e->AbsoluteY() + e->Height() / 2);
            };
            frame_.log_->Line("FIND-USER-PANEL: box=" + at(panel->Box()) +
                              " find=" + at(panel->FindButton()));
        }
    }
}

void FrameActionsPort::ShowPlayerInformation(PlayerKey player) {
    frame_.ShowPlayerInfo(player);
}

void FrameActionsPort::FindUserTip(std::string_view utf8) {
    if (frame_.findUser_) {
        frame_.findUser_->ShowTip(platform::GbkText::FromUtf8(utf8));
    }
    if (frame_.log_ && frame_.log_->Enabled()) {
        frame_.log_->Line("FIND-USER: tip=" + std::string(utf8));
    }
}

void FrameActionsPort::ShowSpeakerPanel(std::string_view utf8) {
    dialogs::SpeakerPanel* panel = frame_.speaker_;
    if (!panel) {
        return;
    }
    panel->ShowText(platform::GbkText::FromUtf8(utf8), frame_.tableArea_);
    if (frame_.log_ && frame_.log_->Enabled() && panel->IsVisible()) {
        // What the panel says and where its targets are (window coordinates), for tools.
        auto at = [](const engine::Element* e) {
            return std::to_string(e->AbsoluteX() + e->Width() / 2) + "," +
                   std::to_string(e->AbsoluteY() + e->Height() / 2);
        };
        frame_.log_->Line("SPEAKER-PANEL: box=" + at(panel->Box()) +
                          " send=" + at(panel->SendButton()) + " text=" + std::string(utf8));
    }
}

bool FrameActionsPort::InvitationOpenFrom(PlayerKey sender) {
    return frame_.invitations_ && frame_.invitations_->OpenFrom(sender);
}

void FrameActionsPort::ShowInvitation(PlayerKey sender, std::uint16_t table,
                                      std::string_view utf8) {
    dialogs::NoticeBox* popup =
        frame_.invitations_
            ? frame_.invitations_->Show(sender, table, platform::GbkText::FromUtf8(utf8),
                                        frame_.tableArea_)
            : nullptr;
    if (!popup || !frame_.log_ || !frame_.log_->Enabled()) {
        return;
    }
    // Who invites and where the pop-up's buttons are (window coordinates), for tools.
    auto at = [popup](dialogs::InvitationButton which) {
        const engine::Element* e = popup->Button(which);
        return std::to_string(e->AbsoluteX() + e->Width() / 2) + "," +
               std::to_string(e->AbsoluteY() + e->Height() / 2);
    };
    frame_.log_->Line("INVITATION: from=" + std::to_string(KeyId(sender)) + " table=" +
                      std::to_string(table) + " locate=" + at(dialogs::InvitationButton::kLocate) +
                      " sit=" + at(dialogs::InvitationButton::kSitDown) + " decline=" +
                      at(dialogs::InvitationButton::kDecline) + " text=" + std::string(utf8));
}

void FrameActionsPort::CloseInvitations() {
    if (frame_.invitations_) {
        frame_.invitations_->CloseAll();
    }
}

void FrameActionsPort::PlaySound(const char* name) {
    sounds_.Play(name, frame_.log_.get());
}

void FrameActionsPort::RedrawPlayer(PlayerKey player) {
    if (frame_.column_ && frame_.column_->List()) {
        frame_.column_->List()->ModelChanged();
    }
    if (frame_.log_ && frame_.log_->Enabled() && frame_.link_) {
        // The mark the list now draws for the player, for support and tools.
        const int mark = frame_.link_->WithModel([&](const RoomModel& model) {
            const PlayerEntry* entry = model.FindPlayer(player);
            return entry ? int{entry->friendMark} : 0;
        });
        frame_.log_->Line("PLAYER-MARK: player=" + std::to_string(KeyId(player)) +
                          " key=" + std::to_string(static_cast<std::int64_t>(player)) +
                          " mark=" + std::to_string(mark));
    }
}

} // namespace room::module
