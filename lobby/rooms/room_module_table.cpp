/*
 * Loads room modules on demand and keeps each one under a name that ignores ASCII case. Get looks
 * in the map first. On a miss it checks the name, maps it to a path under the panels folder and
 * calls RoomModule::Load, which resolves the three panel entry points and runs PanelModelInit.
 * Only a module that passes every step is stored, so a failed name is tried again on its next Get.
 */
#include "lobby/rooms/room_module_table.h"

#include "platform/path_mapping.h"

#include <strings.h>

namespace lobby::rooms {

// The destructor body runs before module_ is destroyed, so PanelModelExit is called while the
// library is still loaded. exit_ is set only after init succeeded, so a module whose Load failed
// never calls it.
RoomModule::~RoomModule() {
    if (exit_) {
        exit_();
    }
}

std::unique_ptr<RoomModule> RoomModule::Load(const std::string& nativePath, std::string& error) {
    std::unique_ptr<RoomModule> module(new RoomModule());
    if (!module->module_.Load(nativePath)) {
        error = module->module_.Error();
        return nullptr;
    }
    auto init = module->module_.SymbolAs<panel::PanelModelInitFunction>(panel::kPanelModelInitName);
    auto create = module->module_.SymbolAs<panel::PanelInterfaceCreateFunction>(
        panel::kPanelInterfaceCreateName);
    auto exit = module->module_.SymbolAs<panel::PanelModelExitFunction>(panel::kPanelModelExitName);
    if (!init || !create || !exit) {
        error = "not a panel module: " + nativePath;
        return nullptr;
    }
    // A refused init returns before exit_ is set, so the half-made module is unloaded without
    // PanelModelExit.
    if (init() == 0) {
        error = "PanelModelInit refused: " + nativePath;
        return nullptr;
    }
    module->create_ = create;
    module->exit_ = exit;
    return module;
}

bool RoomModuleTable::CaseInsensitiveLess::operator()(const std::string& a,
                                                      const std::string& b) const {
    // With strcasecmp, "zarnetone" and "ZarnetOne" are one key, and a lookup in any case returns
    // the module stored first.
    return ::strcasecmp(a.c_str(), b.c_str()) < 0;
}

RoomModule* RoomModuleTable::Get(const std::string& name, std::string* error) {
    auto found = modules_.find(name);
    if (found != modules_.end()) {
        return found->second.get();
    }
    std::string why;
    // These names never reach the loader: an empty name, "." or "..", or one holding either slash.
    if (name.empty() || name == "." || name == ".." ||
        name.find_first_of("/\\") != std::string::npos) {
        why = "not a room module name: " + name;
    } else {
        // The library loader adds the suffix to a name without one.
        bool bare = name.find('.') == std::string::npos;
        std::string path = platform::MapPath(bare ? name + ".dll" : name, panels_folder_);
        if (auto module = RoomModule::Load(path, why)) {
            return modules_.emplace(name, std::move(module)).first->second.get();
        }
    }
    if (error) {
        *error = why;
    }
    return nullptr;
}

void RoomModuleTable::UnloadAll() {
    modules_.clear();
}

} // namespace lobby::rooms
