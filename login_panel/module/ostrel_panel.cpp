/*
 * Carries out the lobby's panel operations on one engine root window that holds a LoginDialog.
 * CreatePanelWindow sets the resource folder and the app's request before it creates and runs the
 * root window, and the app writes the built dialog into dialog_. Operations that reach into the
 * dialog take the root window's lock through DialogLock. They return 0 when the window, the dialog
 * or the lock is missing. DestroyPanelWindow shuts the dialog down under the lock before the
 * window is destroyed.
 */
#include "login_panel/module/ostrel_panel.h"

#include "engine/files/resource_files.h"
#include "engine/window_host/root_window.h"
#include "login_panel/module/login_dialog.h"
#include "login_panel/module/ostrel_module.h"

#include <cstring>

namespace ostrel {
namespace {

constexpr int kInitialWidth = 640;
constexpr int kInitialHeight = 480;

// The root window's lock, for operations the lobby calls on the main thread.
class DialogLock {
  public:
    // When no root window is found for the handle, no guard is taken and held() is false; callers
    // that check it then return 0.
    explicit DialogLock(platform::WindowHandle window) {
        if (engine::RootWindow* root = engine::FindRootWindow(window)) {
            guard_.emplace(*root);
        }
    }
    bool held() const { return guard_.has_value(); }

  private:
    std::optional<engine::RootWindow::Guard> guard_;
};

} // namespace

// The destructor is private, so this is the only way to free the panel; the object must not be
// used afterwards.
void OstrelPanel::Destroy() {
    DestroyPanelWindow();
    delete this;
}

platform::WindowHandle OstrelPanel::CreatePanelWindow(const char* caption,
                                                      platform::WindowHandle parent, std::intptr_t,
                                                      const char* resource_folder) {
    OstrelModule* module = OstrelModule::Instance();
    // Refuses a panel made for another module instance than the current one, and a second window
    // while one exists.
    if (!module || &module_ != module || window_) {
        return nullptr;
    }
    std::string folder = resource_folder ? resource_folder : "";
    // A folder "skins" becomes "skins/"; an empty or null folder stays empty.
    if (!folder.empty() && folder.back() != '/') {
        folder += '/';
    }
    engine::SetResourceDirectory(folder.c_str());
    // The request must be in place before CreateRootWindow, because CreateInterface reads it and
    // reports the dialog through &dialog_.
    module->app().SetRequest({parent, folder, &module->links(), &dialog_});
    platform::WindowHandle window =
        engine::CreateRootWindow(caption ? caption : "", kInitialWidth, kInitialHeight,
                                 engine::kRootPopup | engine::kRootMinimiseBox, parent);
    if (!window) {
        return nullptr;
    }
    // A window whose run failed, or that ran without building a dialog, is destroyed, and no
    // handle is returned.
    if (!engine::RunRootWindow(window, 1, 0, 30, 1) || !dialog_) {
        engine::DestroyRootWindow(window);
        dialog_ = nullptr;
        return nullptr;
    }
    window_ = window;
    return window_;
}

std::int32_t OstrelPanel::DestroyPanelWindow() {
    if (!window_) {
        return 0;
    }
    {
        // The lock is scoped so it is released before DestroyRootWindow; Shutdown touches the
        // element tree and so runs under it.
        DialogLock lock(window_);
        if (dialog_) {
            dialog_->Shutdown();
        }
    }
    // The dialog belongs to the window's element tree, which goes with the window, so the pointer
    // is cleared first.
    dialog_ = nullptr;
    engine::DestroyRootWindow(window_);
    window_ = nullptr;
    return 1;
}

std::int32_t OstrelPanel::Move(std::int32_t x, std::int32_t y, std::int32_t width,
                               std::int32_t height) {
    if (!window_) {
        return 0;
    }
    // The lobby gives a size, the rect wants corners: (10, 20, 640, 480) becomes {10, 20, 650,
    // 500}.
    return platform::MoveWindow(window_, platform::Rect{x, y, x + width, y + height}) ? 1 : 0;
}

std::int32_t OstrelPanel::Show(std::int32_t flag) {
    if (!window_) {
        return 0;
    }
    // Flag 0 hides the window; any other value shows it, brings it to the front and focuses the
    // first box under the lock, returning 1.
    if (!flag) {
        return platform::ShowWindow(window_, platform::ShowMode::Hide) ? 1 : 0;
    }
    platform::ShowWindow(window_, platform::ShowMode::Show);
    platform::SetForegroundWindow(window_);
    DialogLock lock(window_);
    if (dialog_) {
        dialog_->FocusFirstBox();
    }
    return 1;
}

std::int32_t OstrelPanel::SetName(const char* name) {
    if (!name || !*name) {
        return 0;
    }
    // At most kNameSize - 1 bytes are copied after clearing, so the name is always terminated and
    // longer names are cut; a null or empty name keeps the old one.
    std::memset(name_, 0, sizeof name_);
    std::strncpy(name_, name, sizeof name_ - 1);
    return 1;
}

// Unlike the other dialog operations, the result is read without taking the root window's lock.
const panel::LoginResultRecord* OstrelPanel::LoginResult() {
    if (!window_ || !dialog_ || !dialog_->controller()) {
        return nullptr;
    }
    return dialog_->controller()->Result();
}

std::int32_t OstrelPanel::ContinueLogin(const panel::LoginStatusRecord* status) {
    DialogLock lock(window_);
    if (!lock.held() || !dialog_ || !dialog_->controller()) {
        return 0;
    }
    return dialog_->controller()->ContinueLogin(status);
}

// The second argument is ignored, and 1 is returned whatever Show reports.
std::int32_t OstrelPanel::ShowLogin(std::int32_t flag, std::int32_t) {
    Show(flag);
    return 1;
}

std::int32_t OstrelPanel::SetPage(std::int32_t index, const char* address) {
    DialogLock lock(window_);
    if (!lock.held() || !dialog_ || !address) {
        return 0;
    }
    return dialog_->SetPage(index, address);
}

std::int32_t OstrelPanel::PageCommand(std::int32_t index, const char* html) {
    DialogLock lock(window_);
    if (!lock.held() || !dialog_ || !html) {
        return 0;
    }
    return dialog_->PageCommand(index, html);
}

} // namespace ostrel
