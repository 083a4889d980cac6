/*
 * Implements the lobby's main frame, the root element that owns and wires every part. Build
 * creates the self-updater, the GameRooms part and the web commands over callbacks from Services,
 * loads the fixed panels, builds the title, bars, main view and tool bar, then lays them out and
 * opens the home page. Clicks arrive through OnNotify and OnButtonClicked, which pass most of them
 * to RunCommand, the one switch the parts also reach through FrameServices::lobby_command. Other
 * threads come back through posted window messages: online counts, and tasks queued by Defer and
 * run in WindowMessage. Shutdown is the one end path; a flag lets only its first call from
 * CanClose, window destruction or the destructor do the work.
 */
#include "lobby/frame/main_frame.h"

#include "lobby/close_page/close_page.h"
#include "lobby/core/fixed_text.h"
#include "lobby/core/lobby_texts.h"
#include "lobby/frame/browser_web_commands.h"
#include "lobby/frame/element_name.h"
#include "lobby/media_filters/media_filters.h"
#include "lobby/rooms/tab_caption.h"
#include "platform/profile_ini.h"
#include "platform/text/gbk_text.h"
#include "platform/window/controls.h"
#include "platform/window/desktop.h"
#include "platform/window/dialogs.h"

#include <cstdio>
#include <filesystem>

