/*
 * Loads the lobby's three fixed panel modules, places their windows and routes their events. The
 * message panel loads first, so a failure of the login panel can already be shown through it. A
 * panel that fails to load is logged and left out; later calls check loaded() before using it.
 * OnPanelEvent finds which panel sent an event by comparing window handles, and passes any other
 * window on to LobbyActions as a room event. Login events drive the update check. The check runs
 * with the main and login windows disabled, then answers the login panel with a status record or
 * with null.
 */
#include "lobby/core/panel_host.h"

#include "lobby/core/fixed_text.h"
#include "lobby/core/lobby_texts.h"
#include "panel/login_status_record.h"
#include "platform/path_mapping.h"
#include "platform/text/code_page.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace lobby {

namespace {

// With these sizes, the message and login panels are centred on the screen.
constexpr int kMessageWidth = 398;
constexpr int kMessageHeight = 169;
constexpr int kLoginWidth = 398;
constexpr int kLoginHeight = 354;
constexpr int kTreeSize = 300;
constexpr int kTreeImageCount = 13;
// 255 leaves room for the terminator in that 256-byte buffer.
constexpr std::size_t kUpdateSiteLimit = 255; // the lobby's buffer is 256 bytes

std::string Gbk(const char* utf8) {
    return platform::Utf8ToGbk(utf8);
}

const char* PageOrBlank(const char* address) {
    // An empty page setting becomes about:blank, so the login panel is always given an address.
    return address[0] != '\0' ? address : "about:blank";
}

// The update site the login panel passes: at most `length` bytes at `address`, never more
// than the lobby's buffer holds and never past the text's own end.
std::string CopyUpdateSite(const panel::PanelEvent& event) {
    // The event carries the text pointer in second and its length in first.
    const char* text = reinterpret_cast<const char*>(event.second);
    if (text == nullptr || event.first <= 0) {
        return {};
    }
    // Example: first = 1000 gives a limit of 255, and strnlen stops sooner at a NUL. first = 10
    // over "abc" gives "abc".
    const std::size_t limit = std::min<std::size_t>(event.first, kUpdateSiteLimit);
    return std::string(text, strnlen(text, limit));
}

void LogFailure(const char* what, const PanelModuleHolder& holder) {
    std::fprintf(stderr, "lobby: %s not loaded: %s\n", what, holder.error().c_str());
}

} // namespace

PanelHost::PanelHost(LobbyActions& actions, LobbyUpdater& updater)
    : actions_(actions), updater_(updater) {}

PanelHost::~PanelHost() {
    UnloadFixedPanels();
}

void PanelHost::LoadFixedPanels(const std::string& program_folder,
                                platform::WindowHandle main_window, const LobbySettings& settings,
                                platform::Rect screen) {
    // Both pages are kept for the check-failed page that RunUpdateCheck may show later.
    home_page_ = FieldText(settings.home_page);
    download_page_ = FieldText(settings.download_page);
    // The message panel must come first: LoadLoginPanel's failure path calls ShowMessage, which
    // needs it loaded.
    LoadMessagePanel(program_folder, main_window, screen);
    LoadLoginPanel(program_folder, main_window, settings, screen);
    LoadGameListPanel(program_folder, main_window);
}

void PanelHost::LoadMessagePanel(const std::string& folder, platform::WindowHandle main_window,
                                 platform::Rect screen) {
    if (message_.Load(platform::MapPath(".\\Panels\\Peltic.dll", folder)) !=
        PanelModuleHolder::LoadResult::Loaded) {
        LogFailure("message panel", message_);
        return;
    }
    panel::PanelObject* object = message_.object();
    // The panel takes its title in GBK, so the UTF-8 literal is converted.
    object->CreatePanelWindow(Gbk("消息对话框").c_str(), main_window, 0, folder.c_str());
    // Example: on a 1920x1080 screen this places the panel at x = (1920-398)/2 = 761 and y =
    // (1080-169)/2 = 455.
    object->Move((screen.Width() - kMessageWidth) / 2, (screen.Height() - kMessageHeight) / 2,
                 kMessageWidth, kMessageHeight);
}

