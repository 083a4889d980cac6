#pragma once

// The room window's main frame: it owns the room's connection (the link, its socket, the
// event queue and the room log) and every element of the window, lays them out, applies
// what the link reports, and tells the lobby what it must know.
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
#include "room/dialogs/desk_rule_form.h"
#include "room/elements/room_data.h"
#include "room/props/props_records.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>

namespace room::bank {
class BankWindow;
class LinkBankSender;
} // namespace room::bank
namespace room::controls {
class PopupMenu;
} // namespace room::controls
namespace room::dialogs {
class TablePasswordBox;
class SpeakerPanel;
class FindSeatPanel;
class FindUserPanel;
class NoticeBox;
class ProgressPanel;
class DeskRulePanel;
class PlayerInfoPanel;
} // namespace room::dialogs
namespace room::elements {
class InvitationPopups;
class QueueHint;
class RightColumn;
class RoomToolBar;
class TableView;
class WebPagePanel;
} // namespace room::elements

namespace room::module {

class GameSession;
class FrameActionsPort;

// What the panel object hands to the frame it creates.
struct RoomSetup {
    std::string programFolder;                  // with a trailing '/'
    network_link::LinkLibrary* links = nullptr; // null: the room cannot connect
};

inline constexpr std::uint32_t kRoomWakeMessage = 0x0400 + 0x2A1;
// A room menu item chosen (wParam: the item), posted back from the menu's own loop.
inline constexpr std::uint32_t kRoomMenuMessage = 0x0400 + 0x2A2;
inline constexpr std::uint32_t kConsoleMessage = 0x13A0;
inline constexpr std::uintptr_t kConsoleEnter = 0x202;
inline constexpr std::uintptr_t kIdleTimer = 2;
inline constexpr std::uintptr_t kPlayTimeTimer = 1000;
inline constexpr unsigned kPlayTimePeriodMs = 10'800'000;

class RoomFrame : public engine::Element, private ConsoleWindow {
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
    void BuildElements();
    void CreateConsole();
    void DrainEvents();
    void Apply(const RoomEvent& event);
    void ShowLine(const ChatLine& line);
    void Tip(const char* utf8);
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
    void OpenFindSeat();
    void FindSeat(bool sit, int wanted);
    void ShowRoomMenu();
    void OnRoomMenuItem(std::uintptr_t item);
    // The desk rule: the panel loaded with the rule kept (1033, menu item 4), and the rule
    // it fills kept and sent (1042).
    void OpenDeskRule();
    void SendDeskRule();
    // The player information panel (576 with 1, card item 9).
    void ShowPlayerInfo(PlayerKey player);
    void RunConsoleCommand();
    void Progress(const ProgressEvent& progress);
    void StartGameClient(const GameStartEvent& start);

    // ConsoleWindow.
    void HideConsole() override;
    bool ToggleTextConsole() override;
    void ToggleDebug() override;
    void ClearChat() override;
    void Locate(std::uint16_t table, std::uint8_t seat) override;

    // The player actions, the bank and the props.
    friend class FrameActionsPort;
    void BuildActions();
    void BuildBank();
    void ShowBank();
    void ShowCard(PlayerKey player);
    bool ApplyActionEvent(const RoomEvent& event);
    // Buttons of the invitation pop-ups and the queue hint (kNotifyPanel).
    bool OnPanelButton(engine::Element* sender, std::uintptr_t value);
    void FollowOwnState();
    void RefreshItemBar();
    void UseFromItemBar(std::int32_t prop);
    void OnStartClick();

    RoomSetup setup_;
    network_link::LinkSocket* socket_ = nullptr;
    RoomEventQueue events_;
    std::unique_ptr<RoomLog> log_;
    std::unique_ptr<RoomLink> link_;
    std::unique_ptr<elements::RoomData> data_;
    std::unique_ptr<RoomConsole> console_;
    std::unique_ptr<GameSession> game_;
    panel::LocalFriendStore* friends_ = nullptr;
    std::unordered_set<PlayerKey> marked_; // players looked up in the friend store
    std::shared_ptr<std::atomic<bool>> wakePending_ = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<std::atomic<platform::WindowHandle>> handle_ =
        std::make_shared<std::atomic<platform::WindowHandle>>(nullptr);
    platform::WindowHandle consoleWindow_ = nullptr;
    platform::WindowHandle debugWindow_ = nullptr;
    bool closeRequested_ = false;
    std::int32_t roomNumber_ = 0;

    elements::RoomToolBar* toolBar_ = nullptr;
    engine::Element* tableArea_ = nullptr;
    elements::TableView* tableView_ = nullptr;
    elements::WebPagePanel* bottomBar_ = nullptr;
    elements::RightColumn* column_ = nullptr;
    dialogs::NoticeBox* notice_ = nullptr;
    dialogs::ProgressPanel* progress_ = nullptr;

    std::unique_ptr<FrameActionsPort> actionsPort_;
    props::PropsRecords props_;
    std::unique_ptr<actions::RoomActions> actions_;
    std::unique_ptr<bank::LinkBankSender> bankSender_;
    std::unique_ptr<bank::BankSession> bankSession_;
    bank::BankWindow* bank_ = nullptr;
    dialogs::TablePasswordBox* passwordBox_ = nullptr;
    controls::PopupMenu* card_ = nullptr;
    dialogs::SpeakerPanel* speaker_ = nullptr;
    dialogs::FindUserPanel* findUser_ = nullptr;
    dialogs::FindSeatPanel* findSeat_ = nullptr;
    dialogs::DeskRulePanel* deskRule_ = nullptr;
    dialogs::DeskRuleRecord deskRuleRecord_{};
    dialogs::PlayerInfoPanel* playerInfo_ = nullptr;
    std::unique_ptr<elements::InvitationPopups> invitations_;
    std::unique_ptr<elements::QueueHint> queueHint_;
    // The table of the last find-seat result (kNoTable: none yet).
    std::uint16_t foundTable_ = kNoTable;
    PlayerKey cardPlayer_ = 0;
    // The own player's state as last shown, and whether a start command awaits its answer.
    std::int16_t ownState_ = -1;
    std::uint16_t ownTable_ = kNoTable;
    bool startPending_ = false;
};

} // namespace room::module
