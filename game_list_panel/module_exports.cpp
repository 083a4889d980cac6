// The module's three entry points. The panel needs no set-up of its own.
#include "game_list_panel/game_tree.h"
#include "panel/panel_module.h"
#include "platform/window/module_work/module_work.h"

#include <chrono>
#include <new>

PANEL_MODULE_EXPORT std::int32_t PanelModelInit() {
    return 1;
}

PANEL_MODULE_EXPORT panel::PanelObject* PanelInterfaceCreate() {
    return new (std::nothrow) game_list_panel::GameTree();
}

PANEL_MODULE_EXPORT std::int32_t PanelModelExit() {
    // The tree posts nothing to the main loop today; should it, the task runs before unloading.
    platform::module_work::FinishBeforeUnload(std::chrono::seconds(2));
    return 1;
}
