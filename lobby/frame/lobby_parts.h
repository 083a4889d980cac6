#pragma once

#include "lobby/core/lobby_actions.h"
#include "lobby/core/lobby_command.h"
#include "lobby/core/lobby_hooks.h"
#include "lobby/rooms/room_launcher.h"
#include "lobby/update/background_checks.h"
#include "lobby/update/game_update_manager.h"

#include <functional>
#include <memory>
#include <string>

// The lobby's parts behind the main frame's hooks: the self-update, the game install and
// update manager with the room launcher behind it, and the web command bridge.
namespace lobby {

class SelfUpdater final : public LobbyUpdater {
  public:
    explicit SelfUpdater(std::string program_folder) : folder_(std::move(program_folder)) {}
    UpdateOutcome CheckLobby(const std::string& site, bool manual) override;

  private:
    std::string folder_;
};

// What the frame gives the parts below.
struct FrameServices {
    std::function<void(const platform::GbkText&)> show_message;      // plain text
    std::function<void(const platform::GbkText&)> show_page_message; // HTML
    std::function<void(LobbyCommand, int, const std::string&)> lobby_command;
    // Runs a task on the UI thread after the current message (posted to the main window).
    std::function<void(std::function<void()>)> post;
    std::function<std::string()> home_page;
    std::function<std::string()> download_page;
    std::function<std::string()> help_domain;
    // A download task was added, or ended (its worker's report, on the UI thread): the
    // task container follows.
    std::function<void(const std::string& keyword, const platform::GbkText& caption,
                       std::uint64_t total)>
        task_started;
    std::function<void(const std::string& keyword, update::TaskOutcome outcome)> task_ended;
    bool no_update = false; // inside.ini [INSIDE] NOUPDATE = 1
};

// Games: the version check before a room is entered, the popup menu's download, tasks.
class GameRooms final : public RoomLauncher, public GameInstaller {
  public:
    GameRooms(std::string program_folder, rooms::RoomHost& host, FrameServices services);
    ~GameRooms() override;

    // ---- RoomLauncher
    bool GameClientRunning() override { return !launcher_.RoomsMayClose(); }
    bool RoomsMayClose() override { return launcher_.RoomsMayClose(); }
    bool CloseSelectedRoom() override { return launcher_.CloseSelectedRoom(); }
    void CloseAllRooms() override { launcher_.CloseAllRooms(); }
    bool EnterRoom(const CatalogueGame& game, const CatalogueRoom& room) override;
    std::intptr_t OnRoomEvent(platform::WindowHandle window,
                              const panel::PanelEvent& event) override {
        return launcher_.OnRoomEvent(window, event);
    }
    void PlaceRooms(const platform::Rect& rect) override { launcher_.PlaceRooms(rect); }

    // ---- GameInstaller
    void DownloadGame(const CatalogueGame& game) override;
    void ForgetCheckedGames() override { manager_.ForgetCheckedGames(); }

    rooms::RoomLauncher& launcher() { return launcher_; }
    update::GameUpdateManager& manager() { return manager_; }
    void ForgetCheck(const std::string& keyword) { manager_.ForgetCheck(keyword); }
    // The end: no check or download outlives the frame.
    void Stop();

  private:
    bool Enter(const panel::RoomEntryRecord& entry);
    void AddTask(update::DownloadRequest request);
    void OnChecked(const update::CheckResult& result, bool manual,
                   const panel::RoomEntryRecord* entry);

    std::string folder_;
    FrameServices services_;
    rooms::RoomLauncher launcher_;
    update::GameUpdateManager manager_;
    update::BackgroundChecks checks_;
};

class LobbyWebCommands final : public WebCommands {
  public:
    LobbyWebCommands(std::string program_folder, FrameServices services,
                     std::function<const panel::LoginResultRecord*()> login,
                     std::function<platform::WindowHandle()> main_window);
    void Run(const std::string& command) override;
    void OpenHelpPage(const CatalogueGame& game) override;
    void OpenHelpPage(const std::string& keyword);

  private:
    std::string folder_;
    FrameServices services_;
    std::function<const panel::LoginResultRecord*()> login_;
    std::function<platform::WindowHandle()> main_window_;
};

} // namespace lobby
