// The message panel's three entry points.
#include "message_panel/message_box_panel.h"
#include "panel/panel_module.h"
#include "platform/window/module_work/module_work.h"
#include "platform/window/window.h"

#include <chrono>
#include <new>

PANEL_MODULE_EXPORT std::int32_t PanelModelInit() {
    return 1;
}

PANEL_MODULE_EXPORT panel::PanelObject* PanelInterfaceCreate() {
    return new (std::nothrow) message_panel::MessageBoxPanel();
}

PANEL_MODULE_EXPORT std::int32_t PanelModelExit() {
    platform::UnregisterWindowClass(message_panel::MessageBoxPanel::kWindowClass);
    // The message page's browser is started from the main loop.
    platform::module_work::FinishBeforeUnload(std::chrono::seconds(2));
    return 1;
}
