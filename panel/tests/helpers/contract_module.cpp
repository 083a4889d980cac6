// A message panel without a window: enough to call every common operation and the two
// message operations across a real module boundary.
#include "panel/message_panel_object.h"
#include "panel/panel_module.h"

#include <cstring>
#include <string>

namespace {

class ContractPanel final : public panel::MessagePanelObject {
  public:
    void Destroy() override { delete this; }
    platform::WindowHandle CreatePanelWindow(const char*, platform::WindowHandle, std::intptr_t,
                                             const char*) override {
        return nullptr;
    }
    platform::WindowHandle Window() override { return nullptr; }
    std::int32_t DestroyPanelWindow() override { return 0; }
    std::int32_t Move(std::int32_t, std::int32_t, std::int32_t, std::int32_t) override { return 1; }
    std::int32_t Show(std::int32_t flag) override { return flag != 0 ? 1 : 0; }
    std::int32_t SetName(const char* name) override {
        if (name == nullptr || name[0] == '\0') {
            return 0;
        }
        std::memset(name_, 0, sizeof(name_));
        std::strncpy(name_, name, sizeof(name_) - 1);
        return 1;
    }
    const char* Name() override { return name_; }
    std::int32_t Reserved8() override { return 0; }
    // The length of what was shown, so a test can tell the two operations apart.
    std::int32_t ShowMessage(const char* text, std::int32_t, std::int32_t) override {
        return static_cast<std::int32_t>(std::strlen(text));
    }
    std::int32_t ShowPageMessage(const char* html, std::int32_t, std::int32_t) override {
        return -static_cast<std::int32_t>(std::strlen(html));
    }

  private:
    char name_[kNameSize] = {};
};

} // namespace

// Not in the export list, so the loader must not find it.
extern "C" __attribute__((visibility("default"))) int ContractModuleInternal() {
    return 42;
}

PANEL_MODULE_EXPORT std::int32_t PanelModelInit() {
    return 1;
}

PANEL_MODULE_EXPORT panel::PanelObject* PanelInterfaceCreate() {
    return new ContractPanel();
}

PANEL_MODULE_EXPORT std::int32_t PanelModelExit() {
    return 1;
}
