#include "lobby/core/panel_module_holder.h"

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

void PanelModuleHolder::Unload() {
    if (object_ != nullptr) {
        object_->Destroy();
        object_ = nullptr;
    }
    if (exit_ != nullptr) {
        exit_();
        exit_ = nullptr;
    }
    module_.Unload();
}

PanelModuleHolder::LoadResult PanelModuleHolder::Fail(LoadResult result, std::string why) {
    Unload(); // calls PanelModelExit when it was resolved, as a failed load must
    error_ = std::move(why);
    return result;
}

} // namespace lobby
