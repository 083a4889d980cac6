// The room module's three exports. One loading of the module serves one room window; the
// lobby loads it again (as "ZarnetOne") for a second room. The module keeps its own copy
// of the engine and its own loading of the network link library.

#include "engine/window_host/base_app.h"
#include "network_link/link_library.h"
#include "panel/panel_module.h"
#include "platform/path_mapping.h"
#include "platform/program_folder.h"
#include "platform/window/dialogs.h"
#include "platform/window/module_work/module_work.h"
#include "room/elements/room_texts.h"
#include "room/module/room_app.h"
#include "room/module/room_panel.h"

#include <dlfcn.h>

#include <chrono>
#include <memory>
#include <new>

namespace {

struct ModuleState {
    std::unique_ptr<network_link::LinkLibrary> links;
    room::module::RoomApp app;
    bool engine_ready = false;
};

// The module's own state, made by PanelModelInit and dropped by PanelModelExit.
std::unique_ptr<ModuleState>& Module() {
    static std::unique_ptr<ModuleState> state;
    return state;
}

// WebKit runs threads of its own (JavaScriptCore's heap scavenger) that outlive every web
// view. Unloading this module must not unload WebKit under them, so its libraries, already
// loaded with the module, are pinned for the life of the process.
void PinWebKit() {
    for (const char* library : {"libjavascriptcoregtk-4.1.so.0", "libwebkit2gtk-4.1.so.0"}) {
        ::dlopen(library, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    }
}

std::string ModuleFolder() {
    return platform::ModuleFolderOf(reinterpret_cast<const void*>(&ModuleFolder));
}

} // namespace

PANEL_MODULE_EXPORT std::int32_t PanelModelInit() {
    auto& state = Module();
    if (state) {
        return state->engine_ready ? 1 : 0;
    }
    state = std::make_unique<ModuleState>();
    PinWebKit();
    const std::string folder = ModuleFolder();
    std::string error;
    state->links =
        network_link::LinkLibrary::Load(platform::MapPath("..\\Cordex.dll", folder), &error);
    if (!state->links) {
        platform::MessageBox(nullptr, room::elements::Gbk("加载网络通讯库失败!"), "Zarnet");
        return 0;
    }
    engine::EngineInitRecord record;
    record.no_log = 1;
    record.sound = 1;
    record.log_name = "Zarnet";
    record.sound_library = platform::MapPath("..\\Sound.dll", folder);
    state->engine_ready =
        state->app.EngineInit(reinterpret_cast<const void*>(&ModuleFolder), record) != 0;
    return state->engine_ready ? 1 : 0;
}

PANEL_MODULE_EXPORT panel::PanelObject* PanelInterfaceCreate() {
    auto& state = Module();
    if (!state) {
        return nullptr;
    }
    return new (std::nothrow)
        room::module::RoomPanel(state->app, state->engine_ready, state->links.get());
}

PANEL_MODULE_EXPORT std::int32_t PanelModelExit() {
    constexpr std::chrono::seconds kUnloadWait{2};
    auto& state = Module();
    if (state) {
        // What the room left to the main loop runs while the engine is still there; what
        // the engine's release leaves runs before the library is closed.
        platform::module_work::Drain(kUnloadWait);
        if (state->engine_ready) {
            engine::EngineRelease();
        }
        state.reset();
    }
    platform::module_work::FinishBeforeUnload(kUnloadWait);
    return 1;
}
