#pragma once

#include "engine/ui/element.h"
#include "login_panel/login_controller.h"
#include "login_panel/proxy/proxy_panel.h"
#include "network_link/link_library.h"
#include "platform/window/window.h"

#include <memory>
#include <string>

namespace engine {
class Button;
class Label;
class RootWindow;
} // namespace engine

namespace ostrel {

class LineSelector;
class ProxyPanelElement;
class SkinSwitch;
class TitleText;
class WebViewHost;

// Private messages the dialog posts to its own window.
inline constexpr std::uint32_t kMessageChooseAccount = 0x84C1;
inline constexpr std::uint32_t kMessageHideAccounts = 0x84C2;

// The login dialog: the skinned elements, the native boxes and list on top of them, the
// two web views and the proxy sub-panel, over login_panel::LoginController. Its element
// tree is touched under the root window's lock; its handlers run on the main thread.
class LoginDialog : public engine::Element, private login_panel::LoginDialogView {
  public:
    struct Setup {
        platform::WindowHandle lobby = nullptr; // receives the panel events
        std::string folder;                     // the program folder, with a trailing '/'
        network_link::LinkLibrary* links = nullptr;
    };

    ~LoginDialog() override;

    // Builds the dialog on the root window (main thread, under the root's lock), once the
    // dialog element was made from its skin and added to the root at (0, 0).
    bool CreateDialog(engine::RootWindow& root, const Setup& setup);
    // Before the window goes: ends the conversation, saves the accounts, releases sockets.
    void Shutdown();

    login_panel::LoginController* controller() { return controller_.get(); }
    // Operations 12 and 13: index 0 is "HitAD", 1 "TopAD".
    int SetPage(int index, const std::string& addressGbk);
    int PageCommand(int index, const std::string& htmlGbk);
    // A close request from the window manager (Alt+F4): as the close button.
    void CloseByUser();
    // The dialog was shown: the account box (or the password box when an account is
    // there already) gets the focus.
    void FocusFirstBox();

    bool OnTick(float seconds) override;
    std::intptr_t OnNotify(engine::Element* sender, int code, std::uintptr_t wparam,
                           std::intptr_t lparam) override;
    std::intptr_t WindowMessage(std::uint32_t message, std::uintptr_t wparam,
                                std::intptr_t lparam) override;

  private:
    // LoginDialogView.
    void ShowStatus(const platform::GbkText& text, uint32_t argb) override;
    void SetBusy(bool busy) override;
    void ShowAgreementHint() override;
    platform::GbkText AccountText() const override;
    platform::GbkText PasswordText() const override;
    bool SavePasswordOn() const override;
    bool AgreementOn() const override;
    void SetAccountText(const platform::GbkText& text) override;
    void SetPasswordText(const platform::GbkText& text) override;
    void SetSavePassword(bool on) override;
    void AddAccountLine(const platform::GbkText& account) override;
    void RemoveAccountLine(const platform::GbkText& account) override;
    std::intptr_t SendPanelEvent(int32_t kind, int32_t first, std::intptr_t second) override;
    void Log(const platform::GbkText& line) override;
    void RunOnDialogThread(std::function<void()> task) override;

    void AddElements();
    void AddNativeControls();
    void AddWebViews();
    void AddLineSelector();
    engine::Button* AddButton(const char* name, const char* skin, int x, int y);
    engine::Label* AddLabel(const char* name, int x, int y, uint32_t colour);
    void ToggleAccountList();
    void ChooseListedAccount();
    void ShowProxyPanel(bool visible);
    void ShowLoginBoxes(bool visible);
    void OpenLink(const std::string& addressGbk);

    platform::WindowHandle window_ = nullptr;
    platform::WindowHandle lobby_ = nullptr;
    network_link::LinkSocket* login_socket_ = nullptr;
    network_link::LinkSocket* proxy_socket_ = nullptr;
    std::unique_ptr<login_panel::LoginController> controller_;
    std::unique_ptr<login_panel::ProxyPanel> proxy_logic_;

    platform::WindowHandle account_box_ = nullptr;
    platform::WindowHandle password_box_ = nullptr;
    platform::WindowHandle account_list_ = nullptr;

    TitleText* title_ = nullptr;
    WebViewHost* pages_[2] = {};
    engine::Element* busy_ = nullptr;
    engine::Label* status_ = nullptr;
    engine::Button* close_button_ = nullptr;
    engine::Button* menu_button_ = nullptr;
    engine::Button* register_button_ = nullptr;
    engine::Button* clear_button_ = nullptr;
    engine::Button* setup_button_ = nullptr;
    engine::Button* login_button_ = nullptr;
    engine::Button* faq_button_ = nullptr;
    engine::Button* lost_password_button_ = nullptr;
    engine::Button* agreement_button_ = nullptr;
    SkinSwitch* save_password_ = nullptr;
    SkinSwitch* agreement_ = nullptr;
    engine::Label* update_check_ = nullptr;
    engine::Element* hint_ = nullptr;
    LineSelector* lines_ = nullptr;
    ProxyPanelElement* proxy_panel_ = nullptr;
    bool shut_down_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace ostrel
