#pragma once

#include "panel/panel_event.h"
#include "platform/window/window.h"

#include <cstdint>
#include <string>

namespace lobby {

// What the self-update check before a login found (the updater itself lands with the
// install and update manager; until then the lobby answers NothingToUpdate).
enum class UpdateOutcome {
    UpToDate,
    MustClose,
    CheckFailed,
    MustRestart,
    NothingToUpdate,
    // The updater could not be started, did not end in time, or gave no known answer:
    // the login goes on, and the user is told the check failed.
    UpdateCheckFailed,
};

class LobbyUpdater {
  public:
    virtual ~LobbyUpdater() = default;
    // `site` is the update site the user chose (empty: the first server); `manual` when
    // the user asked for the check.
    virtual UpdateOutcome CheckLobby(const std::string& site, bool manual) = 0;
};

class NoLobbyUpdater final : public LobbyUpdater {
  public:
    UpdateOutcome CheckLobby(const std::string&, bool) override {
        return UpdateOutcome::NothingToUpdate;
    }
};

// The main frame's side of what the panels ask for. The panel host decides what an event
// means; these carry it out.
class LobbyActions {
  public:
    virtual ~LobbyActions() = default;
    // Whether a game client started by a room is running (the lobby must not close then).
    virtual bool GameClientRunning() = 0;
    virtual bool MainWindowMinimised() = 0;
    // Posts a close request to the main window.
    virtual void RequestClose() = 0;
    // The restart flag (a self-update asks for a restart through the lobby shell).
    virtual void SetRestart() = 0;
    // The after-login sequence, after the login panel has been hidden.
    virtual void AfterLogin() = 0;
    // A click (kind 0), right click (1) or double click (2) on a tree item.
    virtual void OnTreeEvent(std::int32_t kind, std::uint32_t item) = 0;
    // A room window's event; -1 when `window` is no room of the lobby.
    virtual std::intptr_t OnRoomEvent(platform::WindowHandle window,
                                      const panel::PanelEvent& event) = 0;
    // Disables (false) or enables the main window during an update check, and brings it
    // to the front afterwards.
    virtual void EnableMainWindow(bool enable) = 0;
    virtual void BringMainWindowForward() = 0;
};

} // namespace lobby