void PanelHost::LoadLoginPanel(const std::string& folder, platform::WindowHandle main_window,
                               const LobbySettings& settings, platform::Rect screen) {
    if (login_.Load(platform::MapPath(".\\Panels\\Ostrel.dll", folder)) !=
        PanelModuleHolder::LoadResult::Loaded) {
        LogFailure("login panel", login_);
        ShowMessage(texts::LoginPanelMissing());
        return;
    }
    auto* login = login_.As<panel::LoginPanelObject>();
    login->CreatePanelWindow(Gbk("登录对话框").c_str(), main_window, 0, folder.c_str());
    login->Move((screen.Width() - kLoginWidth) / 2, (screen.Height() - kLoginHeight) / 2,
                kLoginWidth, kLoginHeight);
    // The three page slots 0, 1 and 2 each get their own settings address.
    login->SetPage(0, PageOrBlank(settings.login_message_page));
    login->SetPage(1, PageOrBlank(settings.login_top_page));
    login->SetPage(2, PageOrBlank(settings.login_bottom_page));
    login->Show(1);
}

void PanelHost::LoadGameListPanel(const std::string& folder, platform::WindowHandle main_window) {
    if (game_list_.Load(platform::MapPath(".\\Panels\\Vimbry.dll", folder)) !=
        PanelModuleHolder::LoadResult::Loaded) {
        LogFailure("game list panel", game_list_);
        return;
    }
    auto* tree = game_list_.As<panel::GameListPanelObject>();
    tree->CreatePanelWindow(Gbk("游戏列表").c_str(), main_window, 0, folder.c_str());
    tree->Move(0, 0, kTreeSize, kTreeSize);
    tree->Show(1);
    // Adds 13 bitmaps, 0.BMP to 12.BMP, in that order.
    for (int n = 0; n < kTreeImageCount; ++n) {
        const std::string name = "ICO\\TreeNode\\" + std::to_string(n) + ".BMP";
        tree->AddBitmap(platform::MapPath(name, folder).c_str(), 0);
    }
}

void PanelHost::UnloadFixedPanels(std::vector<platform::Module>* keep) {
    // Panels are torn down in the reverse of their load order. With keep, each object is still
    // destroyed and its exit still runs; only libraries that are still loaded are kept.
    for (PanelModuleHolder* holder : {&game_list_, &login_, &message_}) {
        if (keep == nullptr) {
            holder->Unload();
        } else if (platform::Module module = holder->Release(); module.IsLoaded()) {
            keep->push_back(std::move(module));
        }
    }
}

bool PanelHost::IsPanelWindow(const PanelModuleHolder& holder, platform::WindowHandle window) {
    // A null window never matches, so such an event falls through to the room handling.
    return holder.loaded() && window != nullptr && holder.object()->Window() == window;
}

std::intptr_t PanelHost::OnPanelEvent(platform::WindowHandle from, const panel::PanelEvent& event) {
    if (IsPanelWindow(message_, from)) {
        OnMessagePanelEvent(event);
        return 0;
    }
    if (IsPanelWindow(login_, from)) {
        OnLoginPanelEvent(event);
        return 0;
    }
    if (IsPanelWindow(game_list_, from)) {
        // Only click through double-click events reach the tree handler, with first narrowed to 32
        // bits; other game-list events are answered 0 and dropped.
        if (event.kind >= panel::kGameListClick && event.kind <= panel::kGameListDoubleClick) {
            actions_.OnTreeEvent(event.kind, static_cast<std::uint32_t>(event.first));
        }
        return 0;
    }
    return actions_.OnRoomEvent(from, event);
}

void PanelHost::OnMessagePanelEvent(const panel::PanelEvent& event) {
    if (event.kind == panel::kMessagePanelHide || event.kind == panel::kMessagePanelShow) {
        ShowMessagePanel(event.kind == panel::kMessagePanelShow);
    }
}

void PanelHost::OnLoginPanelEvent(const panel::PanelEvent& event) {
    switch (event.kind) {
    case panel::kLoginDialogClosed:
        ShowLogin(false);
        break;
    case panel::kLoginComplete:
        // The login panel is hidden before AfterLogin runs.
        login_.object()->Show(0);
        actions_.AfterLogin();
        break;
    case panel::kLoginUpdateCheck:
    case panel::kLoginUpdateCheckByUser:
        RunUpdateCheck(event, event.kind == panel::kLoginUpdateCheckByUser);
        break;
    default:
        break;
    }
}

