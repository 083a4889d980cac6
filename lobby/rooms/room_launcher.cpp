/*
 * Keeps the room tabs. The first tab is the lobby itself, with no room; every other tab holds a
 * room panel object created from a room module, its window, its game id as key and its room id.
 * EnterRoom either starts a game directly or calls OpenRoom, which reuses the tab of the same game
 * or creates, fills and selects a new room. SelectTab shows only the selected room and tells the
 * host whether the game tree shows. CloseRoom, CloseAllRooms and UnloadAll remove only tabs that
 * have a room, so the lobby tab is never removed.
 */
#include "lobby/rooms/room_launcher.h"

#include "lobby/rooms/direct_start.h"
#include "lobby/rooms/tab_caption.h"

#include <cstring>

namespace lobby::rooms {
namespace {

platform::GbkText Gbk(const char* utf8) {
    return platform::GbkText::FromUtf8(utf8);
}

template <std::size_t N> std::string Field(const char (&field)[N]) {
    return std::string(field, strnlen(field, N));
}

// "<before><game caption><after>": a message about one game.
platform::GbkText AboutGame(const char* before_utf8, const platform::GbkText& caption,
                            const char* after_utf8) {
    return platform::GbkText::FromBytes(Gbk(before_utf8).Bytes() + caption.Bytes() +
                                        Gbk(after_utf8).Bytes());
}

// The text a room shows when it may not close or change because the player is seated.
platform::GbkText SeatedText() {
    return Gbk("你正坐在座位上，如果一定要退出房间，请先站起来。");
}

} // namespace

RoomLauncher::RoomLauncher(RoomHost& host, std::string panelsFolder)
    : host_(host), modules_(std::move(panelsFolder)) {
    RoomTab lobby;
    lobby.caption = platform::GbkText::FromUtf8("游戏大厅");
    lobby.selected = true;
    tabs_.push_back(lobby);
}

RoomLauncher::~RoomLauncher() {
    UnloadAll();
}

// Only tabs with a room match, so the lobby tab is never returned.
RoomTab* RoomLauncher::TabOfKey(std::int32_t key) {
    for (RoomTab& tab : tabs_) {
        if (tab.room && tab.key == key) {
            return &tab;
        }
    }
    return nullptr;
}

// A null window never matches, even against a tab whose window is null.
RoomTab* RoomLauncher::TabOfWindow(platform::WindowHandle window) {
    for (RoomTab& tab : tabs_) {
        if (tab.room && window && tab.window == window) {
            return &tab;
        }
    }
    return nullptr;
}

// A direct start makes no tab. Each path shows its own failure message and returns whether it
// succeeded.
bool RoomLauncher::EnterRoom(const panel::RoomEntryRecord& record) {
    const platform::GbkText caption = platform::GbkText::FromField(record.game_caption);
    if (IsDirectStart(record)) {
        bool started = StartGameDirectly(host_.ProgramFolder(), record, host_.LoginRecord());
        if (!started) {
            host_.ShowMessage(AboutGame("启动 ", caption, " 游戏失败!"));
        }
        return started;
    }
    bool opened = OpenRoom(record);
    if (!opened) {
        host_.ShowMessage(AboutGame("进入 ", caption, " 游戏的房间失败!"));
    }
    return opened;
}

bool RoomLauncher::OpenRoom(const panel::RoomEntryRecord& record) {
    // MayClose returning non-zero means the room may change. In either case the tab is selected
    // and true is returned, so EnterRoom shows no failure message when a seated player keeps the
    // room.
    if (RoomTab* tab = TabOfKey(record.game_id)) {
        // Another room of the same game replaces the first in the same window, but only
        // when the first may change: a seated player keeps the room.
        if (tab->room->MayClose(SeatedText().Bytes().c_str()) != 0) {
            tab->room->SetLoginRecord(host_.LoginRecord());
            tab->room->SetRoomInfo(&record);
            tab->room_id = record.room_id;
        }
        SelectTab(record.game_id);
        return true;
    }
    // The count includes the lobby tab. This returns true because the limit message has already
    // been shown, and EnterRoom would otherwise add a failure message.
    if (tabs_.size() >= kMaxTabs) {
        host_.ShowMessage(platform::GbkText::FromUtf8(
            "超出进入房间最大数，请先关掉已经打开的房间，再进入新房间。"));
        return true;
    }
    const platform::GbkText caption = platform::GbkText::FromField(record.game_caption);
    // A game id of 0 would share the lobby tab's key in SelectTab and TabOfKey.
    if (record.game_id == 0 || caption.Empty()) {
        return false;
    }
    RoomModule* module = modules_.Get(Field(record.room_module));
    if (!module) {
        return false;
    }
    auto* room = static_cast<panel::RoomPanelObject*>(module->CreateObject());
    if (!room) {
        return false;
    }
    std::string folder = host_.ProgramFolder();
    platform::WindowHandle window = room->CreatePanelWindow(Gbk("游戏房间").Bytes().c_str(),
                                                            host_.MainWindow(), 0, folder.c_str());
    // The room object is destroyed when its window could not be made, so a failed open leaves
    // nothing behind.
    if (!window) {
        room->Destroy();
        return false;
    }
    room->SetFriendStore(host_.FriendStore());
    room->SetLoginRecord(host_.LoginRecord());
    room->SetRoomInfo(&record);
    // Pages 0 and 1 come from the host.
    room->SetContent(0, host_.RoomPage(0).c_str());
    room->SetContent(1, host_.RoomPage(1).c_str());
    RoomTab tab;
    tab.key = record.game_id;
    tab.room_id = record.room_id;
    tab.caption = CutTabCaption(caption);
    tab.room = room;
    tab.window = window;
    tabs_.push_back(tab);
    SelectTab(record.game_id);
    return true;
}

// Every tab whose key equals key is selected and every other tab is deselected; each room is shown
// or hidden to match. With key 0 the lobby tab is selected, matched stays false and the game tree
// is shown; with a room's key, matched becomes true and the tree is hidden.
bool RoomLauncher::SelectTab(std::int32_t key) {
    bool matched = false;
    for (RoomTab& tab : tabs_) {
        tab.selected = tab.key == key;
        matched = matched || (tab.selected && key != 0);
        if (tab.room) {
            tab.room->Show(tab.selected ? 1 : 0);
        }
    }
    host_.ShowGameTree(!matched);
    host_.TabsChanged();
    return matched;
}

// The tab is erased before Destroy runs, so the list no longer holds the room pointer while the
// room is being destroyed.
void RoomLauncher::RemoveTab(std::size_t index) {
    panel::RoomPanelObject* room = tabs_[index].room;
    tabs_.erase(tabs_.begin() + static_cast<std::ptrdiff_t>(index));
    if (room) {
        room->Destroy();
    }
}

// previousKey ends as the key of the last room tab before the one being closed, or -1 when there
// is none. With tabs lobby, A and B, closing B selects A. Closing A leaves B selected if it was;
// if A was the selected tab, nothing is selected and the lobby is chosen. Returns 1 when closed
// and 0 when not found or refused.
int RoomLauncher::CloseRoom(platform::WindowHandle roomWindow) {
    std::size_t index = 0;
    std::int32_t previousKey = -1;
    for (; index < tabs_.size(); ++index) {
        if (tabs_[index].room && tabs_[index].window == roomWindow) {
            break;
        }
        if (tabs_[index].room) {
            previousKey = tabs_[index].key;
        }
    }
    if (index == tabs_.size()) {
        return 0;
    }
    if (tabs_[index].room->MayClose(SeatedText().Bytes().c_str()) == 0) {
        return 0;
    }
    std::int32_t roomId = tabs_[index].room_id;
    RemoveTab(index);
    // The room the tab held loses one player from its online count.
    host_.ChangeOnlineCount(roomId, -1);
    if (previousKey >= 0) {
        SelectTab(previousKey);
    }
    bool anySelected = false;
    for (const RoomTab& tab : tabs_) {
        anySelected = anySelected || tab.selected;
    }
    if (!anySelected) {
        SelectTab(0);
    }
    host_.TabsChanged();
    return 1;
}

// With only the lobby tab there is nothing to close. true means a close was attempted, even when
// the room refused.
bool RoomLauncher::CloseSelectedRoom() {
    if (tabs_.size() <= 1) {
        return false;
    }
    for (const RoomTab& tab : tabs_) {
        if (tab.selected && tab.room) {
            CloseRoom(tab.window);
            return true;
        }
    }
    return false;
}

void RoomLauncher::CloseAllRooms() {
    // Walking backwards keeps the lower indices valid while tabs are erased.
    for (std::size_t i = tabs_.size(); i-- > 0;) {
        if (tabs_[i].room) {
            RemoveTab(i);
        }
    }
    host_.TabsChanged();
}

// Every room is asked, even after one refuses, and the refusal text is empty.
bool RoomLauncher::RoomsMayClose() {
    bool all = true;
    for (RoomTab& tab : tabs_) {
        if (tab.room && tab.room->MayClose("") == 0) {
            all = false;
        }
    }
    return all;
}

std::intptr_t RoomLauncher::OnRoomEvent(platform::WindowHandle window,
                                        const panel::PanelEvent& event) {
    RoomTab* tab = TabOfWindow(window);
    if (!tab) {
        return panel::kPanelEventUnknownWindow;
    }
    switch (event.kind) {
    case panel::kRoomClosedByUser:
        // The close runs later, outside this room's own event call, because CloseRoom destroys the
        // room.
        host_.Defer([this, window] { CloseRoom(window); });
        break;
    case panel::kRoomEntered:
        // first is the room being left, 0 when there is none; second is the room entered.
        if (event.first != 0) {
            host_.ChangeOnlineCount(event.first, -1);
        }
        host_.ChangeOnlineCount(static_cast<std::int32_t>(event.second), +1);
        // The tab now holds the room it entered, and its close lowers that room's count.
        tab->room_id = static_cast<std::int32_t>(event.second);
        break;
    case panel::kRoomHelp:
        if (event.first > 0 && event.second != 0) {
            // second carries a pointer to the keyword and first its largest length, which strnlen
            // respects.
            const char* keyword = reinterpret_cast<const char*>(event.second);
            std::string text(keyword, strnlen(keyword, static_cast<std::size_t>(event.first)));
            if (!text.empty()) {
                host_.OpenHelpPage(text);
            }
        }
        break;
    case panel::kRoomMinimise:
        SelectTab(0);
        break;
    case panel::kRoomPlayerCount:
        host_.SetOnlineCount(event.first, static_cast<std::int32_t>(event.second));
        break;
    case panel::kRoomVersionRejected:
        host_.ForgetGameCheck(event.first);
        break;
    default:
        break;
    }
    return 0;
}

// The rectangle is stored in area_ and every open room is moved to fill it.
void RoomLauncher::PlaceRooms(const platform::Rect& rect) {
    area_ = rect;
    for (RoomTab& tab : tabs_) {
        if (tab.room) {
            tab.room->Move(rect.left, rect.top, rect.Width(), rect.Height());
        }
    }
}

// All rooms are destroyed before the modules that created them are unloaded.
void RoomLauncher::UnloadAll() {
    for (std::size_t i = tabs_.size(); i-- > 0;) {
        if (tabs_[i].room) {
            RemoveTab(i);
        }
    }
    modules_.UnloadAll();
}

} // namespace lobby::rooms
