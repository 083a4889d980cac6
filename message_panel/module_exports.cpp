// The message panel's three entry points.
#include "message_panel/message_box_panel.h"
#include "panel/panel_module.h"
#include "platform/window/window.h"

#include <new>

PANEL_MODULE_EXPORT std::int32_t PanelModelInit() {
    return 1;
}

PANEL_MODULE_EXPORT panel::PanelObject* PanelInterfaceCreate() {
    return new (std::nothrow) message_panel::MessageBoxPanel();
}

PANEL_MODULE_EXPORT std::int32_t PanelModelExit() {
    platform::UnregisterWindowClass(message_panel::MessageBoxPanel::kWindowClass);
    return 1;
}