void PanelHost::RunUpdateCheck(const panel::PanelEvent& event, bool manual) {
    // The site is copied into a member, so it outlives the event and stays readable through
    // last_update_site().
    last_update_site_ = CopyUpdateSite(event);
    platform::WindowHandle login_window = login_.object()->Window();
    // CheckLobby runs on this thread. Both windows are disabled until it returns, then re-enabled
    // and brought forward.
    actions_.EnableMainWindow(false);
    platform::EnableWindow(login_window, false);
    const UpdateOutcome outcome = updater_.CheckLobby(last_update_site_, manual);
    actions_.EnableMainWindow(true);
    platform::EnableWindow(login_window, true);
    actions_.BringMainWindowForward();
    platform::SetForegroundWindow(login_window);
    // An automatic check that ends well resumes the login silently with null. A manual check gives
    // the login panel a status text. An automatic check that fails reports through the message
    // panel instead.
    switch (outcome) {
    case UpdateOutcome::UpToDate:
        AnswerLogin(manual ? texts::UpToDate().Bytes().c_str() : nullptr);
        break;
    case UpdateOutcome::NothingToUpdate:
        AnswerLogin(manual ? texts::NothingToUpdate().Bytes().c_str() : nullptr);
        break;
    case UpdateOutcome::UpdateCheckFailed:
        if (manual) {
            AnswerLogin(texts::UpdateCheckFailed().Bytes().c_str());
        } else {
            ShowMessage(texts::UpdateCheckFailed());
            AnswerLogin(nullptr);
        }
        break;
    case UpdateOutcome::CheckFailed:
        ShowPageMessage(texts::LobbyCheckFailedPage(home_page_, download_page_));
        AnswerLogin(nullptr);
        break;
    // Neither restart nor close answers the login panel; the lobby is asked to close.
    case UpdateOutcome::MustRestart:
        actions_.SetRestart();
        actions_.RequestClose();
        break;
    case UpdateOutcome::MustClose:
        actions_.RequestClose();
        break;
    }
}

void PanelHost::AnswerLogin(const char* status) {
    if (status == nullptr) {
        login_.As<panel::LoginPanelObject>()->ContinueLogin(nullptr);
        return;
    }
    // A zeroed record gets the status through CopyToField.
    panel::LoginStatusRecord record{};
    CopyToField(record.message, status);
    login_.As<panel::LoginPanelObject>()->ContinueLogin(&record);
}

void PanelHost::ShowMessagePanel(bool show) {
    if (message_.loaded()) {
        message_.object()->Show(show ? 1 : 0);
    }
}

void PanelHost::ShowLogin(bool show) {
    // While a game client runs, the login dialog can be neither shown nor hidden.
    if (actions_.GameClientRunning()) {
        ShowMessage(texts::CloseGameFirst());
        return;
    }
    if (!login_.loaded()) {
        ShowMessage(texts::LoginPanelMissing());
        return;
    }
    login_.As<panel::LoginPanelObject>()->ShowLogin(show ? 1 : 0, 0);
    // Hiding the login dialog while the main window is minimised closes the lobby.
    if (!show && actions_.MainWindowMinimised()) {
        actions_.RequestClose();
    }
}

void PanelHost::ShowMessage(const platform::GbkText& text) {
    // Every message is logged in UTF-8, even when no message panel is loaded.
    std::fprintf(stderr, "lobby: message: %s\n", text.ToUtf8().c_str());
    if (message_.loaded()) {
        message_.As<panel::MessagePanelObject>()->ShowMessage(text.Bytes().c_str(), 0, 0);
    }
}

void PanelHost::ShowPageMessage(const platform::GbkText& html) {
    if (message_.loaded()) {
        message_.As<panel::MessagePanelObject>()->ShowPageMessage(html.Bytes().c_str(), 0, 0);
    }
}

bool PanelHost::CopyLoginResult() {
    if (!login_.loaded()) {
        return false;
    }
    const panel::LoginResultRecord* result = login_.As<panel::LoginPanelObject>()->LoginResult();
    if (result == nullptr) {
        return false;
    }
    // The record is copied by value into the optional, so login_result() stays valid until the
    // next successful copy.
    login_result_ = *result;
    return true;
}

panel::MessagePanelObject* PanelHost::message_panel() const {
    // An unloaded holder has a null object, and static_cast keeps it null.
    return message_.As<panel::MessagePanelObject>();
}
panel::LoginPanelObject* PanelHost::login_panel() const {
    return login_.As<panel::LoginPanelObject>();
}
panel::GameListPanelObject* PanelHost::game_list() const {
    return game_list_.As<panel::GameListPanelObject>();
}

} // namespace lobby
