#pragma once

#include "engine/ui/element.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_label.h"
#include "engine/ui/ui_sliced_panel.h"
#include "engine/window_host/web_view.h"
#include "lobby/core/catalogue_tree.h"
#include "lobby/core/game_catalogue.h"
#include "lobby/core/lobby_actions.h"
#include "lobby/core/lobby_command.h"
#include "lobby/core/lobby_hooks.h"
#include "lobby/core/lobby_settings.h"
#include "lobby/core/local_friends.h"
#include "lobby/core/online_count_fetcher.h"
#include "lobby/core/panel_host.h"
#include "lobby/frame/download_task_area.h"
#include "lobby/frame/lobby_parts.h"
#include "lobby/frame/outlined_text.h"
#include "lobby/frame/room_tab_button.h"
#include "lobby/rooms/room_launcher.h"
#include "lobby/update/task_board.h"
#include "lobby/window_hiding/engine_window_toggle.h"
#include "network_link/link_library.h"
#include "platform/module.h"

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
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
    void ShowMessage(const std::string& text) override;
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
    struct ToolButtonElement {
        engine::Button* button = nullptr;
        std::string target;
    };

    bool BuildBackground();
    bool BuildTitleBar();
    bool BuildPanelBar();
    bool BuildMainView();
    bool BuildBannerAndToolBar();
    void BuildLogo();
    void FillToolBar();
    void ClearToolBar();
    engine::Button* AddToolButton(engine::Element& bar, const std::string& caption, int x,
                                  const char* skin);
    void LayOut(int width, int height);
    void LayOutTitleBar(int width);
    void LayOutPanelBar(int height);
    void PlaceNativeView(platform::WindowHandle host, engine::WebView* view,
                         const engine::Element& frame, int inset_top);
    void OnTitleButton(engine::Element* sender);
    void OnToolButton(engine::Element* sender);
    void OnPageButton(engine::Element* sender);
    void OpenPage(const std::string& address);
    void OpenBanner(const std::string& address);
    void ShowUserBar();
    void BuildTree();
    void FetchCounts(std::int32_t game_id);
    void TakeCounts();
    std::int32_t GameImage(const CatalogueGame& game);
    void OnTaskStarted(const std::string& keyword, const std::string& caption, std::uint64_t total);
    void OnTaskEnded(const std::string& keyword, update::TaskOutcome outcome);
    void OnTaskClose(const std::string& keyword);
    // Feeds the board from the tasks' counters and lets the container follow it.
    void ShowTasks();
    void OnRoomTabClose(engine::Element* sender);
    void ShowTreeMenu(std::uint32_t item, const CatalogueNode& node);
    void EnterRoomOf(std::uint32_t item);
    std::string Gbk(const char* utf8) const;

    FrameContext context_;
    LobbySettings settings_{};
    NoLobbyUpdater no_updater_;
    std::unique_ptr<SelfUpdater> self_updater_;
    std::unique_ptr<GameRooms> games_;
    LobbyWebCommands* lobby_web_commands_ = nullptr;
    window_hiding::EngineWindowToggle window_toggle_;
    std::mutex tasks_mutex_;
    std::deque<std::function<void()>> tasks_;
    std::vector<RoomTabButton*> room_tab_buttons_;
    update::TaskBoard task_board_;
    DownloadTaskArea task_area_;
    FrameServices Services();
    void RunTasks();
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
    bool maximised_ = true;
    bool panel_bar_shown_ = true;

    // Elements (owned by the element tree).
    engine::SlicedPanel* background_ = nullptr;
    engine::SlicedPanel* title_bar_ = nullptr;
    engine::Element* title_sub_ = nullptr;
    OutlinedText* title_text_ = nullptr;
    engine::Button* minimise_ = nullptr;
    engine::Button* maximise_ = nullptr;
    engine::Button* restore_ = nullptr;
    engine::Button* close_ = nullptr;
    engine::SlicedPanel* panel_bar_ = nullptr;
    engine::SlicedPanel* user_bar_ = nullptr;
    engine::Element* face_ = nullptr;
    OutlinedText* nickname_ = nullptr;
    OutlinedText* user_number_ = nullptr;
    OutlinedText* member_ = nullptr;
    engine::SlicedPanel* tree_area_ = nullptr;
    engine::Element* split_bar_ = nullptr;
    engine::Button* split_left_ = nullptr;
    engine::Button* split_right_ = nullptr;
    engine::SlicedPanel* main_view_ = nullptr;
    engine::SlicedPanel* label_bar_ = nullptr;
    RoomTabButton* lobby_tab_ = nullptr;
    engine::SlicedPanel* page_frame_ = nullptr;
    engine::Button* page_back_ = nullptr;
    engine::Button* page_forward_ = nullptr;
    engine::Button* page_refresh_ = nullptr;
    engine::Button* page_home_ = nullptr;
    engine::SlicedPanel* banner_bar_ = nullptr;
    engine::SlicedPanel* tool_bar_ = nullptr;
    engine::SlicedPanel* overflow_bar_ = nullptr;
    engine::Element* logo_ = nullptr;
    std::vector<ToolButtonElement> tool_buttons_;
    engine::Button* more_button_ = nullptr;

    // The native windows that hold the two web views.
    platform::WindowHandle banner_host_ = nullptr;
    platform::WindowHandle page_host_ = nullptr;
    std::unique_ptr<engine::WebView> banner_view_;
    std::unique_ptr<engine::WebView> page_view_;
    int page_depth_ = 0;
    int page_depth_max_ = 0;
    platform::IconHandle window_icon_ = nullptr;
};

} // namespace lobby