namespace lobby {

namespace {

constexpr int kTitleHeight = TitleBand::kHeight;
// Thirty minutes; OnTick compares it in whole minutes.
constexpr std::int64_t kRefreshSeconds = 30 * 60;
// Hot key messages whose wparam holds this id toggle the windows.
constexpr std::uintptr_t kHotKeyId = 1000;

} // namespace

MainFrame::MainFrame(FrameContext context) : context_(std::move(context)) {}

MainFrame::~MainFrame() {
    // Shutdown does its work only once, so calling it here after CanClose is harmless.
    Shutdown();
}

// ------------------------------------------------------------------ building

bool MainFrame::Build() {
    // Settings are read first, since the rest of Build reads them.
    ReadSettings(context_.program_folder, settings_);
    SetHolder(engine::Holder::Interface);
    SetTicked(true);
    friends_.Load(context_.program_folder + "LocalFriends.xml");
    self_updater_ = std::make_unique<SelfUpdater>(context_.program_folder);
    updater_ = self_updater_.get();
    // GameRooms gets the frame as its room host and callbacks that capture this.
    games_ = std::make_unique<GameRooms>(context_.program_folder, *this, Services());
    rooms_ = games_.get();
    installer_ = games_.get();
    // Login and window are passed as callbacks, so the web commands read them when a command runs,
    // after login.
    auto web_commands = std::make_unique<LobbyWebCommands>(
        context_.program_folder, Services(),
        [this]() -> const panel::LoginResultRecord* { return LoginRecord(); },
        [this] { return MainWindow(); });
    lobby_web_commands_ = web_commands.get();
    web_commands_ = std::move(web_commands);

    // The panels take the updater set just above.
    panels_ = std::make_unique<PanelHost>(*this, *updater_);
    panels_->LoadFixedPanels(context_.program_folder, MainWindow(), settings_,
                             platform::ScreenRect());
    // The chain stops at the first part that fails, and Build fails with it.
    if (!BuildBackground() || !BuildTitleAndBars() || !BuildMainView() ||
        !banner_.Build(*this, MainWindow(), this) || !tool_bar_.Build(*this, kTitleHeight, this)) {
        return false;
    }
    FillToolBar();
    title_.BuildLogo(context_.program_folder, settings_.logo, MainWindow(), this);
    // Alt+L hides and shows the lobby's and the game clients' windows; the lobby's own
    // window through its window system.
    window_toggle_ = window_hiding::EngineWindowToggle({}, [this](unsigned long id, bool show) {
        if (id != platform::DesktopIdOf(MainWindow())) {
            return false;
        }
        platform::ShowWindow(MainWindow(),
                             show ? platform::ShowMode::Show : platform::ShowMode::Hide);
        return true;
    });
    // A hot key that is already taken does not fail Build; the user only gets a message.
    if (!window_hiding::RegisterHideHotKey(MainWindow())) {
        panels_->ShowMessage(texts::HotKeyTaken('L'));
    }
    if (context_.link_library) {
        fetcher_ =
            std::make_unique<OnlineCountFetcher>(*context_.link_library, [window = MainWindow()] {
                platform::PostMessage(window, kMessageOnlineCounts);
            });
        fetcher_->SetServiceAddress(std::string(FieldText(settings_.online_address)));
    }
    // Without a game list panel there is no tree, and each method that uses tree_ checks it first.
    if (panels_->game_list()) {
        tree_ = std::make_unique<CatalogueTree>(catalogue_, *panels_->game_list());
    }
    platform::SetWindowTitle(MainWindow(), std::string(FieldText(settings_.title)));
    LayOut(Width(), Height());
    OpenPage(HomePage());
    banner_.Open(std::string(FieldText(settings_.main_top_banner)));
    // Without a login panel the message says so at once (the program then does not start
    // minimised either).
    if (!panels_->login_holder().loaded()) {
        panels_->ShowMessagePanel(true);
    }
    return true;
}

bool MainFrame::BuildBackground() {
    auto back = std::make_unique<engine::SlicedPanel>();
    if (!back->CreateFromAnimation(ElementName("主背景"), "Default.MainWindowBack", 0, 9, Width(),
                                   Height(), this)) {
        return false;
    }
    // The background sits below the title band.
    background_ = AddChild(std::move(back), 0, kTitleHeight);
    return background_ != nullptr;
}

bool MainFrame::BuildTitleAndBars() {
    return title_.Build(*this, Width(), platform::GbkText::FromField(settings_.title), this) &&
           panel_bar_.Build(*this, kTitleHeight, Height() - kTitleHeight, this) &&
           split_bar_.Build(*this, PanelBar::kWidth, kTitleHeight, this);
}

bool MainFrame::BuildMainView() {
    auto view = std::make_unique<engine::SlicedPanel>();
    if (!view->CreateFromAnimation("uiMainView", "Default.MainViewBack", 0, 9, 100, 100, this)) {
        return false;
    }
    // The view starts right of the panel bar and split bar; its 100 by 100 size holds only until
    // LayOut.
    main_view_ = AddChild(std::move(view), PanelBar::kWidth + SplitBar::kWidth, kTitleHeight);
    return tab_bar_.Build(*main_view_, this) && page_.Build(*main_view_, MainWindow(), this);
}

void MainFrame::FillToolBar() {
    // The tool buttons come from lobby.zip, read with the settings' version.
    tool_bar_.Fill(ReadToolButtons(context_.program_folder + "lobby.zip",
                                   std::string(FieldText(settings_.version))));
}

// ------------------------------------------------------------------ layout

void MainFrame::OnSize(int width, int height) {
    // The base element takes the new size before the parts are placed in it.
    engine::Element::OnSize(width, height);
    LayOut(width, height);
}

void MainFrame::LayOut(int width, int height) {
    if (!main_view_) {
        return; // not built yet
    }
    title_.LayOut(width);
    const int below_title = height - kTitleHeight;
    background_->MoveTo(0, kTitleHeight);
    background_->SetSize(width, below_title);
    // A hidden panel bar takes no width, so the view then starts at SplitBar::kWidth.
    const int bar_width = panel_bar_shown_ ? PanelBar::kWidth : 0;
    panel_bar_.Resize(below_title, panel_bar_shown_);
    LayOutPanelBar(below_title);
    split_bar_.LayOut(bar_width, kTitleHeight, below_title);

    // The banner gets the title's sub width, and the tool bar runs from 8 pixels right of the
    // banner to the window's width.
    banner_.LayOut(title_.SubWidth());
    tool_bar_.LayOut(banner_.Right() + 8, width, kTitleHeight - 2);

    const int view_x = bar_width + SplitBar::kWidth;
    main_view_->MoveTo(view_x, kTitleHeight);
    main_view_->SetSize(width - view_x, below_title);
    tab_bar_.LayOut(main_view_->Width(), main_view_->Height());
    page_.LayOut(main_view_->Width(), main_view_->Height());
    // Rooms are placed last, in the page area computed just before.
    rooms_->PlaceRooms(page_.Area());
}

void MainFrame::LayOutPanelBar(int height) {
    // With no panels or no game list, the panel bar is laid out without one.
    panel_bar_.LayOut(height, panels_ ? panels_->game_list() : nullptr, panel_bar_shown_);
}

// ------------------------------------------------------------------ input

std::intptr_t MainFrame::OnNotify(engine::Element* sender, int code, std::uintptr_t wparam,
                                  std::intptr_t lparam) {
    if (code == engine::kNotifyButtonClicked) {
        OnButtonClicked(sender);
        return 0;
    }
    // Only the mouse-up of a left click on the logo counts; it opens the home page in the lobby
    // tab.
    if (code == engine::kNotifyLeftButton && title_.IsLogo(sender) &&
        static_cast<engine::MouseAction>(wparam) == engine::MouseAction::Up) {
        RunCommand(LobbyCommand::SelectLobbyTab, 0, HomePage());
        return 0;
    }
    return engine::Element::OnNotify(sender, code, wparam, lparam);
}

void MainFrame::OnButtonClicked(engine::Element* sender) {
    // The first owner that claims the sender wins, so order matters: task close buttons are
    // checked before room tabs.
    if (title_.HoldsButton(sender)) {
        title_.OnButton(sender, MainWindow(), [this] { RequestClose(); });
    } else if (split_bar_.HoldsButton(sender)) {
        RunCommand(LobbyCommand::ShowPanelBar, split_bar_.ShowsPanelBar(sender) ? 1 : 0, {});
    } else if (page_.HoldsButton(sender)) {
        page_.OnButton(sender, HomePage());
    } else if (tab_bar_.IsLobbyTab(sender)) {
        RunCommand(LobbyCommand::SelectLobbyTab, 0, {});
    } else if (std::string task = panel_bar_.task_area().KeywordOfClose(sender); !task.empty()) {
        OnTaskClose(task);
    } else if (tab_bar_.IsOnRoomTab(sender)) {
        OnRoomTabClose(sender);
    } else if (auto key = tab_bar_.RoomKey(sender); key && games_) {
        games_->launcher().SelectTab(*key);
    } else if (auto command = tool_bar_.OnClick(sender)) {
        RunCommand(command->command, command->value, command->text);
    }
}

void MainFrame::OpenPage(const std::string& address) {
    page_.Open(address, HomePage());
}

std::string MainFrame::HomePage() const {
    return std::string(FieldText(settings_.home_page));
}

// ------------------------------------------------------------------ commands

void MainFrame::RunCommand(LobbyCommand command, int value, const std::string& text) {
    // What value and text mean depends on the command.
    switch (command) {
    case LobbyCommand::SelectLobbyTab:
        // The lobby tab is tab 0 of the launcher; a non-empty text opens that page, and an empty
        // one keeps the current page.
        tab_bar_.SelectLobbyTab();
        if (games_) {
            games_->launcher().SelectTab(0);
        }
        if (!text.empty()) {
            OpenPage(text);
        }
        break;
    case LobbyCommand::RunWebCommand:
        // The text is the command as the page gave it.
        web_commands_->Run(text);
        break;
    case LobbyCommand::ShowMessagePanel:
        panels_->ShowMessagePanel(value != 0);
        break;
    case LobbyCommand::ShowLogin:
        panels_->ShowLogin(value != 0);
        break;
    case LobbyCommand::ShowPanelBar:
        // Showing or hiding the panel bar changes every width to its right, so the whole frame is
        // laid out again.
        panel_bar_shown_ = value != 0;
        split_bar_.ShowFor(panel_bar_shown_);
        LayOut(Width(), Height());
        break;
    case LobbyCommand::AfterLogin:
        // The login panel is hidden before the setup that follows a login.
        if (panels_->login_panel()) {
            panels_->login_panel()->Show(0);
        }
        AfterLogin();
        break;
    case LobbyCommand::GameFilesChanged:
    case LobbyCommand::GameDownloaded:
        // A game's files are new: its icon in the tree is read again.
        if (value != 0 && tree_) {
            const std::size_t games = tree_->RefreshGameIcons(
                text, [this](const CatalogueGame& game) { return GameImage(game); });
            // Operators and tests follow the tree on the program's output.
            std::printf("lobby: icons of %s read again (%zu games)\n", text.c_str(), games);
            std::fflush(stdout);
            RefreshCaptions();
        }
        break;
    case LobbyCommand::ForgetGameCheck:
        if (value != 0 && games_) {
            // Makes the manager forget the keyword's earlier check.
            games_->ForgetCheck(text);
        }
        break;
    }
}

// ------------------------------------------------------------------ LobbyActions

bool MainFrame::GameClientRunning() {
    return rooms_->GameClientRunning();
}

bool MainFrame::MainWindowMinimised() {
    return platform::IsMinimised(MainWindow());
}

void MainFrame::RequestClose() {
    // Close is posted, so it goes through the window's close handling once the current message is
    // done.
    platform::PostMessage(MainWindow(), platform::kMessageClose);
}

void MainFrame::SetRestart() {
    // Without a restart flag in the context the request is ignored.
    if (context_.restart) {
        *context_.restart = true;
    }
}

void MainFrame::AfterLogin() {
    // Rooms of any earlier login are closed before the home page opens with the version as its
    // query.
    rooms_->CloseAllRooms();
    OpenPage(HomePage() + "?version=" + std::string(FieldText(settings_.version)));
    if (platform::IsMinimised(MainWindow())) {
        platform::ShowWindow(MainWindow(), platform::ShowMode::Restore);
    }
    // The window is restored first, then maximised if the title holds the maximised state.
    if (title_.maximised()) {
        platform::ShowWindow(MainWindow(), platform::ShowMode::Maximise);
    }
    installer_->ForgetCheckedGames();
    // The login result is copied before BuildTree reads it for the user bar.
    panels_->CopyLoginResult();
    media_filters::RegisterMediaFilters(context_.program_folder, [](const std::string& line) {
        std::fprintf(stderr, "lobby: %s\n", line.c_str());
    });
    BuildTree();
    // lobby.zip is applied to the settings before the tool bar is filled again from it.
    ApplyLobbyZip(context_.program_folder + "lobby.zip", settings_);
    FillToolBar();
    LayOut(Width(), Height());
    // Every login ends on the lobby tab.
    RunCommand(LobbyCommand::SelectLobbyTab, 0, {});
}

void MainFrame::BuildTree() {
    // The catalogue and the user bar are filled even when there is no tree.
    catalogue_.Read(context_.program_folder + "vimbry.zip");
    if (const panel::LoginResultRecord* login = LoginRecord()) {
        panel_bar_.user_bar().Show(*login);
    }
    if (!tree_) {
        return;
    }
    tree_->Clear();
    // Rooms show this placeholder caption until counts arrive.
    tree_->Build(context_.tree_options, platform::GbkText::FromUtf8("正在获取在线人数"),
                 [this](const CatalogueGame& game) { return GameImage(game); });
    // Game id 0 asks for the counts of every game.
    FetchCounts(0);
}

std::int32_t MainFrame::GameImage(const CatalogueGame& game) {
    // Any keyword that is not plain falls back to the generic game image without building a path.
    if (!IsPlainKeyword(game.keyword) || !panels_->game_list()) {
        return kImageGame;
    }
    // A game's program carries no icon here: its folder's "<keyword>.png" stands in.
    const std::string path =
        context_.program_folder + "Games/" + game.keyword + "/" + game.keyword + ".png";
    platform::IconHandle icon = platform::LoadIconFromFile(path);
    if (icon == nullptr) {
        return kImageGame;
    }
    const std::int32_t index = panels_->game_list()->AddIcon(icon);
    // The icon is destroyed after AddIcon whatever index came back.
    platform::DestroyIcon(icon);
    // A negative index also falls back to the generic image.
    return index >= 0 ? index : kImageGame;
}

void MainFrame::FetchCounts(std::int32_t game_id) {
    if (!fetcher_) {
        return;
    }
    // Seconds since the tick count began, at least 1, so 0 keeps meaning that counts were never
    // fetched.
    last_refresh_seconds_ = std::max<std::int64_t>(1, platform::TickCountMs() / 1000);
    for (const auto& area : catalogue_.areas()) {
        for (const auto& game : area.games) {
            // A non-zero game_id fetches that game only, and the loop returns after it.
            if (game_id != 0 && game.id != game_id) {
                continue;
            }
            std::vector<std::int32_t> rooms;
            for (const auto& room : game.rooms) {
                rooms.push_back(room.id);
            }
            fetcher_->Fetch(game.id, rooms);
            if (game_id != 0) {
                return;
            }
        }
    }
}

void MainFrame::TakeCounts() {
    if (!fetcher_ || !tree_) {
        return;
    }
    // Counts pair with room ids by index; counts 12, 0 and 5 print as "12,0,5,".
    for (const GameCounts& answer : fetcher_->TakeAnswers()) {
        std::string counts;
        for (std::size_t i = 0; i < answer.counts.size(); ++i) {
            catalogue_.SetRoomCount(answer.room_ids[i], answer.counts[i]);
            counts += std::to_string(answer.counts[i]) + ",";
        }
        // Operators and tests follow the counts on the program's output.
        std::printf("lobby: online counts of game %d: %s\n", answer.game_id, counts.c_str());
        std::fflush(stdout);
    }
    // Captions are refreshed once, after all answers.
    RefreshCaptions();
}

void MainFrame::RefreshCaptions() {
    if (tree_) {
        tree_->RefreshCaptions(context_.tree_options, nullptr);
    }
}

bool MainFrame::OnTick(float seconds) {
    // Whole minutes: a stamp of 100 and a current time of 1900 give 1800 / 60 = 30 ≥ 30, so counts
    // are fetched and the stamp renewed; at 1899 it is 29, and nothing happens.
    if (last_refresh_seconds_ != 0 &&
        (platform::TickCountMs() / 1000 - last_refresh_seconds_) / 60 >= kRefreshSeconds / 60) {
        FetchCounts(0);
    }
    // Tasks are shown again on every tick, so progress moves.
    ShowTasks();
    return engine::Element::OnTick(seconds);
}

void MainFrame::OnTreeEvent(std::int32_t kind, std::uint32_t item) {
    if (!tree_) {
        return;
    }
    // An item that matches no node is ignored.
    auto node = tree_->NodeOf(item);
    if (!node) {
        return;
    }
    if (kind == panel::kGameListClick && node->kind == CatalogueNode::Game) {
        // The node's indexes point into the catalogue's areas and games.
        CatalogueGame& game = catalogue_.areas()[node->area].games[node->game];
        web_commands_->OpenHelpPage(game);
    } else if (kind == panel::kGameListRightClick && node->kind != CatalogueNode::Area) {
        ShowTreeMenu(item, *node);
    } else if (kind == panel::kGameListDoubleClick) {
        EnterRoomOf(item);
    }
}

void MainFrame::ShowTreeMenu(std::uint32_t item, const CatalogueNode& node) {
    // The item is kept while the menu is tracked and reset to 0 afterwards.
    menu_item_ = item;
    platform::PopupMenu menu;
    if (node.kind == CatalogueNode::Game) {
        menu.items = {
            platform::MenuItem{ElementName("下载/更新游戏"), kMenuDownloadGame, true, false, {}}};
    } else {
        menu.items = {
            platform::MenuItem{ElementName("进入房间"), kMenuEnterRoom, true, false, {}},
            platform::MenuItem{ElementName("下载/更新游戏"), kMenuDownloadGame, true, false, {}}};
    }
    // Any return other than the two menu commands does nothing.
    const int command = platform::TrackPopupMenu(menu, MainWindow(), platform::CursorPosition());
    if (command == static_cast<int>(kMenuEnterRoom)) {
        EnterRoomOf(menu_item_);
    } else if (command == static_cast<int>(kMenuDownloadGame)) {
        // The node is looked up again; for a room node, its game is the one downloaded.
        if (auto picked = tree_->NodeOf(menu_item_)) {
            installer_->DownloadGame(catalogue_.areas()[picked->area].games[picked->game]);
        }
    }
    menu_item_ = 0;
}

void MainFrame::EnterRoomOf(std::uint32_t item) {
    auto node = tree_ ? tree_->NodeOf(item) : std::nullopt;
    // Only room nodes can be entered.
    if (!node || node->kind != CatalogueNode::Room) {
        return;
    }
    const CatalogueGame& game = catalogue_.areas()[node->area].games[node->game];
    if (!rooms_->EnterRoom(game, game.rooms[node->room])) {
        panels_->ShowMessage(texts::EnterRoomFailed(game.caption));
    }
}

std::intptr_t MainFrame::OnRoomEvent(platform::WindowHandle window,
                                     const panel::PanelEvent& event) {
    return rooms_->OnRoomEvent(window, event);
}

void MainFrame::EnableMainWindow(bool enable) {
    platform::EnableWindow(MainWindow(), enable);
}

void MainFrame::BringMainWindowForward() {
    platform::SetForegroundWindow(MainWindow());
}

// ------------------------------------------------------------------ window and end

std::intptr_t MainFrame::WindowMessage(std::uint32_t message, std::uintptr_t wparam,
                                       std::intptr_t lparam) {
    switch (message) {
    case panel::kPanelEventMessage:
        // A missing event pointer or no panels answer with the unknown-window code.
        if (!panels_ || lparam == 0) {
            return panel::kPanelEventUnknownWindow;
        }
        return panels_->OnPanelEvent(reinterpret_cast<platform::WindowHandle>(wparam),
                                     *reinterpret_cast<const panel::PanelEvent*>(lparam));
    case kMessageOnlineCounts:
        TakeCounts();
        return 0;
    case platform::kMessageNotify: {
        const auto* header = reinterpret_cast<const platform::NotifyHeader*>(lparam);
        // Notifications from the game list control are sent back to its own window.
        if (header && panels_ && panels_->game_list() &&
            header->from == panels_->game_list()->Window()) {
            return platform::SendMessage(header->from, message, wparam, lparam);
        }
        break;
    }
    case platform::kMessageHotKey:
        // Other hot key ids fall through to the base element.
        if (wparam == kHotKeyId) {
            window_toggle_.Toggle(platform::DesktopIdOf(MainWindow()));
            return 0;
        }
        break;
    case kMessageRunTasks:
        // One message runs every task queued so far.
        deferred_.RunAll();
        return 0;
    default:
        break;
    }
    return engine::Element::WindowMessage(message, wparam, lparam);
}

bool MainFrame::CanClose() {
    // With a restart pending the frame closes without asking the rooms.
    if (context_.restart && *context_.restart) {
        Shutdown();
        return true;
    }
    // When a selected room is closed instead, the lobby stays open this time.
    if (rooms_->CloseSelectedRoom()) {
        return false;
    }
    if (!rooms_->RoomsMayClose()) {
        panels_->ShowMessage(texts::CloseGameFirst());
        return false;
    }
    Shutdown();
    return true;
}

std::intptr_t MainFrame::OnWindowDestroy() {
    Shutdown();
    return engine::Element::OnWindowDestroy();
}

void MainFrame::Shutdown() {
    // Later calls return at once.
    if (shut_down_) {
        return;
    }
    shut_down_ = true;
    // Friends are saved first; a failure is only logged.
    if (!friends_.Save(context_.program_folder + "LocalFriends.xml")) {
        std::fprintf(stderr, "lobby: LocalFriends.xml could not be saved\n");
    }
    if (fetcher_) {
        fetcher_->Stop();
    }
    // Rooms are closed, then the checks are waited for, then the room modules are unloaded.
    rooms_->CloseAllRooms();
    if (games_) {
        games_->Stop();
        games_->launcher().UnloadAll();
    }
    // The close page starts only when the program is not restarting.
    if (!(context_.restart && *context_.restart)) {
        close_page::ClosePageSettings close;
        close.width = settings_.close_page_width;
        close.height = settings_.close_page_height;
        close.address = std::string(FieldText(settings_.close_page));
        close_page::StartClosePage(
            context_.program_folder, close, false,
            [](const std::string& line) { std::fprintf(stderr, "lobby: %s\n", line.c_str()); });
    }
    // The tree is reset before the catalogue it was built over is cleared.
    tree_.reset();
    catalogue_.Clear();
    banner_.Close();
    page_.Close();
    if (panels_) {
        // The fixed panels go into context_.ended_modules rather than being unloaded here.
        panels_->UnloadFixedPanels(context_.ended_modules);
    }
    title_.ReleaseIcon();
}

// ------------------------------------------------------------------ rooms and games

FrameServices MainFrame::Services() {
    // Each call builds a fresh set whose callbacks capture this.
    FrameServices services;
    services.show_message = [this](const platform::GbkText& text) { ShowMessage(text); };
    services.show_page_message = [this](const platform::GbkText& html) {
        if (panels_) {
            panels_->ShowPageMessage(html);
        }
    };
    services.lobby_command = [this](LobbyCommand command, int value, const std::string& text) {
        RunCommand(command, value, text);
    };
    services.post = [this](std::function<void()> task) { Defer(std::move(task)); };
    services.task_started = [this](const std::string& keyword, const platform::GbkText& caption,
                                   std::uint64_t total) { OnTaskStarted(keyword, caption, total); };
    services.task_ended = [this](const std::string& keyword, update::TaskOutcome outcome) {
        OnTaskEnded(keyword, outcome);
    };
    services.home_page = [this] { return HomePage(); };
    services.download_page = [this] { return std::string(FieldText(settings_.download_page)); };
    const std::string folder = context_.program_folder;
    // The help domain is read from Lobby.ini on each call.
    services.help_domain = [folder] {
        auto ini = platform::ProfileFile::Load(folder + "Lobby.ini");
        return ini.GetString("CONFIG", "HELPDOMAIN");
    };
    // Read once per Services call: only NOUPDATE equal to 1 counts; any other value or a missing
    // key leaves it false.
    services.no_update =
        platform::ProfileFile::Load(folder + "inside.ini").GetInt("INSIDE", "NOUPDATE", 0) == 1;
    return services;
}

const panel::LoginResultRecord* MainFrame::LoginRecord() {
    return panels_ ? panels_->login_result() : nullptr;
}

std::string MainFrame::RoomPage(int part) {
    // Part 0 is the bottom page; any other part gives the right page.
    return std::string(
        FieldText(part == 0 ? settings_.room_bottom_page : settings_.room_right_page));
}

void MainFrame::ShowMessage(const platform::GbkText& text) {
    if (panels_) {
        panels_->ShowMessage(text);
    }
}

void MainFrame::ChangeOnlineCount(std::int32_t room_id, std::int32_t delta) {
    // Room 0 is ignored, and captions refresh only when the catalogue reports a change.
    if (room_id != 0 && catalogue_.AddToRoomCount(room_id, delta) && tree_) {
        RefreshCaptions();
    }
}

void MainFrame::SetOnlineCount(std::int32_t room_id, std::int32_t count) {
    if (catalogue_.SetRoomCount(room_id, count) && tree_) {
        RefreshCaptions();
    }
}

void MainFrame::OpenHelpPage(const std::string& keyword) {
    if (lobby_web_commands_) {
        lobby_web_commands_->OpenHelpPage(keyword);
    }
}

void MainFrame::ForgetGameCheck(std::int32_t game_id) {
    // An unknown game id does nothing.
    if (const CatalogueGame* game = catalogue_.FindGame(game_id); game && games_) {
        games_->ForgetCheck(game->keyword);
    }
}

void MainFrame::TabsChanged() {
    if (games_) {
        tab_bar_.Show(games_->launcher().tabs());
    }
}

void MainFrame::OnRoomTabClose(engine::Element* sender) {
    const auto key = tab_bar_.ClosedRoomKey(sender);
    if (!games_ || !key) {
        return;
    }
    platform::WindowHandle window = nullptr;
    // The window of a live room with this key; the last match wins, and with none the deferred
    // task does nothing.
    for (const rooms::RoomTab& room : games_->launcher().tabs()) {
        if (room.room != nullptr && room.key == *key) {
            window = room.window;
        }
    }
    // Closing rebuilds the tab bar, this button included, and asks the room first: both
    // wait until the click has been handled.
    Defer([this, window] {
        // A non-zero result from CloseRoom means the room closed, and that is printed.
        if (window != nullptr && games_ && games_->launcher().CloseRoom(window) != 0) {
            std::printf("lobby: room tab closed\n");
            std::fflush(stdout);
        }
    });
}

// ------------------------------------------------------------------ download tasks

void MainFrame::OnTaskStarted(const std::string& keyword, const platform::GbkText& caption,
                              std::uint64_t total) {
    task_list_.Started(keyword, caption, total);
    ShowTasks();
}

void MainFrame::OnTaskEnded(const std::string& keyword, update::TaskOutcome outcome) {
    task_list_.Ended(keyword, outcome);
    ShowTasks();
}

void MainFrame::OnTaskClose(const std::string& keyword) {
    // The manager's task list is passed so closing can reach the task; layout follows only when
    // Close returns true.
    if (task_list_.Close(keyword, games_ ? &games_->manager().tasks() : nullptr)) {
        ShowTasks();
    }
}

void MainFrame::ShowTasks() {
    // The panel bar is laid out again only when Show returns true.
    if (task_list_.Show(games_ ? &games_->manager().tasks() : nullptr)) {
        LayOutPanelBar(Height() - kTitleHeight);
    }
}

void MainFrame::Defer(std::function<void()> task) {
    deferred_.Add(std::move(task));
    // One message is posted per Add, but RunAll drains the whole queue, so later messages may find
    // it empty.
    platform::PostMessage(MainWindow(), kMessageRunTasks);
}

} // namespace lobby
