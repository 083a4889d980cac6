/*
 * Creates two native edit controls under the room window: a command line and a debug text box.
 * Pressing Enter in the command line reaches OnCommand as a parent notification. That posts a
 * console message to the parent, which later calls RunCommand. RunCommand runs the text through
 * the session's console and shows each output line with the local time. Other members show or hide
 * the two controls and switch the log's echo to standard error.
 */
#include "room/module/console_windows.h"

#include "platform/text/code_page.h"
#include "platform/window/controls.h"

#include <ctime>
#include <iostream>

namespace room::module {

namespace {

// The command line's control id, used by OnCommand to know its notifications.
constexpr std::intptr_t kConsoleId = 0x13A;
// Set as the edit control's limit and used again to cut the text in RunCommand.
constexpr std::size_t kCommandLongest = 1024;

} // namespace

void ConsoleWindows::Create(platform::WindowHandle parent) {
    if (!parent) {
        return;
    }
    // Created without the visible style; OpenShell shows it.
    command_ = platform::CreateWindow(
        platform::WindowCreation{platform::kEditClass, "COMMAND", platform::kStyleChild,
                                 platform::Rect{0, 0, 200, 16}, parent, kConsoleId});
    if (command_) {
        platform::EditSetLimit(command_, kCommandLongest);
    }
    // Also hidden until ToggleDebug shows it; Place never moves it.
    debug_ = platform::CreateWindow(
        platform::WindowCreation{platform::kEditClass, "debug", platform::kStyleChild,
                                 platform::Rect{10, 100, 810, 115}, parent});
}

void ConsoleWindows::Place(int width, int top, int height) {
    if (command_) {
        // Spans the full width, from `top` down by `height`.
        platform::MoveWindow(command_, platform::Rect{0, top, width, top + height});
    }
}

bool ConsoleWindows::OnCommand(platform::WindowHandle parent, std::uintptr_t wparam) {
    // The low 16 bits carry the control id, the rest the notification code; both must match.
    if ((wparam & 0xFFFF) != static_cast<std::uintptr_t>(kConsoleId) ||
        (wparam >> 16) != platform::kEditEnter) {
        return false;
    }
    // Only posted: the command runs when the parent handles kConsoleMessage.
    platform::PostMessage(parent, kConsoleMessage, kConsoleEnter);
    return true;
}

void ConsoleWindows::OpenShell() {
    if (command_) {
        platform::EditSetText(command_, "COMMAND SHELL.");
        platform::ShowWindow(command_, platform::ShowMode::Show);
        platform::SetFocus(command_);
    }
    // The link is told even when the command control could not be created.
    session_.link().SetConsoleVisible(true);
}

void ConsoleWindows::RunCommand() {
    RoomConsole* console = session_.console();
    if (!command_ || !console) {
        return;
    }
    std::string text = platform::EditText(command_);
    if (text.size() > kCommandLongest) {
        text.resize(kCommandLongest);
    }
    // The control's text is GBK; the console takes UTF-8.
    const RoomConsole::Result result = console->Run(platform::GbkToUtf8(text));
    std::time_t now = std::time(nullptr);
    std::tm local{};
    // One time stamp serves every output line of the command.
    localtime_r(&now, &local);
    for (const std::string& line : result.output) {
        frame_.ShowLine(ConsoleOutput(line, local));
    }
    // Text that did not run stays in the line for editing.
    if (result.ran) {
        platform::EditSetText(command_, "");
    }
}

void ConsoleWindows::ShowDebugText() {
    if (debug_ && session_.game()) {
        platform::EditSetText(debug_, session_.game()->DebugText());
    }
}

void ConsoleWindows::HideConsole() {
    if (command_) {
        platform::ShowWindow(command_, platform::ShowMode::Hide);
    }
    session_.link().SetConsoleVisible(false);
}

bool ConsoleWindows::ToggleTextConsole() {
    RoomLog& log = session_.log();
    // Each call flips the echo: set means cleared and false, unset means set and true.
    if (log.HasEcho()) {
        log.SetEcho({});
        return false;
    }
    // The text console of this system is the program's standard error.
    log.SetEcho([](std::string_view line) { std::cerr << line << "\r\n"; });
    return true;
}

void ConsoleWindows::ToggleDebug() {
    if (!debug_) {
        return;
    }
    const bool shown = platform::IsVisible(debug_);
    platform::ShowWindow(debug_, shown ? platform::ShowMode::Hide : platform::ShowMode::Show);
    // The text is emptied on every toggle, and the game's debug mode follows the new visibility.
    platform::EditSetText(debug_, "");
    if (session_.game()) {
        session_.game()->SetDebugMode(!shown);
    }
}

} // namespace room::module
