#pragma once

#include <string>

// The system tips of a game launch, in GBK.
namespace game_launch {

std::string DebugModeTip();
std::string StartFailedTip(int error_code);
// The server named a game or gave a ticket that cannot be a program or an argument.
std::string RefusedLaunchTip();
// The launch data could not be handed over in a block of our own.
std::string NoLaunchBlockTip();

} // namespace game_launch
