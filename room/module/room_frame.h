#pragma once

// The room window's main frame: it owns the room (its session: the link, its socket, the
// event queue and the room log) and every element of the window, lays them out, applies
// what the room reports, and tells the lobby what it must know.
//
// Threads: the network thread only queues events and posts the window a wake-up; the
// window's messages (main thread) and its frame loop take the window's lock, under which
// the frame reads the room's data through the link. Messages to the lobby are sent from a
// task of the main loop, outside the window's lock, so the lobby may destroy the room
// while answering one.

#include "engine/ui/element.h"
#include "network_link/link_library.h"
#include "panel/local_friend_store.h"
#include "panel/login_result_record.h"
#include "platform/window/window.h"
#include "room/actions/room_actions.h"
#include "room/bank/bank_session.h"
#include "room/core/room_console.h"
#include "room/core/room_entry.h"
#include "room/core/room_events.h"
#include "room/core/room_link.h"
#include "room/core/room_log.h"
#include "room/elements/room_data.h"
#include "room/module/console_windows.h"
#include "room/module/friend_marks.h"
#include "room/module/room_popups.h"
#include "room/module/start_button.h"
#include "room/module/wake_poster.h"
#include "room/props/props_records.h"
#include "room/session/room_session.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace room::dialogs {
class NoticeBox;
class ProgressPanel;
} // namespace room::dialogs
namespace room::elements {
class RightColumn;
class RoomToolBar;
class TableView;
class WebPagePanel;
} // namespace room::elements

namespace room::module {

class FrameActions;
class FrameActionsPort;

// What the panel object hands to the frame it creates.
struct RoomSetup {
    std::string program_folder;                 // with a trailing '/'
    network_link::LinkLibrary* links = nullptr; // null: the room cannot connect
};

inline constexpr std::uintptr_t kIdleTimer = 2;
inline constexpr std::uintptr_t kPlayTimeTimer = 1000;
inline constexpr unsigned kPlayTimePeriodMs = 10'800'000;

class RoomFrame : public engine::Element, private ConsoleWindows::Frame {
  public:
    explicit RoomFrame(RoomSetup setup);
    ~RoomFrame() override;

    // Panel operations (main thread, under the window's lock).
    void SetLogin(const panel::LoginResultRecord& login);
    void Enter(const RoomEntry& entry, int flags);
    void Reconnect(int flags);
    void SetFriendStore(panel::LocalFriendStore* store);
    void SetContent(int part, const std::string& address);
    bool MayClose(const std::string& gbkText);
    // The close request of the window (close command, closing notice, the exit button):
    // the lobby is told (kind 0) and decides.
    void RequestClose();

    bool OnCreate(int width, int height, const engine::CreationRecord& record) override;
    void OnSize(int width, int height) override;
    void OnParentSize(int width, int height) override;
    std::intptr_t OnNotify(engine::Element* sender, int code, std::uintptr_t wparam,
                           std::intptr_t lparam) override;
    std::intptr_t WindowMessage(std::uint32_t message, std::uintptr_t wparam,
                                std::intptr_t lparam) override;
    std::intptr_t OnWindowDestroy() override;

  private:
    platform::WindowHandle Handle() const;
    bool OpenSession();
    void BuildElements();
    void DrainEvents();
    void Apply(const RoomEvent& event);
    void Tip(const char* utf8);
    // The notice box with a text of the room's own, for its usual seconds.
    void Notice(const platform::GbkText& text);
    void NotifyLobby(std::int32_t kind, std::int32_t first, std::intptr_t second,
                     std::string keepAlive = {});
    void OnToolCommand(int command);
    void OnChatText(const std::string& gbk);
    void OnSeatClick(int code, std::uint32_t value);
    void OnPlayerClick(int kind, PlayerKey key);
    void LogSortedList(int column, int state);
    void LogLayout();
    // Friend and blocked marks of the players not looked up yet (all with `again`).
    void RefreshFriendMarks(bool again);
    void LocatePlayer(PlayerKey key);
    void ShowRoomMenu();
    void OnRoomMenuItem(std::uintptr_t item);
    void Progress(const ProgressEvent& progress);
    void StartGameClient(const GameStartEvent& start);

    // ConsoleWindows::Frame.
    void ShowLine(const ChatLine& line) override;
    void ClearChat() override;
    void Locate(std::uint16_t table, std::uint8_t seat) override;

    // The player actions, the bank and the props.
    friend class FrameActionsPort;
    void BuildActions();
    void BuildPopups();
    void FollowOwnState();
    void OnStartClick();

    RoomSetup setup_;
    // The window's half of the session's player actions; it outlives the session.
    std::unique_ptr<FrameActionsPort> actions_window_;
    std::unique_ptr<session::RoomSession> session_;
    // The session's link and log (null without a session).
    RoomLink* link_ = nullptr;
    RoomLog* log_ = nullptr;
    std::unique_ptr<elements::RoomData> data_;
    panel::LocalFriendStore* friends_ = nullptr;
    FriendMarks friend_marks_;
    std::shared_ptr<std::atomic<bool>> wake_pending_ = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<std::atomic<platform::WindowHandle>> handle_ =
        std::make_shared<std::atomic<platform::WindowHandle>>(nullptr);
    std::unique_ptr<ConsoleWindows> console_;
    bool close_requested_ = false;
    std::int32_t room_number_ = 0;

    elements::RoomToolBar* tool_bar_ = nullptr;
    engine::Element* table_area_ = nullptr;
    elements::TableView* table_view_ = nullptr;
    elements::WebPagePanel* bottom_bar_ = nullptr;
    elements::RightColumn* column_ = nullptr;
    dialogs::NoticeBox* notice_ = nullptr;
    dialogs::ProgressPanel* progress_ = nullptr;

    std::unique_ptr<FrameActions> player_actions_;
    actions::RoomActions* actions_ = nullptr; // the session's

    std::unique_ptr<RoomPopups> popups_;
    StartButton start_button_;
};

} // namespace room::module
