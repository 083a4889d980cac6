// The login panel module: the three entry points of the panel contract.
#include "login_panel/module/ostrel_module.h"

#include "engine/log/engine_log.h"
#include "engine/window_host/base_app.h"
#include "login_panel/login_texts.h"
#include "login_panel/module/ostrel_panel.h"
#include "panel/panel_module.h"
#include "platform/path_mapping.h"
#include "platform/program_folder.h"
#include "platform/text/code_page.h"
#include "platform/window/dialogs.h"
#include "platform/window/module_work/module_work.h"

#include <chrono>
#include <cstdlib>

namespace ostrel {
namespace {

// Long enough for a web page's browser to start and stop; a task still waiting after it
// keeps the library loaded instead.
constexpr std::chrono::seconds kUnloadWait{2};

// The module's one instance, from a successful PanelModelInit to PanelModelExit.
std::unique_ptr<OstrelModule>& Held() {
    static std::unique_ptr<OstrelModule> module;
    return module;
}

} // namespace

OstrelModule* OstrelModule::Instance() {
    return Held().get();
}

bool OstrelModule::Start() {
    if (Held()) {
        return true;
    }
    auto module = std::make_unique<OstrelModule>();
    // The network link library lies in the folder above the module's (the program folder).
    std::string folder = platform::ModuleFolderOf(reinterpret_cast<const void*>(&Held));
    std::string path = platform::MapPath("..\\Cordex.dll", folder);
    std::string error;
    module->links_ = network_link::LinkLibrary::Load(path, &error);
    if (!module->links_) {
        platform::MessageBox(nullptr, platform::Utf8ToGbk("加载网络通讯库失败!"), "",
                             platform::MessageBoxButtons::Ok, platform::MessageBoxIcon::Error);
        return false;
    }
    engine::EngineInitRecord record;
    record.no_log = 1;
    if (!module->app_.EngineInit(reinterpret_cast<const void*>(&Held), record)) {
        return false;
    }
    // The engine log stays off unless asked for, for diagnosis and the end-to-end tests.
    if (const char* folder = std::getenv("OSTREL_LOG"); folder && *folder) {
        engine::CreateLog("Ostrel", false, false, folder);
    }
    Held() = std::move(module);
    return true;
}

void OstrelModule::Stop() {
    if (Held()) {
        // What the dialog and its pages left to the loop runs while the engine is still
        // there; what the engine's release leaves runs before the library is closed.
        platform::module_work::Drain(kUnloadWait);
        engine::EngineRelease();
        Held().reset(); // KVXCleanup and unloading with the library object
    }
    platform::module_work::FinishBeforeUnload(kUnloadWait);
}

} // namespace ostrel

PANEL_MODULE_EXPORT std::int32_t PanelModelInit() {
    return ostrel::OstrelModule::Start() ? 1 : 0;
}

PANEL_MODULE_EXPORT panel::PanelObject* PanelInterfaceCreate() {
    ostrel::OstrelModule* module = ostrel::OstrelModule::Instance();
    return module ? new ostrel::OstrelPanel(*module) : nullptr;
}

PANEL_MODULE_EXPORT std::int32_t PanelModelExit() {
    ostrel::OstrelModule::Stop();
    return 1;
}
