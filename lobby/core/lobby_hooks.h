#pragma once

#include "lobby/core/game_catalogue.h"
#include "panel/panel_event.h"
#include "platform/window/window.h"

#include <cstdint>
#include <string>

// The places where the room launcher, the game install and update manager and the web
// command bridge plug into the main frame. Each comes with the behaviour the lobby has
// without that part: no rooms, no installer, web commands that only open plain web
// addresses in the user's browser.
namespace lobby {

class RoomLauncher {
  public:
    virtual ~RoomLauncher() = default;
    // A game client started by a room is running (the lobby must not close then).
    virtual bool GameClientRunning() = 0;
    // Every open room agrees to close.
    virtual bool RoomsMayClose() = 0;
    // When a room tab is the selected tab: closes that room and answers true.
    virtual bool CloseSelectedRoom() = 0;
    virtual void CloseAllRooms() = 0;
    // A double click on a room (or the popup menu's enter command). False on failure; the
    // frame then shows "进入 %s 游戏的房间失败!".
    virtual bool EnterRoom(const CatalogueGame& game, const CatalogueRoom& room) = 0;
    // A room window's panel event; -1 for a window that is no room.
    virtual std::intptr_t OnRoomEvent(platform::WindowHandle window,
                                      const panel::PanelEvent& event) = 0;
    // Every room window goes to the web view's place.
    virtual void PlaceRooms(const platform::Rect& rect) = 0;
};

class NoRoomLauncher final : public RoomLauncher {
  public:
    bool GameClientRunning() override { return false; }
    bool RoomsMayClose() override { return true; }
    bool CloseSelectedRoom() override { return false; }
    void CloseAllRooms() override {}
    bool EnterRoom(const CatalogueGame&, const CatalogueRoom&) override { return false; }
    std::intptr_t OnRoomEvent(platform::WindowHandle, const panel::PanelEvent&) override {
        return panel::kPanelEventUnknownWindow;
    }
    void PlaceRooms(const platform::Rect&) override {}
};

class GameInstaller {
  public:
    virtual ~GameInstaller() = default;
    // The popup menu's download command for a game.
    virtual void DownloadGame(const CatalogueGame& game) = 0;
    // After every login: forget which games were already compared with the server.
    virtual void ForgetCheckedGames() = 0;
};

class NoGameInstaller final : public GameInstaller {
  public:
    void DownloadGame(const CatalogueGame&) override {}
    void ForgetCheckedGames() override {}
};

class WebCommands {
  public:
    virtual ~WebCommands() = default;
    // A tool button's target of the form "$WORD:argument".
    virtual void Run(const std::string& command) = 0;
    // A click on a game: the game's help page.
    virtual void OpenHelpPage(const CatalogueGame& game) = 0;
};

} // namespace lobby
