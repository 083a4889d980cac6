#pragma once

#include <string>

namespace lobby {

// The X window of the lobby that already runs: found by its title (UTF-8) among every
// program's top-level windows on the display (the window system must be running); 0 when
// there is none.
unsigned long FindRunningLobby(const std::string& utf8_title);

// Brings that window forward: when minimised it asks for the user's attention (the
// taskbar flashes), otherwise it is activated. Needs no window system of ours.
bool BringRunningLobbyForward(unsigned long window);

} // namespace lobby
