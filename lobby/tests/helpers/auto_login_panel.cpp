// A login panel that logs in by itself, for end-to-end tests and screenshots of the
// logged-in lobby: shortly after its window exists it asks the lobby for the update check
// (kind 3), and when the lobby lets the login go on it reports the login complete (kind 2)
// with a fixed member's login result.
#include "panel/login_panel_object.h"
#include "panel/panel_module.h"
#include "panel/send_panel_event.h"
#include "platform/text/code_page.h"
#include "platform/window/window.h"

#include <cstring>

namespace {

// Window class registered on each CreatePanelWindow and unregistered only by PanelModelExit.
constexpr const char* kClass = "LobbyAutoLoginPanel";
// Timer id for the delayed start; Procedure matches it against wparam.
constexpr std::uintptr_t kStartTimer = 1;
// Private message that ContinueLogin posts, so the completion event is sent later from the window
// procedure rather than inside the lobby's call.
constexpr std::uint32_t kCompleteMessage = platform::kMessageUser + 1;

class AutoLoginPanel final : public panel::LoginPanelObject {
  public:
    // Fills the login result that the lobby reads through LoginResult. record_ starts zeroed and
    // T4 is copied with one byte to spare, so the nickname stays terminated.
    AutoLoginPanel() {
        record_.N1 = 10001;
        std::strcpy(record_.T1, "huiyuan");
        const std::string nickname = platform::Utf8ToGbk("会员小王");
        std::strncpy(record_.T4, nickname.c_str(), sizeof record_.T4 - 1);
        record_.N2 = '1';
        record_.N14 = 1;
    }
    // Destroys the window before deleting the object, so the window's user data never points at
    // freed memory.
    void Destroy() override {
        DestroyPanelWindow();
        delete this;
    }
    platform::WindowHandle CreatePanelWindow(const char*, platform::WindowHandle parent,
                                             std::intptr_t, const char*) override {
        // A second call while a window exists creates nothing and returns null.
        if (window_) {
            return nullptr;
        }
        platform::RegisterWindowClass({kClass, &AutoLoginPanel::Procedure});
        platform::WindowCreation creation;
        creation.class_name = kClass;
        creation.style = platform::kStyleChild;
        // A 1×1 child: the panel shows nothing and needs the window only for its timer and posted
        // message.
        creation.rect = {0, 0, 1, 1};
        creation.parent = parent;
        window_ = platform::CreateWindow(creation);
        parent_ = parent;
        // Procedure finds the panel through this user data, so it is set before the timer is
        // started.
        platform::SetWindowUserData(window_, this);
        // 500 ms after creation, the timer sends the update-check event.
        platform::SetTimer(window_, kStartTimer, 500);
        return window_;
    }
    platform::WindowHandle Window() override { return window_; }
    std::int32_t DestroyPanelWindow() override {
        if (!window_) {
            return 0;
        }
        platform::DestroyWindow(window_);
        window_ = nullptr;
        return 1;
    }
    std::int32_t Move(std::int32_t, std::int32_t, std::int32_t, std::int32_t) override { return 1; }
    std::int32_t Show(std::int32_t) override { return 1; }
    std::int32_t SetName(const char*) override { return 0; }
    const char* Name() override { return nullptr; }
    std::int32_t Reserved8() override { return 0; }
    const panel::LoginResultRecord* LoginResult() override { return &record_; }
    // Only a null status lets the login go on and leads to the completion event; any other status
    // leaves the panel waiting.
    std::int32_t ContinueLogin(const panel::LoginStatusRecord* status) override {
        if (status == nullptr) {
            platform::PostMessage(window_, kCompleteMessage);
        }
        return 1;
    }
    std::int32_t ShowLogin(std::int32_t, std::int32_t) override { return 1; }
    std::int32_t SetPage(std::int32_t, const char*) override { return 1; }
    std::int32_t PageCommand(std::int32_t, const char*) override { return 0; }
    std::int32_t Reserved14() override { return 0; }
    std::int32_t Reserved15() override { return 0; }

  private:
    static platform::MessageResult Procedure(platform::WindowHandle window, std::uint32_t message,
                                             std::uintptr_t wparam, std::intptr_t lparam) {
        auto* self = static_cast<AutoLoginPanel*>(platform::WindowUserData(window));
        // The timer is killed on its first firing, so the update check is sent once.
        if (self && message == platform::kMessageTimer && wparam == kStartTimer) {
            platform::KillTimer(window, kStartTimer);
            panel::SendPanelEvent(self->parent_, window, panel::kLoginUpdateCheck);
            return 0;
        }
        if (self && message == kCompleteMessage) {
            panel::SendPanelEvent(self->parent_, window, panel::kLoginComplete);
            return 0;
        }
        return platform::DefaultWindowProcedure(window, message, wparam, lparam);
    }

    platform::WindowHandle window_ = nullptr;
    platform::WindowHandle parent_ = nullptr;
    panel::LoginResultRecord record_{};
};

} // namespace

PANEL_MODULE_EXPORT std::int32_t PanelModelInit() {
    return 1;
}

PANEL_MODULE_EXPORT panel::PanelObject* PanelInterfaceCreate() {
    return new AutoLoginPanel();
}

// Unregisters the window class the panel registered.
PANEL_MODULE_EXPORT std::int32_t PanelModelExit() {
    platform::UnregisterWindowClass(kClass);
    return 1;
}
