#pragma once

#include "engine/ui/element.h"
#include "login_panel/proxy/proxy_panel.h"
#include "platform/window/window.h"

#include <array>
#include <functional>
#include <memory>
#include <string>

namespace engine {
class Button;
}

namespace ostrel {

class SkinSwitch;

// Sent to the listener (the dialog): the panel saved or was left; a test began; a test
// ended.
inline constexpr int kNotifyProxyClosed = 0x4C10;
inline constexpr int kNotifyProxyTestStarted = 0x4C11;
inline constexpr int kNotifyProxyTestEnded = 0x4C12;

// The proxy settings sub-panel on the dialog: the three-way type switch, the four native
// edit boxes and the test, save and back buttons over login_panel::ProxyPanel.
class ProxyPanelElement : public engine::Element, private login_panel::ProxyPanelView {
  public:
    using Poster = std::function<void(std::function<void()>)>;

    ~ProxyPanelElement() override;

    // `dialog` is the dialog's window (the boxes' parent); `poster` runs work on the
    // dialog's thread under its lock. The panel starts hidden.
    bool CreatePanel(engine::Element* listener, platform::WindowHandle dialog, Poster poster);
    // What the logic reports to (ProxyPanel's view), and the logic itself, made once the
    // panel's socket exists.
    login_panel::ProxyPanelView& view() { return *this; }
    void SetLogic(login_panel::ProxyPanel* logic) { logic_ = logic; }
    void SetLobbyServer(uint16_t port, std::string host);
    // Shows it filled from the stored setting, or hides it with its boxes.
    void ShowPanel(bool visible);
    // Places the native boxes over the panel.
    void Layout();
    // From the frame update: the test's time limit.
    void Tick();

    platform::WindowHandle Box(int index) const { return boxes_[static_cast<size_t>(index)]; }

    std::intptr_t OnNotify(engine::Element* sender, int code, std::uintptr_t wparam,
                           std::intptr_t lparam) override;

  private:
    // ProxyPanelView.
    void ShowMessage(const platform::GbkText& text, const platform::GbkText& caption) override;
    void PanelClosed() override;
    void TestStarted() override;
    void TestFinished(const platform::GbkText& text, bool succeeded) override;

    login_panel::ProxyBoxes ReadBoxes() const;
    void Fill(const login_panel::ProxyBoxes& boxes);
    void SelectType(uint16_t type);
    void EnableControls(bool on);
    engine::Button* AddButton(const char* name, const char* skin, int x, int y);
    SkinSwitch* AddSwitch(const char* name, const char* skin, int x, int y);

    login_panel::ProxyPanel* logic_ = nullptr;
    Poster poster_;
    platform::WindowHandle dialog_ = nullptr;
    std::array<platform::WindowHandle, 4> boxes_{}; // host, port, user, password
    std::array<SkinSwitch*, 3> types_{};            // none, SOCKS5, HTTP 1.1
    std::array<engine::Button*, 3> buttons_{};      // test, save, back
    uint16_t lobby_port_ = 0;
    std::string lobby_host_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace ostrel
