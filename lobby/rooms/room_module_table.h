#pragma once

#include "panel/panel_module.h"
#include "platform/module.h"

#include <map>
#include <memory>
#include <string>

namespace lobby::rooms {

// One loaded room module. A room module makes one panel object per room window, so unlike
// the fixed panels it holds no object of its own.
class RoomModule {
  public:
    ~RoomModule();
    // Loads the library, resolves the three entry points and calls PanelModelInit; null
    // with the reason in `error` on failure.
    static std::unique_ptr<RoomModule> Load(const std::string& nativePath, std::string& error);

    panel::PanelObject* CreateObject() const { return create_ ? create_() : nullptr; }

  private:
    RoomModule() = default;
    platform::Module module_;
    panel::PanelInterfaceCreateFunction create_ = nullptr;
    panel::PanelModelExitFunction exit_ = nullptr;
};

// Room module name (ignoring ASCII case) -> loaded module. A module stays loaded until the
// table is emptied at the lobby's end, even when none of its rooms is open.
class RoomModuleTable {
  public:
    explicit RoomModuleTable(std::string panelsFolder) : panels_folder_(std::move(panelsFolder)) {}
    ~RoomModuleTable() { UnloadAll(); }
    RoomModuleTable(const RoomModuleTable&) = delete;
    RoomModuleTable& operator=(const RoomModuleTable&) = delete;

    // The module of that name, loaded from "<Panels folder><name>" (".so" added) when it
    // is not loaded yet; null on failure. Names with a path in them are refused.
    RoomModule* Get(const std::string& name, std::string* error = nullptr);
    std::size_t size() const { return modules_.size(); }
    // PanelModelExit and unload for each, in any order; the table is empty afterwards.
    void UnloadAll();

  private:
    struct CaseInsensitiveLess {
        bool operator()(const std::string& a, const std::string& b) const;
    };
    std::string panels_folder_;
    std::map<std::string, std::unique_ptr<RoomModule>, CaseInsensitiveLess> modules_;
};

} // namespace lobby::rooms
