#pragma once

#include "platform/window/dialogs.h"
#include "platform/window/window.h"

#include <cstdint>
#include <string>
#include <vector>

// The headless backend's controls for tests: a clock that moves only when told, input
// that goes through the same routing as real input, what each window painted, and
// scripted answers for message boxes and menus. Main thread.
namespace platform::headless {

void UseManualClock(std::int64_t start_ms = 0);
void AdvanceClock(std::int64_t ms);

void MouseButton(WindowHandle window, int button, bool pressed, Point client);
void Click(WindowHandle window, Point client, int button = 1);
void MouseMove(WindowHandle window, Point client);
// The pointer leaves the window.
void MouseLeave(WindowHandle window);
void Wheel(WindowHandle window, int notches, Point client);
void SetCursorPosition(Point screen);
void Key(WindowHandle window, std::uint32_t virtual_key, bool pressed, bool alt = false,
         const std::string& text = "");
// Presses and releases the keys that type `text` (ASCII: its keys; other bytes as text).
void Type(WindowHandle window, const std::string& text);
void Compose(WindowHandle window, const std::string& gbk);
void Commit(WindowHandle window, const std::string& gbk);
// What a system close button does.
void RequestClose(WindowHandle window);

// The window's pixels as last painted (BGRA); false for no window.
bool ReadPixels(WindowHandle window, int* width, int* height, std::vector<std::uint32_t>* pixels);
int PaintCount(WindowHandle window);

void AnswerMessageBoxes(int answer);
std::vector<MessageBoxRequest> MessageBoxesShown();
void AnswerMenus(int command);
std::vector<PopupMenu> MenusShown();

} // namespace platform::headless
