#pragma once

#include "lobby/rooms/room_module_table.h"
#include "panel/local_friend_store.h"
#include "panel/login_result_record.h"
#include "panel/panel_event.h"
#include "panel/room_entry_record.h"
#include "panel/room_panel_object.h"
#include "platform/text/gbk_text.h"
#include "platform/window/window.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace lobby::rooms {

// What the room launcher needs from the lobby's main frame.
class RoomHost {
  public:
    virtual ~RoomHost() = default;
    virtual platform::WindowHandle MainWindow() = 0;
    // Native, with a trailing '/'.
    virtual std::string ProgramFolder() = 0;
    // The lobby's copy of the login result; null before a login.
    virtual const panel::LoginResultRecord* LoginRecord() = 0;
    virtual panel::LocalFriendStore* FriendStore() = 0;
    // The settings' room pages: under the tables (0) and on the right (1).
    virtual std::string RoomPage(int part) = 0;
    // A text in the message panel (GBK).
    virtual void ShowMessage(const platform::GbkText& text) = 0;
    // Lobby command 5: the panel bar with the game tree shown (true) or hidden.
    virtual void ShowGameTree(bool show) = 0;
    // The online count of a room: changed by `delta`, or set.
    virtual void ChangeOnlineCount(std::int32_t roomId, std::int32_t delta) = 0;
    virtual void SetOnlineCount(std::int32_t roomId, std::int32_t count) = 0;
    virtual void OpenHelpPage(const std::string& keyword) = 0;
    // The room server rejected the client's version: the game's next entry checks again.
    virtual void ForgetGameCheck(std::int32_t gameId) = 0;
    // The tabs changed (added, removed, selected, captions): lay out the label bar again.
    virtual void TabsChanged() = 0;
    // Runs `task` once the current message has been handled: a room that asks to be
    // closed asks from inside its own window's handler, where it may not be destroyed.
    virtual void Defer(std::function<void()> task) = 0;
};

// One tab of the label bar. The lobby tab (key 0) has no room.
struct RoomTab {
    std::int32_t key = 0;      // the game id
    std::int32_t room_id = 0;  // the room the tab's window holds now
    platform::GbkText caption; // as shown (cut)
    panel::RoomPanelObject* room = nullptr;
    platform::WindowHandle window = nullptr;
    bool selected = false;
};

// Room tabs, one per game and at most five, and the room modules behind them.
class RoomLauncher {
  public:
    static constexpr std::size_t kMaxTabs = 6; // the lobby tab and five rooms

    RoomLauncher(RoomHost& host, std::string panelsFolder);
    ~RoomLauncher();
    RoomLauncher(const RoomLauncher&) = delete;
    RoomLauncher& operator=(const RoomLauncher&) = delete;

    // A double click on a room, after the game's version check let it through: a direct
    // start for "GameRun" games, otherwise a room tab; the failure messages are shown here.
    bool EnterRoom(const panel::RoomEntryRecord& record);
    bool OpenRoom(const panel::RoomEntryRecord& record);
    // Selects the tab of `key` (0: the lobby tab); true when a room tab was selected.
    bool SelectTab(std::int32_t key);
    // 0 when the room refuses to close.
    int CloseRoom(platform::WindowHandle roomWindow);
    // When a room tab is selected (and more than the lobby tab exists), closes that room.
    bool CloseSelectedRoom();
    void CloseAllRooms();
    bool RoomsMayClose();
    std::size_t TabCount() const { return tabs_.size(); }
    const std::vector<RoomTab>& tabs() const { return tabs_; }
    // A room window's panel event; kPanelEventUnknownWindow for a window that is no room.
    std::intptr_t OnRoomEvent(platform::WindowHandle window, const panel::PanelEvent& event);
    // Every room window goes to the main view's rectangle.
    void PlaceRooms(const platform::Rect& rect);
    // That rectangle, in the main window's client coordinates, as last placed.
    const platform::Rect& RoomArea() const { return area_; }
    // The lobby's end: every room destroyed, every room module unloaded.
    void UnloadAll();

  private:
    RoomTab* TabOfKey(std::int32_t key);
    RoomTab* TabOfWindow(platform::WindowHandle window);
    void RemoveTab(std::size_t index);

    RoomHost& host_;
    RoomModuleTable modules_;
    std::vector<RoomTab> tabs_;
    platform::Rect area_;
};

} // namespace lobby::rooms
