#pragma once

#include "engine/ui/element.h"
#include "engine/ui/ui_sliced_panel.h"
#include "lobby/core/catalogue_tree.h"
#include "lobby/core/game_catalogue.h"
#include "lobby/core/lobby_actions.h"
#include "lobby/core/lobby_command.h"
#include "lobby/core/lobby_hooks.h"
#include "lobby/core/lobby_settings.h"
#include "lobby/core/local_friends.h"
#include "lobby/core/online_count_fetcher.h"
#include "lobby/core/panel_host.h"
#include "lobby/frame/deferred_tasks.h"
#include "lobby/frame/lobby_parts.h"
#include "lobby/frame/parts/banner_view.h"
#include "lobby/frame/parts/download_task_list.h"
#include "lobby/frame/parts/page_view.h"
#include "lobby/frame/parts/panel_bar.h"
#include "lobby/frame/parts/split_bar.h"
#include "lobby/frame/parts/tab_bar.h"
#include "lobby/frame/parts/title_band.h"
#include "lobby/frame/parts/tool_bar.h"
#include "lobby/rooms/room_launcher.h"
#include "lobby/window_hiding/engine_window_toggle.h"
#include "network_link/link_library.h"
#include "platform/module.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace lobby {

// What the main frame needs from the program around it.
struct FrameContext {
    std::string program_folder; // with a trailing '/'
    network_link::LinkLibrary* link_library = nullptr;
    TreeOptions tree_options;
    bool* restart = nullptr; // the program's restart flag
    platform::WindowHandle main_window = nullptr;
    // Where the panels' libraries go when the frame ends, to be unloaded after the loop.
    std::vector<platform::Module>* ended_modules = nullptr;
};

// Message numbers of the main window.
inline constexpr std::uint32_t kMessageOnlineCounts = 2024;
// Tasks handed to the UI thread (game checks and downloads that ended, deferred closes).
inline constexpr std::uint32_t kMessageRunTasks = 2025;
inline constexpr unsigned kMenuDownloadGame = 32773;
inline constexpr unsigned kMenuEnterRoom = 32774;

// The lobby's one top-level element: title band, tool bar and banner, the left column with
// the user bar and the game tree, the split bar, the tab bar and the lobby's web page. It
// owns the lobby command entry, the panels, the catalogue with its online counts and the
// friends store.
class MainFrame final : public engine::Element, public LobbyActions, public rooms::RoomHost {
  public:
    explicit MainFrame(FrameContext context);
    ~MainFrame() override;

    // Builds everything once the frame is attached to the root window. False when an
    // element cannot be made.
    bool Build();
    // The orderly end: friends saved, counts stopped, rooms closed, panels unloaded. Runs
    // once, before the window goes.
    void Shutdown();
    // The close rule of the application base.
    bool CanClose();

    // The lobby command entry.
    void RunCommand(LobbyCommand command, int value, const std::string& text);

    // ---- LobbyActions
    bool GameClientRunning() override;
    bool MainWindowMinimised() override;
    void RequestClose() override;
    void SetRestart() override;
    void AfterLogin() override;
    void OnTreeEvent(std::int32_t kind, std::uint32_t item) override;
    std::intptr_t OnRoomEvent(platform::WindowHandle window,
                              const panel::PanelEvent& event) override;
    void EnableMainWindow(bool enable) override;
    void BringMainWindowForward() override;

    // ---- engine
    void OnSize(int width, int height) override;
    bool OnTick(float seconds) override;
    std::intptr_t OnNotify(engine::Element* sender, int code, std::uintptr_t wparam,
                           std::intptr_t lparam) override;
    std::intptr_t WindowMessage(std::uint32_t message, std::uintptr_t wparam,
                                std::intptr_t lparam) override;
    std::intptr_t OnWindowDestroy() override;

    // ---- rooms::RoomHost
    platform::WindowHandle MainWindow() override { return context_.main_window; }
    std::string ProgramFolder() override { return context_.program_folder; }
    const panel::LoginResultRecord* LoginRecord() override;
    panel::LocalFriendStore* FriendStore() override { return &friends_; }
    std::string RoomPage(int part) override;
    void ShowMessage(const platform::GbkText& text) override;
    void ShowGameTree(bool show) override {
        RunCommand(LobbyCommand::ShowPanelBar, show ? 1 : 0, {});
    }
    void ChangeOnlineCount(std::int32_t room_id, std::int32_t delta) override;
    void SetOnlineCount(std::int32_t room_id, std::int32_t count) override;
    void OpenHelpPage(const std::string& keyword) override;
    void ForgetGameCheck(std::int32_t game_id) override;
    void TabsChanged() override;
    void Defer(std::function<void()> task) override;

    PanelHost& panels() { return *panels_; }
    GameCatalogue& catalogue() { return catalogue_; }
    const LobbySettings& settings() const { return settings_; }

  private:
    bool BuildBackground();
    bool BuildMainView();
    bool BuildTitleAndBars();
    void FillToolBar();
    void LayOut(int width, int height);
    void LayOutPanelBar(int height);
    void OnButtonClicked(engine::Element* sender);
    void OpenPage(const std::string& address);
    void BuildTree();
    void FetchCounts(std::int32_t game_id);
    void TakeCounts();
    void RefreshCaptions();
    std::int32_t GameImage(const CatalogueGame& game);
    void OnTaskStarted(const std::string& keyword, const platform::GbkText& caption,
                       std::uint64_t total);
    void OnTaskEnded(const std::string& keyword, update::TaskOutcome outcome);
    void OnTaskClose(const std::string& keyword);
    // The task area follows the download tasks; the column is laid out again when it
    // shows or hides.
    void ShowTasks();
    void OnRoomTabClose(engine::Element* sender);
    void ShowTreeMenu(std::uint32_t item, const CatalogueNode& node);
    void EnterRoomOf(std::uint32_t item);
    FrameServices Services();
    std::string HomePage() const;

    FrameContext context_;
    LobbySettings settings_{};
    NoLobbyUpdater no_updater_;
    std::unique_ptr<SelfUpdater> self_updater_;
    std::unique_ptr<GameRooms> games_;
    LobbyWebCommands* lobby_web_commands_ = nullptr;
    window_hiding::EngineWindowToggle window_toggle_;
    DeferredTasks deferred_;
    NoRoomLauncher no_rooms_;
    NoGameInstaller no_installer_;
    std::unique_ptr<WebCommands> web_commands_;
    LobbyUpdater* updater_ = &no_updater_;
    RoomLauncher* rooms_ = &no_rooms_;
    GameInstaller* installer_ = &no_installer_;
    std::unique_ptr<PanelHost> panels_;
    GameCatalogue catalogue_;
    std::unique_ptr<CatalogueTree> tree_;
    std::unique_ptr<OnlineCountFetcher> fetcher_;
    LocalFriends friends_;
    std::int64_t last_refresh_seconds_ = 0;
    std::uint32_t menu_item_ = 0;
    bool shut_down_ = false;
    bool panel_bar_shown_ = true;

    // The frame's parts; their elements are owned by the element tree.
    engine::SlicedPanel* background_ = nullptr;
    TitleBand title_;
    PanelBar panel_bar_;
    SplitBar split_bar_;
    engine::SlicedPanel* main_view_ = nullptr;
    TabBar tab_bar_;
    PageView page_;
    BannerView banner_;
    ToolBar tool_bar_;
    DownloadTaskList task_list_{panel_bar_.task_area()};
};

} // namespace lobby
