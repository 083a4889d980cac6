/*
 * Declares the panel object the lobby drives, which holds at most one login dialog window at a
 * time and answers 0 to each of its reserved operations. It is built on a reference to the module
 * and freed only through Destroy, since its destructor is private.
 */
#pragma once

#include "panel/login_panel_object.h"

namespace ostrel {

class LoginDialog;
class OstrelModule;

// The login panel object the lobby drives: one login dialog window at a time.
class OstrelPanel final : public panel::LoginPanelObject {
  public:
    explicit OstrelPanel(OstrelModule& module) : module_(module) {}

    void Destroy() override;
    platform::WindowHandle CreatePanelWindow(const char* caption, platform::WindowHandle parent,
                                             std::intptr_t reserved,
                                             const char* resource_folder) override;
    platform::WindowHandle Window() override { return window_; }
    std::int32_t DestroyPanelWindow() override;
    std::int32_t Move(std::int32_t x, std::int32_t y, std::int32_t width,
                      std::int32_t height) override;
    std::int32_t Show(std::int32_t flag) override;
    std::int32_t SetName(const char* name) override;
    // Null until SetName has stored a nonempty name.
    const char* Name() override { return name_[0] ? name_ : nullptr; }
    std::int32_t Reserved8() override { return 0; }

    const panel::LoginResultRecord* LoginResult() override;
    std::int32_t ContinueLogin(const panel::LoginStatusRecord* status) override;
    std::int32_t ShowLogin(std::int32_t flag, std::int32_t reserved) override;
    std::int32_t SetPage(std::int32_t index, const char* address) override;
    std::int32_t PageCommand(std::int32_t index, const char* html) override;
    std::int32_t Reserved14() override { return 0; }
    std::int32_t Reserved15() override { return 0; }

  private:
    ~OstrelPanel() = default;

    // CreatePanelWindow compares this with the current module instance, so a panel that outlives
    // its module cannot make a window.
    OstrelModule& module_;
    platform::WindowHandle window_ = nullptr;
    LoginDialog* dialog_ = nullptr; // owned by the window's element tree
    char name_[kNameSize] = {};
};

} // namespace ostrel
