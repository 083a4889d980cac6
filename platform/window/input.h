#pragma once

#include "platform/window/window.h"

#include <string>

// Input-method state for windows that take text: the text being composed and the text
// committed last, both GBK, read while handling kMessageImeComposition.
namespace platform {

std::string ImeCompositionText();
std::string ImeResultText();
// Where the composition is shown (client coordinates of the window).
void SetImeCursorArea(WindowHandle window, const Rect& area);
// Lets double clicks through by time and distance (the desktop's settings by default).
void SetDoubleClickLimits(int milliseconds, int distance);

} // namespace platform
