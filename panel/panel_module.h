#pragma once

#include "panel/panel_object.h"

#include <cstdint>

// The three exports of every panel module, plain C functions resolved by name. A module
// defines exactly these (with PANEL_MODULE_EXPORT) and nothing else is visible: the
// module's link uses panel/panel_module.map (lobby_add_panel_module does it).
//
//   PanelModelInit        once after loading, before any object: non-zero = ready.
//   PanelInterfaceCreate  a new panel object of the module's kind, or null.
//   PanelModelExit        once before unloading, after every object was destroyed.
#define PANEL_MODULE_EXPORT extern "C" __attribute__((visibility("default")))

namespace panel {

using PanelModelInitFunction = std::int32_t (*)();
using PanelInterfaceCreateFunction = PanelObject* (*)();
using PanelModelExitFunction = std::int32_t (*)();

inline constexpr char kPanelModelInitName[] = "PanelModelInit";
inline constexpr char kPanelInterfaceCreateName[] = "PanelInterfaceCreate";
inline constexpr char kPanelModelExitName[] = "PanelModelExit";

} // namespace panel
