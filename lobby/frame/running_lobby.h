#pragma once

#include <string>

namespace lobby {

// Brings the lobby that already runs forward: its top-level window is found by its title
// (UTF-8) among every program's windows on the display; when minimised it asks for the
// user's attention (the taskbar flashes), otherwise it is activated. False when no such
// window is found.
bool BringRunningLobbyForward(const std::string& utf8_title);

} // namespace lobby
