/*
 * Drives the login dialog. It loads settings, line servers and saved accounts into a
 * LoginDialogView, checks the user's input and asks the lobby for an update check through a panel
 * event. When ContinueLogin is called without a status, it builds the request and starts the
 * LoginLink. The link reports back through the LoginLinkListener methods, possibly from other
 * threads; those methods post their work to the dialog thread, and the work is dropped once the
 * controller is destroyed. lines_ is read and changed only under lines_lock_, and the
 * saved-accounts store is written on clear, completion and shutdown.
 */
#include "login_panel/login_controller.h"

#include "engine/text/gbk_text.h"
#include "login_panel/login_texts.h"
#include "login_panel/proxy/proxy_panel.h"
#include "login_panel/version_number.h"
#include "panel/panel_event.h"
#include "platform/profile_ini.h"
#include "platform/text/code_page.h"

#include <cstring>

namespace login_panel {
namespace {

constexpr std::string_view kEnterAccount = "请输入帐号与密码后登录！";
constexpr std::string_view kIncomplete = "请输入完整的帐号与密码后登录！";
constexpr std::string_view kCheckingUpdates = "正在检查更新...";
constexpr std::string_view kUpdating = "正在更新最新版本...";
constexpr std::string_view kPreparing = "准备登录服务器，请稍候！";
constexpr std::string_view kTooLong = "帐号或密码太长，请重新输入！";
constexpr size_t kAccountBoxBytes = 255;

// These are the six C-locale whitespace characters.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// Blanks are ASCII, so trimming the GBK bytes cannot split a character.
platform::GbkText Trimmed(const platform::GbkText& gbk) {
    const std::string& text = gbk.Bytes();
    size_t begin = 0, end = text.size();
    while (begin < end && IsBlank(text[begin])) {
        ++begin;
    }
    while (end > begin && IsBlank(text[end - 1])) {
        --end;
    }
    return platform::GbkText::FromBytes(text.substr(begin, end - begin));
}

// What the account box can hold, cut before a character that would not fit whole.
platform::GbkText CutToAccountBox(const platform::GbkText& account) {
    if (account.Size() <= kAccountBoxBytes) {
        return account;
    }
    return platform::GbkText::FromBytes(
        account.Bytes().substr(0, engine::GbkCutLength(account.Bytes(), kAccountBoxBytes)));
}

DialogSettings ReadDialogSettings(const std::string& lobbyIni) {
    platform::ProfileFile ini = platform::ProfileFile::Load(lobbyIni);
    DialogSettings settings;
    // SUBTITLE wins over TITLE, and a non-empty VERSION is appended after a space, for example
    // "Lobby" and "3" give "Lobby 3".
    std::string title = ini.GetString("CONFIG", "SUBTITLE");
    if (title.empty()) {
        title = ini.GetString("CONFIG", "TITLE");
    }
    std::string version = ini.GetString("CONFIG", "VERSION");
    settings.title = platform::GbkText::FromBytes(version.empty() ? title : title + " " + version);
    settings.register_address = ini.GetString("WEB", "REGISTER");
    settings.agreement_address = ini.GetString("WEB", "PROTOCOL");
    settings.lost_password_address = ini.GetString("WEB", "LOSTPASS");
    settings.questions_address = ini.GetString("WEB", "LOBBYFAQ");
    return settings;
}

} // namespace

LoginController::LoginController(LoginDialogView& view, std::string folder, LoginMachine machine,
                                 network_link::LinkSocket* socket, const platform::Clock& clock)
    : view_(view), folder_(std::move(folder)), machine_(std::move(machine)), socket_(socket),
      clock_(clock), store_(std::make_unique<SavedAccountsStore>(folder_ + "Userinfo.dat",
                                                                 machine_.hardware_code)) {}

// Cleared first, so tasks still queued on the dialog thread skip their work.
LoginController::~LoginController() {
    *alive_ = false;
}

bool LoginController::Start(std::string* error) {
    const std::string lobbyIni = folder_ + "Lobby.ini";
    // Later steps run even when the keys are invalid; this result is only returned at the end.
    bool keysValid = ReadLoginSettings(lobbyIni, settings_, error);
    dialog_settings_ = ReadDialogSettings(lobbyIni);
    // Without a socket link_ stays null, and each method here that uses the link checks it first.
    if (socket_) {
        LoginLinkListener& listener = *this;
        link_ = std::make_unique<LoginLink>(*socket_, listener, settings_.keys, clock_, folder_);
        // The socket delivers its events to the link, which calls back into this controller as its
        // listener.
        socket_->SetSink(link_.get());
    } else {
        view_.Log(platform::GbkText::FromUtf8("Can't create socket."));
    }
    {
        std::lock_guard guard(lines_lock_);
        // has_lines_ is false when the list has no usable entry; attempts then use the settings'
        // host and port.
        has_lines_ = lines_.Load(folder_ + "LineServer.Ini", folder_ + "LineServer.Cfg",
                                 settings_.host, settings_.port);
    }
    SavedAccountsContent content = store_->Load();
    for (const RefusedRecord& refused : content.refused) {
        view_.Log(platform::GbkText::FromUtf8("Userinfo.dat record " +
                                              std::to_string(refused.index) +
                                              " refused: " + refused.reason));
    }
    // The account lines are filled from the store's list after Load, so refused records never
    // appear.
    for (const SavedAccount& entry : store_->list().entries()) {
        view_.AddAccountLine(entry.account);
    }
    ShowLatestAccount();
    Info(kEnterAccount);
    return keysValid;
}

void LoginController::ShowLatestAccount() {
    const SavedAccount* latest = store_->list().Latest();
    // With no saved account, both boxes are cleared and saving the password is switched off.
    view_.SetAccountText(latest ? latest->account : platform::GbkText());
    view_.SetPasswordText(latest ? latest->password : platform::GbkText());
    view_.SetSavePassword(latest && latest->save_password != 0);
}

void LoginController::Info(std::string_view utf8) {
    const platform::GbkText text = platform::GbkText::FromUtf8(utf8);
    view_.Log(text);
    view_.ShowStatus(text, kInfoColour);
}

void LoginController::Error(std::string_view utf8) {
    const platform::GbkText text = platform::GbkText::FromUtf8(utf8);
    view_.Log(text);
    view_.ShowStatus(text, kErrorColour);
}

void LoginController::RequestLogin() {
    if (!view_.AgreementOn()) {
        view_.ShowAgreementHint();
        return;
    }
    // Only emptiness is checked here; StartLogin checks again on the adjusted account after the
    // update check.
    if (view_.AccountText().Empty() || view_.PasswordText().Empty()) {
        Error(kIncomplete);
        return;
    }
    SendUpdateEvent(panel::kLoginUpdateCheck, kCheckingUpdates);
}

void LoginController::RequestUpdateCheck() {
    SendUpdateEvent(panel::kLoginUpdateCheckByUser, kCheckingUpdates);
}

void LoginController::SendUpdateEvent(int32_t kind, std::string_view waitingTextUtf8) {
    view_.SetBusy(true);
    Info(waitingTextUtf8);
    // The buffer is zeroed first and at most size - 1 bytes are copied, so it always ends in NUL
    // and a longer site name is cut.
    update_site_.fill('\0');
    {
        std::lock_guard guard(lines_lock_);
        if (auto site = lines_.UpdateServer()) {
            std::strncpy(update_site_.data(), site->c_str(), update_site_.size() - 1);
        }
    }
    size_t length = std::strlen(update_site_.data());
    // Set before sending: a synchronous answer goes through ContinueLogin, which clears the flag,
    // so the check below then skips the updating text.
    awaiting_update_answer_ = true;
    view_.SendPanelEvent(kind, static_cast<int32_t>(length),
                         length ? reinterpret_cast<std::intptr_t>(update_site_.data()) : 0);
    // The lobby usually answers during the send; its answer must stay on screen.
    if (awaiting_update_answer_) {
        Info(kUpdating);
    }
}

int32_t LoginController::ContinueLogin(const panel::LoginStatusRecord* status) {
    awaiting_update_answer_ = false;
    // A status record ends this login request: its message is shown, the dialog leaves the busy
    // state and no connection is made.
    if (status) {
        view_.SetBusy(false);
        const platform::GbkText message = platform::GbkText::FromField(status->message);
        view_.Log(message);
        view_.ShowStatus(message, kInfoColour);
        return 1;
    }
    StartLogin();
    return 1;
}

void LoginController::StartLogin() {
    // The account is cut, cased and trimmed as GBK bytes, as the server compares them.
    platform::GbkText account =
        AccountForLogin(CutToAccountBox(view_.AccountText()), settings_.account_case);
    const platform::GbkText password = view_.PasswordText();
    // Checked before trimming, and trimming can empty an all-blank account; the check at
    // SetRequest catches that case.
    if (account.Empty() || password.Empty()) {
        view_.SetBusy(false);
        Error(kIncomplete);
        return;
    }
    Info(kPreparing);
    account = Trimmed(account);
    view_.SetAccountText(account);
    // Only the box is cleared; the local password copy is still sent.
    if (!view_.SavePasswordOn()) {
        view_.SetPasswordText(platform::GbkText());
    }
    if (!link_) {
        view_.SetBusy(false);
        return; // no socket: nothing can be sent
    }
    LoginRequestFields request;
    request.area_id = settings_.area_id;
    request.account = account;
    request.password = password;
    request.platform_version = machine_.platform_version;
    request.screen_width = machine_.screen_width;
    request.screen_height = machine_.screen_height;
    // An empty account here means it was all blanks. A false SetRequest is reported with the
    // too-long text.
    if (account.Empty() || !link_->SetRequest(request, VersionNumber(settings_.version_text))) {
        view_.SetBusy(false);
        Error(account.Empty() ? kIncomplete : kTooLong);
        return;
    }
    // Kept for OnLoginAccepted, which remembers exactly what was sent rather than the boxes'
    // current text.
    sent_account_ = account;
    sent_password_ = password;

    std::optional<ServerAddress> chosen;
    {
        std::lock_guard guard(lines_lock_);
        // Clearing tried_ first lets NextLineServer offer every host again during this attempt.
        lines_.StartAttempt();
        if (has_lines_) {
            chosen = lines_.ServerForAttempt();
        }
    }
    // The automatic choice, or a missing list, falls back to the settings' host and port.
    ServerAddress server = chosen ? *chosen : ServerAddress{settings_.port, settings_.host};

    // Reset comes before the proxy check, so a refused proxy also ends any earlier conversation.
    link_->Reset();
    // A proxy that cannot be used would only fail later with a misleading text.
    if (const std::optional<platform::GbkText> refusal = CurrentProxyRefusal()) {
        view_.SetBusy(false);
        view_.Log(*refusal);
        view_.ShowStatus(*refusal, kErrorColour);
        return;
    }
    link_->SetProxy(CurrentProxy());
    link_->Start(server.port, server.host);
}

ProxyRecord LoginController::CurrentProxy() const {
    // An open proxy panel's record takes precedence over the saved lobby.pxy file.
    return proxy_panel_ ? proxy_panel_->record() : ReadProxyFile(folder_ + "lobby.pxy");
}

std::optional<platform::GbkText> LoginController::CurrentProxyRefusal() const {
    ProxyRecord proxy = CurrentProxy();
    if (proxy.type == kProxyNone) {
        return std::nullopt;
    }
    // Only SOCKS5 and HTTP 1.1 with complete settings pass; any other type, or incomplete
    // settings, gives the refusal text.
    if ((proxy.type == kProxySocks5 || proxy.type == kProxyHttp11) && IsProxyComplete(proxy)) {
        return std::nullopt;
    }
    return platform::GbkText::FromUtf8("无效的代理服务器地址或端口！");
}

void LoginController::ClearAccount() {
    const platform::GbkText account = view_.AccountText();
    if (!account.Empty()) {
        store_->Forget(account);
        view_.RemoveAccountLine(account);
        view_.SetAccountText(platform::GbkText());
        view_.SetPasswordText(platform::GbkText());
    }
    // Also runs when the account box is empty, so the boxes then show the latest remaining saved
    // account.
    ShowLatestAccount();
    store_->Save();
}

void LoginController::ChooseAccount(const platform::GbkText& line) {
    // An unknown line leaves the boxes unchanged.
    const SavedAccount* entry = store_->list().Find(line);
    if (!entry) {
        return;
    }
    view_.SetAccountText(entry->account);
    view_.SetPasswordText(entry->password);
    view_.SetSavePassword(entry->save_password != 0);
}

void LoginController::CloseByUser() {
    if (link_) {
        link_->Reset();
    }
    view_.SendPanelEvent(panel::kLoginDialogClosed, 0, 0);
}

void LoginController::Tick() {
    if (link_) {
        link_->WatchdogTick();
    }
}

void LoginController::Shutdown() {
    if (link_) {
        link_->Reset();
    }
    store_->Save();
}

bool LoginController::HasLines() const {
    std::lock_guard guard(lines_lock_);
    return has_lines_;
}

std::vector<platform::GbkText> LoginController::LineLabels() const {
    std::lock_guard guard(lines_lock_);
    return lines_.Labels();
}

platform::GbkText LoginController::SelectedLine() const {
    std::lock_guard guard(lines_lock_);
    return lines_.SelectedTitle();
}

void LoginController::SelectLine(const platform::GbkText& title) {
    std::lock_guard guard(lines_lock_);
    lines_.SelectOrAutomatic(title);
}

// ---- events of the conversation, on any thread ----

void LoginController::Post(std::function<void()> task) {
    // Only a weak pointer to the flag is captured, so lock() yields null once the controller's
    // shared flag is gone. A false flag also stops the task before it touches `this`.
    std::weak_ptr<bool> alive = alive_;
    view_.RunOnDialogThread([alive, task = std::move(task)] {
        if (auto held = alive.lock(); held && *held) {
            task();
        }
    });
}

void LoginController::OnStatus(const platform::GbkText& text, uint32_t argb) {
    Post([this, text, argb] { view_.ShowStatus(text, argb); });
}

void LoginController::OnBusy(bool busy) {
    Post([this, busy] { view_.SetBusy(busy); });
}

void LoginController::OnLoginAccepted(const panel::LoginResultRecord& record) {
    // The record is captured by copy. The save-password choice is read when the task runs on the
    // dialog thread.
    Post([this, record] {
        record_ = record;
        store_->Remember(view_.SavePasswordOn() ? 1 : 0, sent_account_, sent_password_);
        view_.AddAccountLine(sent_account_);
    });
}

void LoginController::OnLoginComplete() {
    Post([this] {
        Info(kEnterAccount);
        view_.SetBusy(false);
        view_.SendPanelEvent(panel::kLoginComplete, 0, 0);
        // Saving here writes the account that OnLoginAccepted remembered.
        store_->Save();
    });
}

void LoginController::OnLoginRefused(int) {}

// Called by the link when it needs another server; false when there is no list or every host has
// been tried.
bool LoginController::NextLineServer(uint16_t& port, std::string& host) {
    // Taken under lines_lock_ because this may run off the dialog thread while the dialog reads or
    // changes the list.
    std::lock_guard guard(lines_lock_);
    if (!has_lines_) {
        return false;
    }
    auto next = lines_.NextServer();
    if (!next) {
        return false;
    }
    port = next->port;
    host = next->host;
    return true;
}

void LoginController::Log(const platform::GbkText& line) {
    Post([this, line] { view_.Log(line); });
}

} // namespace login_panel
