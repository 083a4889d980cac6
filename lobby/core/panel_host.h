#pragma once

#include "lobby/core/lobby_actions.h"
#include "lobby/core/lobby_settings.h"
#include "lobby/core/panel_module_holder.h"
#include "panel/game_list_panel_object.h"
#include "panel/login_panel_object.h"
#include "panel/login_result_record.h"
#include "panel/message_panel_object.h"
#include "panel/panel_event.h"
#include "platform/window/window.h"

#include <optional>
#include <string>
#include <vector>

namespace lobby {

// The three fixed panels of the lobby (message, login, game list): loading them at their
// places, routing their events, the messages the lobby shows, and the lobby's copy of the
// login result.
class PanelHost {
  public:
    PanelHost(LobbyActions& actions, LobbyUpdater& updater);
    ~PanelHost();
    PanelHost(const PanelHost&) = delete;
    PanelHost& operator=(const PanelHost&) = delete;

    // Loads, places and configures the three panels under `main_window`. A panel that
    // fails to load is left out (its error() says why). `screen` is the primary screen.
    void LoadFixedPanels(const std::string& program_folder, platform::WindowHandle main_window,
                         const LobbySettings& settings, platform::Rect screen);
    // Unloads the game list, login and message panels, in that order. With `keep`, their
    // libraries stay mapped in it (see PanelModuleHolder::Release).
    void UnloadFixedPanels(std::vector<platform::Module>* keep = nullptr);

    // The main window's answer to a panel event from `from`: 0 when handled, -1 when the
    // window belongs to no panel the lobby knows.
    std::intptr_t OnPanelEvent(platform::WindowHandle from, const panel::PanelEvent& event);

    // Lobby command 3: hides or shows the message panel.
    void ShowMessagePanel(bool show);
    // Lobby command 4: shows or hides the login dialog unless a game client is running.
    void ShowLogin(bool show);
    // A plain text for the user (never read as markup); shows the message panel.
    void ShowMessage(const platform::GbkText& text);
    // An HTML fragment of the lobby's own templates.
    void ShowPageMessage(const platform::GbkText& html);

    // Copies the login panel's result into the lobby's copy; false (the old copy stays)
    // when the panel has none.
    bool CopyLoginResult();
    // The lobby's one copy of the login result; null before the first login.
    const panel::LoginResultRecord* login_result() const {
        return login_result_ ? &*login_result_ : nullptr;
    }

    panel::MessagePanelObject* message_panel() const;
    panel::LoginPanelObject* login_panel() const;
    panel::GameListPanelObject* game_list() const;
    const PanelModuleHolder& message_holder() const { return message_; }
    const PanelModuleHolder& login_holder() const { return login_; }
    const PanelModuleHolder& game_list_holder() const { return game_list_; }

    // The text of the update site that the login panel passed, as the lobby copied it.
    const std::string& last_update_site() const { return last_update_site_; }

  private:
    void LoadMessagePanel(const std::string& folder, platform::WindowHandle main_window,
                          platform::Rect screen);
    void LoadLoginPanel(const std::string& folder, platform::WindowHandle main_window,
                        const LobbySettings& settings, platform::Rect screen);
    void LoadGameListPanel(const std::string& folder, platform::WindowHandle main_window);
    void OnMessagePanelEvent(const panel::PanelEvent& event);
    void OnLoginPanelEvent(const panel::PanelEvent& event);
    void RunUpdateCheck(const panel::PanelEvent& event, bool manual);
    void AnswerLogin(const char* status);
    static bool IsPanelWindow(const PanelModuleHolder& holder, platform::WindowHandle window);

    LobbyActions& actions_;
    LobbyUpdater& updater_;
    PanelModuleHolder message_;
    PanelModuleHolder login_;
    PanelModuleHolder game_list_;
    std::optional<panel::LoginResultRecord> login_result_;
    std::string last_update_site_;
    std::string home_page_;
    std::string download_page_;
};

} // namespace lobby
