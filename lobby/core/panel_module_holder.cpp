#include "lobby/core/panel_module_holder.h"

#include "platform/window/window.h"

namespace lobby {

PanelModuleHolder::LoadResult PanelModuleHolder::Load(const std::string& native_path) {
    Unload();
    error_.clear();
    if (!module_.Load(native_path)) {
        return Fail(LoadResult::LibraryMissing, module_.Error());
    }
    auto init = module_.SymbolAs<panel::PanelModelInitFunction>(panel::kPanelModelInitName);
    auto create =
        module_.SymbolAs<panel::PanelInterfaceCreateFunction>(panel::kPanelInterfaceCreateName);
    exit_ = module_.SymbolAs<panel::PanelModelExitFunction>(panel::kPanelModelExitName);
    if (init == nullptr || create == nullptr || exit_ == nullptr) {
        return Fail(LoadResult::ExportMissing, native_path + ": a panel entry point is missing");
    }
    if (init() == 0) {
        return Fail(LoadResult::InitRefused, native_path + ": PanelModelInit refused");
    }
    object_ = create();
    if (object_ == nullptr) {
        return Fail(LoadResult::NoObject, native_path + ": PanelInterfaceCreate gave no object");
    }
    return LoadResult::Loaded;
}

namespace {

// Work a module left to the main loop (tasks its engine posted, messages to its windows)
// runs while the module's code is still mapped: carried out after it is unloaded, it would
// jump into nothing.
void RunWhatTheModuleLeft() {
    if (!platform::WindowSystemRunning() || !platform::OnMainThread()) {
        return;
    }
    for (int pass = 0; pass < 8; ++pass) {
        if (!platform::DispatchWaitingMessages()) {
            platform::PostQuitMessage(0); // a quit taken here belongs to the caller's loop
            return;
        }
    }
}

} // namespace

void PanelModuleHolder::Unload() {
    const bool loaded = module_.IsLoaded();
    if (object_ != nullptr) {
        object_->Destroy();
        object_ = nullptr;
        RunWhatTheModuleLeft();
    }
    if (exit_ != nullptr) {
        exit_();
        exit_ = nullptr;
    }
    if (loaded) {
        RunWhatTheModuleLeft();
    }
    module_.Unload();
}

platform::Module PanelModuleHolder::Release() {
    if (object_ != nullptr) {
        object_->Destroy();
        object_ = nullptr;
    }
    if (exit_ != nullptr) {
        exit_();
        exit_ = nullptr;
    }
    return std::move(module_);
}

PanelModuleHolder::LoadResult PanelModuleHolder::Fail(LoadResult result, std::string why) {
    Unload(); // calls PanelModelExit when it was resolved, as a failed load must
    error_ = std::move(why);
    return result;
}

} // namespace lobby
