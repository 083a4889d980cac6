/*
 * Hosts the login window. Engine elements cover the title, pages, buttons, switches, status and
 * line row, and native edit and list controls hold the account, password and saved accounts.
 * CreateDialog builds these, then a login_panel::LoginController that drives the conversation and
 * calls back through the dialog's view methods, and, when a proxy socket exists, a ProxyPanel
 * wired to both. Clicks and keys reach OnNotify and WindowMessage and are mostly forwarded to the
 * controller, while OnTick advances the controller and the proxy panel. Shutdown releases the
 * sockets before the logic objects they reach, and alive_ lets posted work see that the dialog is
 * gone.
 */
#include "login_panel/module/login_dialog.h"

#include "engine/log/engine_log.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_label.h"
#include "engine/window_host/root_window.h"
#include "login_panel/browser_link.h"
#include "login_panel/hardware_code.h"
#include "login_panel/module/line_selector.h"
#include "login_panel/module/proxy_panel_element.h"
#include "login_panel/module/skin_switch.h"
#include "login_panel/module/title_text.h"
#include "login_panel/module/web_view_host.h"
#include "panel/send_panel_event.h"
#include "platform/system_info.h"
#include "platform/text/code_page.h"
#include "platform/tick.h"
#include "platform/window/controls.h"
#include "platform/window/module_work/module_work.h"

#include <sys/utsname.h>

#include <algorithm>
#include <cstdio>

