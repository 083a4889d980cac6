#pragma once

#include "panel/panel_module.h"
#include "platform/module.h"

#include <string>

namespace lobby {

// One loaded panel module with its one panel object (the message, login and game list
// panels). Loading again unloads what was there first.
class PanelModuleHolder {
  public:
    enum class LoadResult {
        Loaded,
        LibraryMissing, // the file does not load (missing, not a library, unresolved symbols)
        ExportMissing,  // one of the three entry points is not exported
        InitRefused,    // PanelModelInit answered 0
        NoObject,       // PanelInterfaceCreate answered null
    };

    PanelModuleHolder() = default;
    ~PanelModuleHolder() { Unload(); }
    PanelModuleHolder(const PanelModuleHolder&) = delete;
    PanelModuleHolder& operator=(const PanelModuleHolder&) = delete;

    LoadResult Load(const std::string& native_path);
    // Destroys the object, calls PanelModelExit and unloads the library.
    void Unload();
    // The same, except that the library stays mapped in the module returned: work the
    // module left to the main loop may still be queued behind the message being handled,
    // so a lobby that ends from inside a message unloads its modules after its loop.
    platform::Module Release();

    bool loaded() const { return object_ != nullptr; }
    panel::PanelObject* object() const { return object_; }
    // The object as its kind; the caller knows which module it loaded.
    template <class Kind> Kind* As() const { return static_cast<Kind*>(object_); }
    // Why the last Load failed, for the log.
    const std::string& error() const { return error_; }

  private:
    LoadResult Fail(LoadResult result, std::string why);

    platform::Module module_;
    panel::PanelModelExitFunction exit_ = nullptr;
    panel::PanelObject* object_ = nullptr;
    std::string error_;
};

} // namespace lobby
