/*
 * Implements the parts the main frame reaches through its hooks. SelfUpdater runs the lobby's
 * self-update and maps the updater's reaction to an UpdateOutcome. GameRooms starts a background
 * version check before a room is entered or a game is downloaded. The check's callback hands its
 * result to the UI thread through FrameServices::post, where OnChecked shows messages, adds a
 * download task and enters the room. Download tasks report their end the same way.
 * LobbyWebCommands turns web page commands into program starts, message boxes or pages in the
 * lobby tab.
 */
#include "lobby/frame/lobby_parts.h"

#include "lobby/self_update/lobby_self_update.h"
#include "lobby/update/update_texts.h"
#include "lobby/web_commands/web_command.h"
#include "platform/path_mapping.h"
#include "platform/process.h"
#include "platform/text/code_page.h"
#include "platform/window/dialogs.h"
#include "platform/window/window.h"

#include <cstdio>
#include <cstring>

namespace lobby {
namespace {

void Log(const platform::GbkText& line) {
    std::fprintf(stderr, "lobby: %s\n", line.ToUtf8().c_str());
}

// The web commands' lines quote the command's words, which came in as GBK, and what the
// lobby made of them.
void LogWebCommand(const std::string& gbk_line) {
    Log(platform::GbkText::FromBytes(gbk_line));
}

} // namespace

// ------------------------------------------------------------------ self-update

UpdateOutcome SelfUpdater::CheckLobby(const std::string& site, bool manual) {
    self_update::SelfUpdateSettings settings;
    settings.updater_path = platform::MapPath("..\\AutoUpdate.exe", folder_);
    settings.auto_server_path = folder_ + "AutoServer.ini";
    // The pump dispatches the UI thread's waiting messages whenever the self-update calls it.
    settings.pump = [] { platform::DispatchWaitingMessages(); };
    settings.log = Log;
    switch (self_update::RunLobbySelfUpdate(settings, manual, site)) {
    case self_update::UpdaterReaction::kContinue:
        return UpdateOutcome::UpToDate;
    case self_update::UpdaterReaction::kClose:
        return UpdateOutcome::MustClose;
    case self_update::UpdaterReaction::kLobbyCheckFailed:
        return UpdateOutcome::CheckFailed;
    case self_update::UpdaterReaction::kRestart:
        return UpdateOutcome::MustRestart;
    // Run-again and updater failure both end as UpdateCheckFailed, like any reaction not listed.
    case self_update::UpdaterReaction::kRunAgain:
    case self_update::UpdaterReaction::kUpdaterFailed:
        break;
    }
    return UpdateOutcome::UpdateCheckFailed;
}

// ------------------------------------------------------------------ games and rooms

GameRooms::GameRooms(std::string program_folder, rooms::RoomHost& host, FrameServices services)
    : folder_(std::move(program_folder)), services_(std::move(services)),
      launcher_(host, folder_ + "Panels/"), manager_([this] {
          // The lambda reads folder_, which is set first because it is declared first; launcher_
          // and manager_ rely on that order, and checks_ is declared after the manager_ it is
          // given.
          update::UpdateSettings settings;
          settings.program_folder = folder_;
          // Servers come from AutoServer.ini in the program folder; problems go to the log.
          settings.servers = update::ReadUpdateServers(folder_ + "AutoServer.ini", Log);
          settings.log = Log;
          return settings;
      }()),
      checks_(manager_) {}

GameRooms::~GameRooms() {
    // Waits for the checks started through checks_, whose callbacks capture this.
    Stop();
}

void GameRooms::Stop() {
    checks_.WaitAll();
}

bool GameRooms::EnterRoom(const CatalogueGame& game, const CatalogueRoom& room) {
    panel::RoomEntryRecord entry = MakeRoomEntry(game, room);
    // With NOUPDATE the room is entered at once, and the result is Enter's.
    if (services_.no_update) {
        return Enter(entry);
    }
    // The check asks a server: it runs on its own thread and the entry goes on when the
    // answer is back on the UI thread.
    checks_.Start(game.keyword, game.caption, update::CheckMode::kAutomatic, {},
                  [this, entry](const update::CheckResult& result) {
                      // The entry is captured by value in both lambdas, since the local record is
                      // gone by the time the answer comes.
                      services_.post([this, entry, result] { OnChecked(result, false, &entry); });
                  });
    // True here only means the check started; the entry may still fail later.
    return true;
}

void GameRooms::DownloadGame(const CatalogueGame& game) {
    checks_.Start(game.keyword, game.caption, update::CheckMode::kManual, {},
                  [this](const update::CheckResult& result) {
                      // A manual check with no entry: OnChecked may report that the game is
                      // already newest and never enters a room.
                      services_.post([this, result] { OnChecked(result, true, nullptr); });
                  });
}

void GameRooms::OnChecked(const update::CheckResult& result, bool manual,
                          const panel::RoomEntryRecord* entry) {
    using update::CheckStatus;
    const std::string& keyword = result.request.keyword;
    // With no key file a page message is shown, captioned from the entry's field when there is an
    // entry and from the request otherwise.
    if (result.status == CheckStatus::kNoKeyFile) {
        const platform::GbkText caption =
            entry ? platform::GbkText::FromField(entry->game_caption) : result.request.caption;
        services_.show_page_message(update::texts::GameCheckFailedPage(
            manual, caption, services_.home_page(),
            update::texts::DownloadPage(services_.download_page(), services_.home_page())));
    } else if (manual && result.status == CheckStatus::kUpToDate) {
        services_.show_message(update::texts::AlreadyNewest(keyword));
    }
    // The download task and the room entry are decided separately, so one result can both queue a
    // download and enter the room.
    if (update::WantsDownloadTask(result.status)) {
        AddTask(result.request);
    }
    if (entry && update::MayEnterRoom(result.status)) {
        Enter(*entry);
    }
}

bool GameRooms::Enter(const panel::RoomEntryRecord& entry) {
    if (!launcher_.EnterRoom(entry)) {
        return false;
    }
    // Operators and tests follow room entries on the program's output, with where the room
    // lies in the main window: the room log names its targets in the room's own coordinates.
    const platform::Rect& area = launcher_.RoomArea();
    // Prints, for example, "lobby: entered room 7 of game 3 at 0,40 800x560".
    std::printf("lobby: entered room %d of game %d at %d,%d %dx%d\n", entry.room_id, entry.game_id,
                area.left, area.top, area.Width(), area.Height());
    std::fflush(stdout);
    return true;
}

void GameRooms::AddTask(update::DownloadRequest request) {
    // Copied before the request is moved into Add.
    const std::string keyword = request.keyword;
    const platform::GbkText caption = request.caption;
    const std::uint64_t total = request.total;
    auto added = manager_.tasks().Add(
        std::move(request), {}, [this](const std::string& keyword, update::TaskOutcome outcome) {
            // The worker's report is posted to the UI thread; keyword and outcome are captured by
            // value.
            services_.post([this, keyword, outcome] {
                // The task leaves the manager's list before the container is told of its end.
                manager_.tasks().Remove(keyword);
                std::printf("lobby: download of %s %s\n", keyword.c_str(),
                            outcome == update::TaskOutcome::kDone ? "done" : "stopped");
                std::fflush(stdout);
                if (services_.task_ended) {
                    services_.task_ended(keyword, outcome);
                }
                // A finished download rereads the game's icons through GameDownloaded; a stopped
                // one makes the manager forget the game's check.
                if (outcome == update::TaskOutcome::kDone) {
                    services_.lobby_command(LobbyCommand::GameDownloaded, 1, keyword);
                } else {
                    manager_.ForgetCheck(keyword);
                    services_.lobby_command(LobbyCommand::ForgetGameCheck, 1, keyword);
                }
            });
        });
    // A refusal goes to the message panel; an added task shows itself in the container.
    const platform::GbkText refusal = update::texts::AddRefusal(added);
    // An empty refusal text means the task was added.
    if (!refusal.Empty()) {
        services_.show_message(refusal);
    } else if (services_.task_started) {
        services_.task_started(keyword, caption, total);
    }
}

// ------------------------------------------------------------------ web commands

LobbyWebCommands::LobbyWebCommands(std::string program_folder, FrameServices services,
                                   std::function<const panel::LoginResultRecord*()> login,
                                   std::function<platform::WindowHandle()> main_window)
    : folder_(std::move(program_folder)), services_(std::move(services)), login_(std::move(login)),
      main_window_(std::move(main_window)) {}

void LobbyWebCommands::Run(const std::string& command) {
    web_commands::WebCommandContext context;
    context.program_folder = folder_;
    context.platform_domain = services_.home_page();
    // Without a login record the context's account and password stay empty.
    if (const panel::LoginResultRecord* login = login_()) {
        context.account = login->Account();
        context.account_password = login->Password();
    }
    web_commands::WebAction action = web_commands::InterpretWebCommand(command, context);
    using Kind = web_commands::WebAction::Kind;
    switch (action.kind) {
    case Kind::kRunProgram:
        // The program starts in the program folder; a failure is only logged.
        if (!platform::Process::Start(action.program, action.arguments, folder_)) {
            LogWebCommand("web command: cannot start " + action.program);
        }
        break;
    case Kind::kMessageBox:
        // The message box belongs to the main window, which login_ and main_window_ supply when
        // the command runs.
        platform::MessageBox(main_window_(), action.text, platform::Utf8ToGbk("系统提示"));
        break;
    case Kind::kOpenPage:
        // The action's text becomes the address opened in the lobby tab.
        services_.lobby_command(LobbyCommand::SelectLobbyTab, 0, action.text);
        break;
    case Kind::kRefused:
        LogWebCommand("web command refused: " + action.reason);
        break;
    case Kind::kNothing:
        break;
    }
}

void LobbyWebCommands::OpenHelpPage(const CatalogueGame& game) {
    OpenHelpPage(game.keyword);
}

void LobbyWebCommands::OpenHelpPage(const std::string& keyword) {
    std::string address = web_commands::HelpPageAddress(services_.help_domain(), folder_, keyword);
    // An empty address means there is no help page for this keyword, and nothing changes.
    if (address.empty()) {
        return;
    }
    services_.lobby_command(LobbyCommand::SelectLobbyTab, 0, address);
    // Value 1 shows the panel bar beside the help page.
    services_.lobby_command(LobbyCommand::ShowPanelBar, 1, {});
}

} // namespace lobby