namespace ostrel {
namespace {

constexpr int kBoxLimit = 20;
// ToggleAccountList places the account list from this rectangle, so the list follows the account
// box if it moves.
constexpr platform::Rect kAccountBox{73, 213, 349, 232};
constexpr platform::Rect kPasswordBox{73, 245, 371, 264};
constexpr int kListLineHeight = 18;
constexpr int kListMostHeight = 100;
// These ids come back in the low 16 bits of a kMessageCommand wparam, where WindowMessage uses
// them to spot Enter in either box.
constexpr std::intptr_t kAccountBoxId = 101;
constexpr std::intptr_t kPasswordBoxId = 102;
constexpr std::intptr_t kAccountListId = 103;

// Converts a UTF-8 literal into the GBK bytes that the engine and the native controls take.
std::string Gbk(const char* utf8) {
    return platform::Utf8ToGbk(utf8);
}

int32_t PlatformVersionWord() {
    // The kernel release in the layout of the classic version word: major in the low
    // byte, minor in the next.
    utsname name{};
    int major = 0, minor = 0;
    if (::uname(&name) == 0) {
        std::sscanf(name.release, "%d.%d", &major, &minor);
    }
    // With a release of "5.15.0", major is 5 and minor is 15, giving 5 | 15 << 8 = 3845. If uname
    // fails or a part does not parse, that part stays 0, and each part keeps only its low 8 bits.
    return (major & 0xFF) | ((minor & 0xFF) << 8);
}

// Gathers what the login controller is told about this machine: hardware code, version word and
// screen size.
login_panel::LoginMachine ThisMachine() {
    platform::LinuxSystemProbe probe;
    login_panel::LoginMachine machine;
    machine.hardware_code = login_panel::HardwareCode(login_panel::GatherHardwareFacts(probe));
    machine.platform_version = PlatformVersionWord();
    platform::Rect screen = platform::ScreenRect();
    machine.screen_width = screen.Width();
    machine.screen_height = screen.Height();
    return machine;
}

// A native control's procedure with one message kind answered before the control's own.
using Procedure = platform::WindowProcedure;
void Subclass(platform::WindowHandle window,
              std::function<bool(std::uint32_t, std::uintptr_t, std::intptr_t)> handled) {
    // The previous procedure is known only after SetWindowProcedure returns, so the new one reads
    // it through a shared pointer filled in afterwards. A message the handler claims returns 1
    // without reaching the control; any other goes to the previous procedure, or to the default
    // one when there was none.
    auto previous = std::make_shared<Procedure>();
    *previous = platform::SetWindowProcedure(
        window,
        [previous, handled](platform::WindowHandle w, std::uint32_t m, std::uintptr_t wp,
                            std::intptr_t lp) -> platform::MessageResult {
            if (handled(m, wp, lp)) {
                return 1;
            }
            return *previous ? (*previous)(w, m, wp, lp)
                             : platform::DefaultWindowProcedure(w, m, wp, lp);
        });
}

} // namespace

// alive_ is cleared first so tasks already posted by RunOnDialogThread skip their work. Shutdown
// then stops the controller and releases the sockets, and native controls that still exist are
// destroyed last.
LoginDialog::~LoginDialog() {
    *alive_ = false;
    Shutdown();
    for (platform::WindowHandle native : {account_box_, password_box_, account_list_}) {
        if (native && platform::IsWindow(native)) {
            platform::DestroyWindow(native);
        }
    }
}

bool LoginDialog::CreateDialog(engine::RootWindow& root, const Setup& setup) {
    window_ = root.handle();
    lobby_ = setup.lobby;
    // The dialog must already be created as a direct child of root; otherwise nothing is built and
    // false is returned.
    if (!IsCreated() || GetParent() != &root) {
        return false;
    }
    // Without setup.links both sockets stay null, so the controller gets a null login socket and
    // no proxy logic is made.
    if (setup.links) {
        login_socket_ = setup.links->CreateSocket(network_link::kKindServerSocket);
        proxy_socket_ = setup.links->CreateSocket(network_link::kKindServerSocket);
    }
    // Native controls and elements are built before the controller and proxy logic, so
    // proxy_panel_->view() below has a panel to give.
    AddNativeControls();
    AddElements();
    login_panel::LoginDialogView& view = *this;
    controller_ = std::make_unique<login_panel::LoginController>(
        view, setup.folder, ThisMachine(), login_socket_, platform::SystemClock::Instance());
    if (proxy_socket_) {
        proxy_logic_ = std::make_unique<login_panel::ProxyPanel>(
            setup.folder + "lobby.pxy", *proxy_socket_, platform::SystemClock::Instance(),
            proxy_panel_->view());
        proxy_panel_->SetLogic(proxy_logic_.get());
        controller_->SetProxyPanel(proxy_logic_.get());
    } else {
        engine::LogPrintf(0, "Can't create proxy socket.");
    }
    std::string error;
    // A failed Start is only logged; the dialog is still set up and CreateDialog still returns
    // true.
    if (!controller_->Start(&error)) {
        engine::LogPrintf(0, "%s", error.c_str());
    }
    const login_panel::LoginSettings& settings = controller_->settings();
    proxy_panel_->SetLobbyServer(settings.port, settings.host);
    title_->SetText(controller_->dialogSettings().title);
    // The line row is added after the controller exists because AddLineSelector asks it for the
    // lines and the current choice.
    AddLineSelector();
    SetHolder(engine::Holder::Interface);
    return true;
}

// Returns null when the skin cannot be made or AddChild fails; OnNotify compares senders against
// the kept pointers, so a null button simply never matches.
engine::Button* LoginDialog::AddButton(const char* name, const char* skin, int x, int y) {
    auto button = std::make_unique<engine::Button>();
    if (!button->CreateSkinned(name, skin, this)) {
        return nullptr;
    }
    return AddChild(std::move(button), x, y);
}

engine::Label* LoginDialog::AddLabel(const char* name, int x, int y, uint32_t colour) {
    auto label = std::make_unique<engine::Label>();
    if (!label->Create(name, 1, 1, this)) {
        return nullptr;
    }
    engine::Label* added = AddChild(std::move(label), x, y);
    if (added) {
        added->SetTextColor(colour);
    }
    return added;
}

void LoginDialog::AddElements() {
    auto title = std::make_unique<TitleText>();
    title->Create("标题栏内容", Width() - 16, 16, this);
    title_ = AddChild(std::move(title), 8, 8);
    title_->SetTakesInput(false);

    AddWebViews();

    auto busy = std::make_unique<engine::Element>();
    if (busy->CreateFromAnimation("进度条", "Default.AniLoading", 0, 0, 0, 0, this)) {
        busy_ = AddChild(std::move(busy), 4, 170);
        busy_->Show(false);
    }
    status_ = AddLabel("提示信息", 20, 190, login_panel::kInfoColour);

    auto close = std::make_unique<engine::Button>();
    if (close->CreateSkinned("关闭按钮", "Default.BtnClose", this)) {
        int x = Width() - close->Width() - 8;
        close_button_ = AddChild(std::move(close), x, 3);
    }
    menu_button_ = AddButton("帐号列表按钮", "Default.BtnMenu", 352, 211);
    register_button_ = AddButton("注册按钮", "Default.BtnRegister", 195, 320);
    clear_button_ = AddButton("清除按钮", "Default.BtnClear", 105, 320);
    // The ok and cancel buttons are made hidden and not kept, so a click on either matches no
    // branch in OnNotify.
    if (engine::Button* ok = AddButton("确定按钮", "Default.BtnOk", 0, 0)) {
        ok->Show(false);
    }
    if (engine::Button* cancel = AddButton("取消按钮", "Default.BtnCancel", 0, 0)) {
        cancel->Show(false);
    }
    setup_button_ = AddButton("选项按钮", "Default.BtnSetup", 15, 320);
    login_button_ = AddButton("登录按钮", "Default.BtnLogin", 310, 320);
    faq_button_ = AddButton("常见问题按钮", "Default.BtnFAQ", 305, 275);
    lost_password_button_ = AddButton("忘记密码按钮", "Default.BtnBackPass", 245, 275);
    agreement_button_ = AddButton("协议内容按钮", "Default.BtnProtocol", 185, 275);

    auto save = std::make_unique<SkinSwitch>();
    if (save->CreateSwitch("保存密码按钮", "Default.PushBtnSavePass", this, false)) {
        save_password_ = AddChild(std::move(save), 70, 271);
    }
    auto agree = std::make_unique<SkinSwitch>();
    if (agree->CreateSwitch("同意协议按钮", "Default.PushBtnProtocol", this, false)) {
        agreement_ = AddChild(std::move(agree), 160, 271);
        // The agreement switch starts on, so ShowLoginBoxes shows the password box until the user
        // turns the switch off.
        if (agreement_) {
            agreement_->SetOn(true);
        }
    }

    auto hint = std::make_unique<engine::Element>();
    if (hint->CreateFromTexture("提示协议", "Default.HintProtocol", 0, 0, 0, 0, this)) {
        hint_ = AddChild(std::move(hint), 10, 240);
        if (hint_) {
            hint_->Show(false);
        }
    }

    auto proxy = std::make_unique<ProxyPanelElement>();
    // The panel's work is routed through RunOnDialogThread, so it runs on the dialog thread and is
    // dropped once the dialog is gone.
    proxy->CreatePanel(this, window_,
                       [this](std::function<void()> task) { RunOnDialogThread(std::move(task)); });
    proxy_panel_ = AddChild(std::move(proxy), 5, 184);
}

void LoginDialog::AddLineSelector() {
    if (!controller_->HasLines()) {
        return; // logins then always go to the lobby server of the settings
    }
    auto selector = std::make_unique<LineSelector>();
    if (selector->CreateSelector(this)) {
        lines_ = AddChild(std::move(selector), 18, 302);
    }
    // If the selector could not be made or got no labels, the failure is logged and no update link
    // is added.
    if (!lines_ || !lines_->SetLines(controller_->LineLabels())) {
        engine::LogPrintf(0, "%s", Gbk("创建自动线路标签失败!").c_str());
        return;
    }
    lines_->MarkSelected(controller_->SelectedLine());
    // The update link sits 10 pixels right of the selector's end, on the same row.
    update_check_ = AddLabel("手动检查更新", lines_->X() + lines_->Width() + 10, 302, 0xFF2F6FD6);
    if (update_check_) {
        update_check_->SetText(std::string_view(Gbk("[手动检查更新]")));
    }
    if (proxy_panel_) {
        // The proxy panel is raised above the newly added row so it covers the row when shown.
        proxy_panel_->BringToFront();
    }
}

void LoginDialog::AddWebViews() {
    const struct {
        const char* name;
        int y, height;
    } pages[2] = {{"HitAD", 30, 28}, {"TopAD", 60, 100}};
    // The two pages take fixed slots 0 and 1. A page that fails to create leaves its slot null,
    // which SetPage and PageCommand check.
    for (int i = 0; i < 2; ++i) {
        auto page = std::make_unique<WebViewHost>();
        if (!page->CreateHost(pages[i].name, 388, pages[i].height, window_)) {
            continue;
        }
        pages_[i] = AddChild(std::move(page), 5, pages[i].y);
        if (pages_[i]) {
            pages_[i]->Layout();
        }
    }
}

void LoginDialog::AddNativeControls() {
    using namespace platform;
    auto make = [this](const char* name, std::uint32_t style, Rect rect, std::intptr_t id) {
        return CreateWindow(
            WindowCreation{kEditClass, Gbk(name), kStyleChild | style, rect, window_, id});
    };
    account_box_ = make("帐号框", kStyleVisible, kAccountBox, kAccountBoxId);
    password_box_ =
        make("密码框", kStyleVisible | kStyleEditPassword, kPasswordBox, kPasswordBoxId);
    // The list is made without kStyleVisible, so it stays hidden until ToggleAccountList shows it;
    // its sorted style keeps saved accounts in text order.
    account_list_ =
        CreateWindow(WindowCreation{kListBoxClass, Gbk("帐号列表"),
                                    kStyleChild | kStyleListBoxSorted | kStyleListBoxHoverSelect,
                                    Rect{0, 0, 300, 30}, window_, kAccountListId});
    for (WindowHandle box : {account_box_, password_box_}) {
        if (box) {
            EditSetLimit(box, kBoxLimit);
        }
    }
    // Tab moves between the two boxes.
    WindowHandle account = account_box_, password = password_box_;
    if (account && password) {
        Subclass(account, [password](std::uint32_t m, std::uintptr_t wp, std::intptr_t) {
            // Tab counts as handled only when SetFocus's result converts to true; otherwise the
            // edit control receives it.
            return m == kMessageKeyDown && wp == kKeyTab && SetFocus(password);
        });
        Subclass(password, [account](std::uint32_t m, std::uintptr_t wp, std::intptr_t) {
            return m == kMessageKeyDown && wp == kKeyTab && SetFocus(account);
        });
    }
    // The list: a release on a line chooses it; losing the focus hides it.
    WindowHandle dialog = window_;
    if (account_list_) {
        // The handler posts instead of acting and returns false, so the list handles the release
        // first and ChooseListedAccount later reads the selection the release made.
        Subclass(account_list_, [dialog](std::uint32_t m, std::uintptr_t, std::intptr_t) {
            if (m == kMessageLeftButtonUp) {
                PostMessage(dialog, kMessageChooseAccount);
            } else if (m == kMessageKillFocus) {
                PostMessage(dialog, kMessageHideAccounts);
            }
            return false;
        });
    }
}

void LoginDialog::Shutdown() {
    // Runs once: the destructor calls it again after an earlier call and returns here.
    if (shut_down_) {
        return;
    }
    shut_down_ = true;
    if (controller_) {
        controller_->Shutdown();
    }
    // No socket event arrives after Release, so the objects they reach can go after it.
    if (login_socket_) {
        login_socket_->Release();
    }
    if (proxy_socket_) {
        proxy_socket_->Release();
    }
    login_socket_ = proxy_socket_ = nullptr;
    if (proxy_panel_) {
        proxy_panel_->SetLogic(nullptr);
    }
    // The panel's logic pointer is cleared before the logic is destroyed so the panel holds no
    // pointer to a freed ProxyPanel; the controller's copy is cleared afterwards.
    proxy_logic_.reset();
    if (controller_) {
        controller_->SetProxyPanel(nullptr);
    }
}

int LoginDialog::SetPage(int index, const std::string& addressGbk) {
    // Only slots 0 and 1 exist. Another index, an empty address or a slot without a page returns 0
    // without touching any page.
    if (index < 0 || index > 1 || addressGbk.empty() || !pages_[index]) {
        return 0;
    }
    return pages_[index]->OpenAddress(addressGbk);
}

int LoginDialog::PageCommand(int index, const std::string& htmlGbk) {
    if (index < 0 || index > 1 || !pages_[index]) {
        return 0;
    }
    return pages_[index]->ShowHtml(htmlGbk);
}

void LoginDialog::CloseByUser() {
    if (controller_) {
        controller_->CloseByUser();
    }
}

void LoginDialog::FocusFirstBox() {
    if (!account_box_ || !platform::IsVisible(account_box_)) {
        return;
    }
    // When an account is already typed and the password box is shown, focus goes to the password
    // box; otherwise it goes to the account box.
    bool haveAccount = !platform::EditText(account_box_).empty();
    platform::SetFocus(haveAccount && platform::IsVisible(password_box_) ? password_box_
                                                                         : account_box_);
}

bool LoginDialog::OnTick(float seconds) {
    // After Shutdown the controller is no longer ticked, while the proxy panel still is.
    if (controller_ && !shut_down_) {
        controller_->Tick();
    }
    if (proxy_panel_) {
        proxy_panel_->Tick();
    }
    return engine::Element::OnTick(seconds);
}

void LoginDialog::OpenLink(const std::string& addressGbk) {
    login_panel::ProcessStarter starter;
    // A browser that cannot be started is only logged.
    if (!login_panel::OpenInBrowser(addressGbk, starter)) {
        engine::LogPrintf(0, "Can't open the address: %s", addressGbk.c_str());
    }
}

void LoginDialog::ToggleAccountList() {
    if (!account_list_) {
        return;
    }
    if (platform::IsVisible(account_list_)) {
        platform::ShowWindow(account_list_, platform::ShowMode::Hide);
        return;
    }
    // The height follows the line count, with at least one line: 3 lines give 3*18+12 = 66, 6
    // lines give 120 capped to 100, and an empty list gives 30.
    int lines = std::max(platform::ListBoxCount(account_list_), 1);
    int height = std::min(lines * kListLineHeight + 12, kListMostHeight);
    // The list opens 3 pixels left of the account box and 18 below its top, 300 wide. It then
    // takes the focus, so losing the focus later hides it through the subclass.
    int left = kAccountBox.left - 3, top = kAccountBox.top + 18;
    platform::MoveWindow(account_list_, platform::Rect{left, top, left + 300, top + height});
    platform::ShowWindow(account_list_, platform::ShowMode::Show);
    platform::SetFocus(account_list_);
}

void LoginDialog::ChooseListedAccount() {
    // A selection of -1 means no line is chosen; the list is hidden either way.
    int line = platform::ListBoxSelection(account_list_);
    if (line >= 0 && controller_) {
        controller_->ChooseAccount(
            platform::GbkText::FromBytes(platform::ListBoxText(account_list_, line)));
    }
    platform::ShowWindow(account_list_, platform::ShowMode::Hide);
}

void LoginDialog::ShowLoginBoxes(bool visible) {
    platform::ShowWindow(account_box_,
                         visible ? platform::ShowMode::ShowNoActivate : platform::ShowMode::Hide);
    // The password box shows only while the boxes are visible and the agreement is on, or when
    // there is no agreement switch; hiding the boxes also hides the account list.
    bool password = visible && (!agreement_ || agreement_->IsOn());
    platform::ShowWindow(password_box_,
                         password ? platform::ShowMode::ShowNoActivate : platform::ShowMode::Hide);
    if (!visible) {
        platform::ShowWindow(account_list_, platform::ShowMode::Hide);
    }
}

void LoginDialog::ShowProxyPanel(bool visible) {
    if (!proxy_panel_) {
        return;
    }
    proxy_panel_->ShowPanel(visible);
    // The native boxes hide while the proxy panel shows and come back when it hides.
    ShowLoginBoxes(!visible);
}

std::intptr_t LoginDialog::OnNotify(engine::Element* sender, int code, std::uintptr_t wparam,
                                    std::intptr_t lparam) {
    switch (code) {
    case engine::kNotifyButtonClicked:
        if (sender == login_button_) {
            controller_->RequestLogin();
        } else if (sender == close_button_) {
            CloseByUser();
        } else if (sender == menu_button_) {
            ToggleAccountList();
        } else if (sender == clear_button_) {
            controller_->ClearAccount();
        } else if (sender == setup_button_) {
            ShowProxyPanel(!proxy_panel_->IsVisible());
        } else if (sender == register_button_) {
            OpenLink(controller_->dialogSettings().register_address);
        } else if (sender == agreement_button_) {
            OpenLink(controller_->dialogSettings().agreement_address);
        } else if (sender == lost_password_button_) {
            OpenLink(controller_->dialogSettings().lost_password_address);
        } else if (sender == faq_button_) {
            OpenLink(controller_->dialogSettings().questions_address);
        }
        return 0;
    case kNotifySwitchToggled:
        if (sender == agreement_) {
            // A non-zero wparam means the switch turned on, which hides the hint, while turning it
            // off shows the hint. The boxes are then refreshed, unless the proxy panel is open, so
            // the password box follows the switch.
            if (wparam) {
                if (hint_) {
                    hint_->Show(false);
                }
            } else {
                ShowAgreementHint();
            }
            ShowLoginBoxes(!proxy_panel_->IsVisible());
        }
        return 0;
    case kNotifyLineChosen: {
        // The chosen label's text, as the engine holds it.
        const auto* title = reinterpret_cast<const std::string*>(lparam);
        // The clicked text is copied into a GbkText before the call ends. The row is then coloured
        // from the controller's choice rather than from the clicked text.
        controller_->SelectLine(platform::GbkText::FromBytes(*title));
        lines_->MarkSelected(controller_->SelectedLine());
        return 0;
    }
    case kNotifyProxyClosed:
        ShowLoginBoxes(true);
        return 0;
    case kNotifyProxyTestStarted:
        SetBusy(true);
        return 0;
    case kNotifyProxyTestEnded:
        SetBusy(false);
        return 0;
    case engine::kNotifyLeftButton:
        // The update link reacts to a full click, while line labels react to the button going
        // down.
        if (sender == update_check_ &&
            static_cast<engine::MouseAction>(wparam) == engine::MouseAction::Click) {
            controller_->RequestUpdateCheck();
        }
        return 0;
    default:
        return engine::Element::OnNotify(sender, code, wparam, lparam);
    }
}

std::intptr_t LoginDialog::WindowMessage(std::uint32_t message, std::uintptr_t wparam,
                                         std::intptr_t lparam) {
    using namespace platform;
    switch (message) {
    case kMessageCommand: {
        // The notification code sits in the high 16 bits and the control id in the low 16. Enter
        // in either box requests a login, and other commands fall through to the base class.
        auto code = static_cast<std::uint32_t>(wparam >> 16);
        auto id = static_cast<std::intptr_t>(wparam & 0xFFFF);
        if (code == kEditEnter && (id == kAccountBoxId || id == kPasswordBoxId) && controller_) {
            controller_->RequestLogin();
            return 0;
        }
        break;
    }
    case kMessageChooseAccount:
        ChooseListedAccount();
        return 0;
    case kMessageHideAccounts:
        platform::ShowWindow(account_list_, ShowMode::Hide);
        return 0;
    case kMessageKeyDown:
        // Tab reaching the dialog moves focus to the account box when that box is visible, and
        // Return reaching it requests a login.
        if (wparam == kKeyTab && account_box_ && platform::IsVisible(account_box_)) {
            platform::SetFocus(account_box_);
            return 0;
        }
        if (wparam == kKeyReturn && controller_) {
            controller_->RequestLogin();
            return 0;
        }
        break;
    default:
        break;
    }
    return engine::Element::WindowMessage(message, wparam, lparam);
}

// ---- what the logic asks of the dialog ----

void LoginDialog::ShowStatus(const platform::GbkText& text, uint32_t argb) {
    // Each view method checks its element or control first, since any of them may have failed to
    // create.
    if (!status_) {
        return;
    }
    status_->SetTextColor(argb);
    status_->SetText(std::string_view(text.Bytes()));
    status_->Invalidate(nullptr, false);
}

void LoginDialog::SetBusy(bool busy) {
    if (!busy_) {
        return;
    }
    busy_->Show(busy);
    busy_->SetPlayMode(busy ? -1 : 0, 1, true);
}

void LoginDialog::ShowAgreementHint() {
    if (!hint_) {
        return;
    }
    hint_->BringToFront();
    hint_->Show(true);
}

platform::GbkText LoginDialog::AccountText() const {
    return platform::GbkText::FromBytes(platform::EditText(account_box_));
}

platform::GbkText LoginDialog::PasswordText() const {
    return platform::GbkText::FromBytes(platform::EditText(password_box_));
}

bool LoginDialog::SavePasswordOn() const {
    return save_password_ && save_password_->IsOn();
}

bool LoginDialog::AgreementOn() const {
    // With no agreement switch, the agreement counts as given.
    return !agreement_ || agreement_->IsOn();
}

void LoginDialog::SetAccountText(const platform::GbkText& text) {
    platform::EditSetText(account_box_, text.Bytes());
}

void LoginDialog::SetPasswordText(const platform::GbkText& text) {
    platform::EditSetText(password_box_, text.Bytes());
}

void LoginDialog::SetSavePassword(bool on) {
    if (save_password_) {
        save_password_->SetOn(on);
    }
}

void LoginDialog::AddAccountLine(const platform::GbkText& account) {
    // An account already in the list is not added again, and the sorted list places a new one by
    // its text.
    if (account_list_ && platform::ListBoxFind(account_list_, account.Bytes()) < 0) {
        platform::ListBoxAdd(account_list_, account.Bytes());
    }
}

void LoginDialog::RemoveAccountLine(const platform::GbkText& account) {
    // Removing an account that is not listed does nothing.
    int line = account_list_ ? platform::ListBoxFind(account_list_, account.Bytes()) : -1;
    if (line >= 0) {
        platform::ListBoxDelete(account_list_, line);
    }
}

std::intptr_t LoginDialog::SendPanelEvent(int32_t kind, int32_t first, std::intptr_t second) {
    // Without a lobby to send to, the event is dropped and 0 is returned.
    if (!lobby_) {
        return 0;
    }
    return panel::SendPanelEvent(lobby_, window_, kind, first, second);
}

void LoginDialog::Log(const platform::GbkText& line) {
    engine::LogPrintf(0, "%s", line.Bytes().c_str());
}

void LoginDialog::RunOnDialogThread(std::function<void()> task) {
    // The wrapper captures a weak pointer to the alive flag and the window handle, not this, so a
    // run after destruction finds the flag gone or cleared.
    std::weak_ptr<bool> alive = alive_;
    platform::WindowHandle window = window_;
    platform::module_work::PostTask([alive, window, task = std::move(task)] {
        engine::RootWindow* root = engine::FindRootWindow(window);
        auto held = alive.lock();
        // The task is dropped when the root window no longer exists, or when the flag has been
        // freed or cleared.
        if (!root || !held || !*held) {
            return;
        }
        engine::RootWindow::Guard guard(*root);
        // The flag is checked again under the root window's guard, so a clear made while waiting
        // for the guard still stops the task.
        if (*held) {
            task();
        }
    });
}

} // namespace ostrel
