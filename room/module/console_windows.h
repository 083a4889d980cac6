#pragma once

// The command console's windows in the room window: the command line (an edit child shown
// by "CMD:SHELL" with Shift, run with Enter) and the "debug" edit window with the ticket of
// the last launch. It is the console's window half; clearing the chat and locating a seat
// it leaves to the frame.
//
// Threads: the window's thread, under the window's lock, as the frame.

#include "platform/window/window.h"
#include "room/core/chat_lines.h"
#include "room/core/room_console.h"
#include "room/session/room_session.h"

#include <cstdint>

namespace room::module {

inline constexpr std::uint32_t kConsoleMessage = 0x13A0;
inline constexpr std::uintptr_t kConsoleEnter = 0x202;

class ConsoleWindows final : public ConsoleWindow {
  public:
    // What the console windows leave to the frame.
    class Frame {
      public:
        virtual void ShowLine(const ChatLine& line) = 0;
        virtual void ClearChat() = 0;
        virtual void Locate(std::uint16_t table, std::uint8_t seat) = 0;

      protected:
        ~Frame() = default;
    };

    ConsoleWindows(session::RoomSession& session, Frame& frame)
        : session_(session), frame_(frame) {}

    void Create(platform::WindowHandle parent);
    // The command line along the foot of the table area.
    void Place(int width, int top, int height);
    // A command message of the command line: Enter posts kConsoleMessage to `parent`.
    bool OnCommand(platform::WindowHandle parent, std::uintptr_t wparam);
    // "CMD:SHELL" with Shift: the command line is shown and takes the focus.
    void OpenShell();
    // kConsoleMessage: the command line's text is run, its output shown as console lines.
    void RunCommand();
    // After a launch: the "debug" window shows the launch's ticket.
    void ShowDebugText();

    // ConsoleWindow.
    void HideConsole() override;
    bool ToggleTextConsole() override;
    void ToggleDebug() override;
    void ClearChat() override { frame_.ClearChat(); }
    void Locate(std::uint16_t table, std::uint8_t seat) override { frame_.Locate(table, seat); }

  private:
    session::RoomSession& session_;
    Frame& frame_;
    platform::WindowHandle command_ = nullptr;
    platform::WindowHandle debug_ = nullptr;
};

} // namespace room::module
