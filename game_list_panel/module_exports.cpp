// The module's three entry points. The panel needs no set-up of its own.
#include "game_list_panel/game_tree.h"
#include "panel/panel_module.h"

#include <new>

PANEL_MODULE_EXPORT std::int32_t PanelModelInit() {
    return 1;
}

PANEL_MODULE_EXPORT panel::PanelObject* PanelInterfaceCreate() {
    return new (std::nothrow) game_list_panel::GameTree();
}

PANEL_MODULE_EXPORT std::int32_t PanelModelExit() {
    return 1;
}
