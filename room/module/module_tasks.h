#pragma once

// Work the module hands to the main loop. A waiting task holds code of this module, so
// the module runs every task it left before it is unloaded (PanelModelExit).

#include <chrono>
#include <functional>

namespace room::module {

// platform::PostTask, counted. False when the window system is not running.
bool PostModuleTask(std::function<void()> task);

// Runs the main loop's waiting work until every task of the module has run, at most
// `timeout`. A quit message met on the way is posted again for the host's loop.
void DrainModuleTasks(std::chrono::milliseconds timeout);

} // namespace room::module
