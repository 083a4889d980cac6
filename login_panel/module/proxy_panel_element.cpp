/*
 * Builds and runs the proxy sub-panel: a skinned element with three type switches, three buttons
 * and four native edit boxes parented to the dialog window. Clicks and toggles go to the logic
 * object, which answers through ShowMessage, PanelClosed, TestStarted and TestFinished; these
 * notify the listener element. The edit boxes are native windows, so Layout places them over the
 * element's absolute position and ShowPanel shows or hides them with it. The work of TestFinished
 * goes through the poster and checks alive_, so it is dropped once the element is gone.
 */
#include "login_panel/module/proxy_panel_element.h"

#include "engine/log/engine_log.h"
#include "engine/ui/ui_button.h"
#include "login_panel/module/skin_switch.h"
#include "platform/window/controls.h"
#include "platform/window/dialogs.h"
#include "platform/window/module_work/module_work.h"

namespace ostrel {
namespace {

// EditSetLimit holds each box to at most this many characters.
constexpr int kBoxLimit = 20;
constexpr int kBoxWidth = 120;
constexpr int kBoxHeight = 19;
// Where the boxes sit on the panel: host, port, user, password.
constexpr platform::Point kBoxPlaces[4] = {{56, 50}, {247, 50}, {56, 80}, {247, 80}};
// The window texts the four edit boxes are created with, in the order of kBoxPlaces.
const char* const kBoxNames[4] = {"代理主机", "代理端口", "代理帐号", "代理密码"};

} // namespace

// alive_ is cleared first so a posted test-finished task that runs later does nothing; each box is
// destroyed only while it is still a window.
ProxyPanelElement::~ProxyPanelElement() {
    *alive_ = false;
    for (platform::WindowHandle box : boxes_) {
        if (box && platform::IsWindow(box)) {
            platform::DestroyWindow(box);
        }
    }
}

engine::Button* ProxyPanelElement::AddButton(const char* name, const char* skin, int x, int y) {
    auto button = std::make_unique<engine::Button>();
    if (!button->CreateSkinned(name, skin, this)) {
        return nullptr;
    }
    return AddChild(std::move(button), x, y);
}

SkinSwitch* ProxyPanelElement::AddSwitch(const char* name, const char* skin, int x, int y) {
    auto made = std::make_unique<SkinSwitch>();
    if (!made->CreateSwitch(name, skin, this, true)) {
        return nullptr;
    }
    return AddChild(std::move(made), x, y);
}

// Must run before the panel is used: it keeps the dialog window as the boxes' parent and the
// poster that TestFinished needs.
bool ProxyPanelElement::CreatePanel(engine::Element* listener, platform::WindowHandle dialog,
                                    Poster poster) {
    dialog_ = dialog;
    poster_ = std::move(poster);
    if (!CreateFromTexture("代理面板", "Default.DlgProxy", 0, 0, 0, 0, listener)) {
        return false;
    }
    // The switch order is the type value: SelectType turns on the switch whose index equals the
    // type, and ReadBoxes reads index 1 as SOCKS5 and 2 as HTTP 1.1.
    types_ = {AddSwitch("不使用代理", "Default.ProxyBtnNouse", 70, 12),
              AddSwitch("SOCKS5", "Default.ProxyBtnSocks5", 170, 12),
              AddSwitch("HTTP11", "Default.ProxyBtnHttp11", 250, 12)};
    // OnNotify tells the buttons apart by this order: test, save, exit.
    buttons_ = {AddButton("测试代理按钮", "Default.BtnTestProxy", 20, 124),
                AddButton("保存代理按钮", "Default.BtnSaveProxy", 200, 124),
                AddButton("退出代理按钮", "Default.BtnExitProxy", 290, 124)};
    for (size_t i = 0; i < boxes_.size(); ++i) {
        // Only the fourth box, the password, gets the password style; the boxes take the ids 200
        // to 203.
        std::uint32_t style = platform::kStyleChild | (i == 3 ? platform::kStyleEditPassword : 0);
        boxes_[i] = platform::CreateWindow(platform::WindowCreation{
            platform::kEditClass, kBoxNames[i], style, platform::Rect{0, 0, kBoxWidth, kBoxHeight},
            dialog, static_cast<std::intptr_t>(200 + i)});
        // On a failure, boxes made so far stay in boxes_ and the destructor destroys them.
        if (!boxes_[i]) {
            return false;
        }
        platform::EditSetLimit(boxes_[i], kBoxLimit);
    }
    Show(false);
    return true;
}

void ProxyPanelElement::SetLobbyServer(uint16_t port, std::string host) {
    lobby_port_ = port;
    lobby_host_ = std::move(host);
}

void ProxyPanelElement::Layout() {
    for (size_t i = 0; i < boxes_.size(); ++i) {
        // With the panel at (100, 60), the host box goes to {156, 110, 276, 129}.
        int x = AbsoluteX() + kBoxPlaces[i].x, y = AbsoluteY() + kBoxPlaces[i].y;
        platform::MoveWindow(boxes_[i], platform::Rect{x, y, x + kBoxWidth, y + kBoxHeight});
    }
}

void ProxyPanelElement::ShowPanel(bool visible) {
    // The boxes are refilled from the logic only when the panel is being shown and a logic object
    // is set.
    if (visible && logic_) {
        Fill(logic_->Open());
    }
    Show(visible);
    if (visible) {
        BringToFront();
    }
    // Layout runs on hiding too, so the boxes always follow the element's position.
    Layout();
    for (platform::WindowHandle box : boxes_) {
        platform::ShowWindow(box, visible ? platform::ShowMode::ShowNoActivate
                                          : platform::ShowMode::Hide);
    }
}

void ProxyPanelElement::Fill(const login_panel::ProxyBoxes& boxes) {
    SelectType(boxes.type);
    platform::EditSetText(boxes_[0], boxes.host);
    platform::EditSetText(boxes_[1], boxes.port);
    platform::EditSetText(boxes_[2], boxes.user);
    platform::EditSetText(boxes_[3], boxes.password);
}

void ProxyPanelElement::SelectType(uint16_t type) {
    for (size_t i = 0; i < types_.size(); ++i) {
        if (types_[i]) {
            // A type outside 0 to 2, such as 3, turns every switch off.
            types_[i]->SetOn(i == type);
        }
    }
}

login_panel::ProxyBoxes ProxyPanelElement::ReadBoxes() const {
    login_panel::ProxyBoxes boxes;
    // The type stays none unless a switch is on; when both the SOCKS5 and HTTP switches are on,
    // SOCKS5 wins.
    boxes.type = login_panel::kProxyNone;
    if (types_[1] && types_[1]->IsOn()) {
        boxes.type = login_panel::kProxySocks5;
    } else if (types_[2] && types_[2]->IsOn()) {
        boxes.type = login_panel::kProxyHttp11;
    }
    boxes.host = platform::EditText(boxes_[0]);
    boxes.port = platform::EditText(boxes_[1]);
    boxes.user = platform::EditText(boxes_[2]);
    boxes.password = platform::EditText(boxes_[3]);
    return boxes;
}

void ProxyPanelElement::EnableControls(bool on) {
    for (engine::Button* button : buttons_) {
        if (button) {
            button->Enable(on);
        }
    }
    for (platform::WindowHandle box : boxes_) {
        platform::EnableWindow(box, on);
    }
}

void ProxyPanelElement::Tick() {
    if (logic_) {
        logic_->Tick();
    }
}

std::intptr_t ProxyPanelElement::OnNotify(engine::Element* sender, int code, std::uintptr_t wparam,
                                          std::intptr_t lparam) {
    // A toggle leaves only the toggled switch on, so the switches act as one choice; the
    // notification is not passed to the base.
    if (code == kNotifySwitchToggled) {
        for (size_t i = 0; i < types_.size(); ++i) {
            if (types_[i] == sender) {
                SelectType(static_cast<uint16_t>(i));
            }
        }
        return 0;
    }
    // Other notifications, and clicks while no logic is set, go to the base element.
    if (code != engine::kNotifyButtonClicked || !logic_) {
        return engine::Element::OnNotify(sender, code, wparam, lparam);
    }
    if (sender == buttons_[0]) {
        logic_->Test(ReadBoxes(), lobby_port_, lobby_host_);
    } else if (sender == buttons_[1]) {
        logic_->Save(ReadBoxes());
    } else if (sender == buttons_[2]) {
        logic_->Exit();
    }
    return 0;
}

// ---- what the logic asks of the panel ----

void ProxyPanelElement::ShowMessage(const platform::GbkText& text,
                                    const platform::GbkText& caption) {
    // The bytes are copied into the task so the message box does not rely on the text objects that
    // are passed in.
    const std::string textGbk = text.Bytes();
    const std::string captionGbk = caption.Bytes();
    engine::LogPrintf(0, "%s: %s", captionGbk.c_str(), textGbk.c_str());
    // Shown after the handler has returned, so no lock is held while the box waits.
    platform::WindowHandle owner = dialog_;
    platform::module_work::PostTask([owner, textGbk, captionGbk] {
        platform::MessageBox(owner, textGbk, captionGbk, platform::MessageBoxButtons::Ok,
                             platform::MessageBoxIcon::Information);
    });
}

void ProxyPanelElement::PanelClosed() {
    // The panel and its boxes are hidden before the listener hears that it closed.
    ShowPanel(false);
    Notify(kNotifyProxyClosed, 0, 0);
}

void ProxyPanelElement::TestStarted() {
    // The buttons and boxes stay disabled until the posted TestFinished task enables them again.
    EnableControls(false);
    Notify(kNotifyProxyTestStarted, 0, 0);
}

void ProxyPanelElement::TestFinished(const platform::GbkText& text, bool succeeded) {
    std::weak_ptr<bool> alive = alive_;
    // The task captures this but first checks alive: if the element has been destroyed, the lock
    // fails or the flag is false and nothing runs.
    poster_([this, alive, text] {
        auto held = alive.lock();
        if (!held || !*held) {
            return;
        }
        EnableControls(true);
        Notify(kNotifyProxyTestEnded, 0, 0);
        if (logic_) {
            logic_->ShowTestResult(text);
        }
    });
}

} // namespace ostrel
