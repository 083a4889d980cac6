#pragma once

#include "login_panel/line_servers.h"
#include "login_panel/login_link.h"
#include "login_panel/login_settings.h"
#include "login_panel/saved_accounts/saved_accounts_file.h"
#include "panel/login_result_record.h"
#include "panel/login_status_record.h"
#include "platform/text/gbk_text.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace login_panel {

class ProxyPanel;

// What the login dialog's logic asks of the dialog window. Every call is made on the
// dialog's thread, except RunOnDialogThread. Texts are GBK.
class LoginDialogView {
  public:
    virtual void ShowStatus(const platform::GbkText& text, uint32_t argb) = 0;
    virtual void SetBusy(bool busy) = 0;
    virtual void ShowAgreementHint() = 0;
    virtual platform::GbkText AccountText() const = 0;
    virtual platform::GbkText PasswordText() const = 0;
    virtual bool SavePasswordOn() const = 0;
    virtual bool AgreementOn() const = 0;
    virtual void SetAccountText(const platform::GbkText& text) = 0;
    virtual void SetPasswordText(const platform::GbkText& text) = 0;
    virtual void SetSavePassword(bool on) = 0;
    // The saved-account list box: adds a line unless one equals it ignoring ASCII case;
    // removes the line that equals it ignoring ASCII case.
    virtual void AddAccountLine(const platform::GbkText& account) = 0;
    virtual void RemoveAccountLine(const platform::GbkText& account) = 0;
    // Sends a panel event to the lobby and waits for its answer.
    virtual std::intptr_t SendPanelEvent(int32_t kind, int32_t first, std::intptr_t second) = 0;
    virtual void Log(const platform::GbkText& line) = 0;
    // Any thread: runs `task` on the dialog's thread, later.
    virtual void RunOnDialogThread(std::function<void()> task) = 0;

  protected:
    ~LoginDialogView() = default;
};

// What the dialog reads from "Lobby.ini" beside the login settings.
struct DialogSettings {
    platform::GbkText title; // "%s %s" of SUBTITLE (or TITLE) and VERSION
    std::string register_address;
    std::string agreement_address;
    std::string lost_password_address;
    std::string questions_address;
};

// The machine and display values a login request carries.
struct LoginMachine {
    std::string hardware_code;
    int32_t platform_version = 0;
    int32_t screen_width = 0;
    int32_t screen_height = 0;
};

// The login dialog without its window: the steps of a login request, the lobby's update
// check in between, the conversation with the server, the saved accounts and the line
// servers. Lives on the dialog's thread; the conversation's events, which come on the
// network library's thread, are carried there through the view.
class LoginController : private LoginLinkListener {
  public:
    // `folder` is the folder the panel resolves its files against (with a trailing '/');
    // `socket` the login socket (null when it could not be made: logins then send nothing).
    // The controller becomes the socket's sink; release the socket (no event arrives
    // after that) before the controller goes. The controller never touches it on its way.
    LoginController(LoginDialogView& view, std::string folder, LoginMachine machine,
                    network_link::LinkSocket* socket, const platform::Clock& clock);
    ~LoginController();
    LoginController(const LoginController&) = delete;
    LoginController& operator=(const LoginController&) = delete;

    // Reads "Lobby.ini", the line servers and the saved accounts, fills the list box and
    // puts the most recent account into the boxes. False with `error` when the settings
    // name a channel key that is not valid (the dialog still works, logins fail clearly).
    bool Start(std::string* error);

    // The proxy setting logins use (the proxy sub-panel's); without one, "lobby.pxy".
    void SetProxyPanel(const ProxyPanel* panel) { proxy_panel_ = panel; }

    // "登录按钮" or Enter in a box.
    void RequestLogin();
    // "[手动检查更新]".
    void RequestUpdateCheck();
    // The lobby's answer to an update check (operation 10).
    int32_t ContinueLogin(const panel::LoginStatusRecord* status);
    // "清除按钮": forgets the account in the account box.
    void ClearAccount();
    // A line chosen in the saved-account list.
    void ChooseAccount(const platform::GbkText& line);
    // The user closed the dialog.
    void CloseByUser();
    // From every frame: the conversation's watchdog.
    void Tick();
    // Before the dialog goes: ends the conversation and saves the accounts.
    void Shutdown();

    // Operation 9: the record of the last accepted login (zeroed before one).
    const panel::LoginResultRecord* Result() const { return &record_; }
    const LoginSettings& settings() const { return settings_; }
    const DialogSettings& dialogSettings() const { return dialog_settings_; }
    const SavedAccountList& accounts() const { return store_->list(); }

    // The line selector.
    bool HasLines() const;
    std::vector<platform::GbkText> LineLabels() const;
    platform::GbkText SelectedLine() const;
    void SelectLine(const platform::GbkText& title);

    // For tests: the conversation and the update-site text of the last update event.
    LoginLink* link() { return link_.get(); }
    std::string LastUpdateSite() const { return std::string(update_site_.data()); }

  private:
    // LoginLinkListener, any thread.
    void OnStatus(const platform::GbkText& text, uint32_t argb) override;
    void OnBusy(bool busy) override;
    void OnLoginAccepted(const panel::LoginResultRecord& record) override;
    void OnLoginComplete() override;
    void OnLoginRefused(int code) override;
    bool NextLineServer(uint16_t& port, std::string& host) override;
    void Log(const platform::GbkText& line) override;

    // Runs `task` on the dialog's thread while this controller lives.
    void Post(std::function<void()> task);
    void SendUpdateEvent(int32_t kind, std::string_view waitingTextUtf8);
    void StartLogin();
    void ShowLatestAccount();
    ProxyRecord CurrentProxy() const;
    std::optional<platform::GbkText> CurrentProxyRefusal() const;
    void Info(std::string_view utf8);
    void Error(std::string_view utf8);

    LoginDialogView& view_;
    std::string folder_;
    LoginMachine machine_;
    network_link::LinkSocket* socket_;
    const platform::Clock& clock_;
    LoginSettings settings_;
    DialogSettings dialog_settings_;
    std::unique_ptr<SavedAccountsStore> store_;
    std::unique_ptr<LoginLink> link_;
    const ProxyPanel* proxy_panel_ = nullptr;

    mutable std::mutex lines_lock_; // the network thread asks for the next line
    LineServers lines_;
    bool has_lines_ = false;

    std::array<char, 256> update_site_{};
    bool awaiting_update_answer_ = false;
    platform::GbkText sent_account_;
    platform::GbkText sent_password_;
    panel::LoginResultRecord record_{};
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace login_panel
